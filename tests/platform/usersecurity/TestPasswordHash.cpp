/*
 * Checks that a password matches only a hash made from it, and that text which is no hash is
 * refused without an error. The hashes are made at minimum cost, which keeps the runs short.
 */
#include "platform/usersecurity/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

const TPasswordCost Cheap = TPasswordCost::Minimum();

TEST(PasswordHash, AHashIsNeverThePasswordAndHasItsOwnSalt) {
  const QString hash = HashPassword(QStringLiteral("Tamvik58"), Cheap);
  EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$"))) << hash.toStdString();
  EXPECT_FALSE(hash.contains(QLatin1String("Tamvik58")));
  // The same password gives another hash each time, so hashes must be checked with VerifyPassword
  // and not compared as text.
  EXPECT_NE(HashPassword(QStringLiteral("Tamvik58"), Cheap), hash);
}

TEST(PasswordHash, OnlyTheRightPasswordMatches) {
  const QString hash = HashPassword(QStringLiteral("Grüezi 1"), Cheap);
  EXPECT_TRUE(VerifyPassword(hash, QStringLiteral("Grüezi 1")));
  for (const char *wrong : {"", "grüezi 1", "Grüezi 1 ", "Gruezi 1"})
    EXPECT_FALSE(VerifyPassword(hash, QString::fromUtf8(wrong))) << wrong;
  EXPECT_TRUE(VerifyPassword(HashPassword(QString(), Cheap), QString()));
}

TEST(PasswordHash, TextsThatAreNoHashNeverMatch) {
  const QString longText(200, QLatin1Char('$'));
  // The last text contains a NUL character, which QStringLiteral keeps.
  for (const QString &text : {QString(), QStringLiteral("Tamvik58"), QStringLiteral("$argon2id$"), longText,
                              QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$\0x")})
    EXPECT_FALSE(VerifyPassword(text, QStringLiteral("Tamvik58"))) << text.toStdString();
}

} // namespace
