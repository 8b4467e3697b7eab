/*
 * Hashes and checks passwords with libsodium; both ways start the library first and hand it the
 * password as UTF-8. The hash text carries its own salt and cost, so a check needs nothing else
 * and hashes made at another cost still match.
 */
#include "platform/usersecurity/PasswordHash.h"

#include <QCoreApplication>

#include <sodium.h>

namespace {

void InitSodium() {
  // Repeated calls are fine: sodium_init answers 1 when the library is already running, and only a
  // negative result is a failure.
  if (sodium_init() < 0)
    throw EUserSecurityError(
        QCoreApplication::translate("UserSecurity", "Die Kennwortprüfung kann nicht gestartet werden."));
}

} // namespace

TPasswordCost TPasswordCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

TPasswordCost TPasswordCost::Minimum() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

QString HashPassword(const QString &password, TPasswordCost cost) {
  InitSodium();
  const QByteArray utf8 = password.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, utf8.constData(), size_t(utf8.size()), cost.OpsLimit, cost.MemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw EUserSecurityError(
        QCoreApplication::translate("UserSecurity", "Das Kennwort kann nicht verschlüsselt werden."));
  return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString &hash, const QString &password) {
  InitSodium();
  const QByteArray text = hash.toLatin1();
  // The verifier reads up to a terminating zero within 128 bytes, so a text that is empty, too
  // long or cut by an inner zero is refused beforehand.
  if (text.isEmpty() || text.size() >= crypto_pwhash_STRBYTES || text.contains('\0'))
    return false;
  const QByteArray utf8 = password.toUtf8();
  return crypto_pwhash_str_verify(text.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}
