/*
 * Pins down the codes and names of card types and card users in both directions. Each kind has
 * three forms: the enumerator, the 16-bit code and a text. The tables list them side by side, and
 * the tests convert from enumerator to code and name, and from code back to enumerator. An
 * unlisted code is answered with the unknown value, whereas an enumerator outside the definitions
 * raises a range error.
 */
#include "cards/model/QXCardDefs.h"

#include "library/core/QXExceptions.h"

#include <gtest/gtest.h>

namespace {

using T = TQXCardType;
using U = TQXCardUser;

struct CardTypeCase {
  TQXCardType type;
  uint16_t code;
  const char *name;
};

// The codes are unique but the names are not: qxServiceCard and qxServiceCard1 are both called
// Service. Only the code can therefore lead back to the type.
const CardTypeCase CardTypeCases[] = {
    {T::qxEmpty, 65535, "Leere Karte"},
    {T::qxUnknown, 65533, "Unbekannte Karte"},
    {T::qxValueCard, 1000, "Wertkarte"},
    {T::qxIDCard, 1100, "ID-Karte"},
    {T::qxCounterCard, 1220, "Zählerstand"},
    {T::qxServiceCard, 1230, "Service"},
    {T::qxServiceCard1, 1231, "Service"},
    {T::qxServiceCard2, 1232, "Service Testprogramm"},
    {T::qxServiceCard7, 1237, "Service X1"},
    {T::qxServiceCard9, 1239, "Service X2"},
    {T::qxVorlanCard, 1280, "Lademodus"},
    {T::qxParameterCard, 1290, "Parameterkarte"},
    {T::qxParameterCard1, 1291, "User Transfer"},
    {T::qxParameterCard2, 1292, "Parametrierung"},
    {T::qxParameterCard9, 1299, "Aufstellerkarte"},
    {T::qxAdminCard, 1300, "Verwaltungskarte"},
    {T::qxAdminCard1, 1301, "Tastenverwaltungskarte"},
    {T::qxAdminCard2, 1302, "Verwaltungskarte"},
    {T::qxAdminCard3, 1303, "Verwaltungskarte"},
    {T::qxAdminCard4, 1304, "Daten- / Verwaltungskarte"},
    {T::qxAdminCard10, 1310, "Init-Card"},
    {T::qxAdminCard11, 1311, "Init-Card"},
    {T::qxAdminCard99, 1399, "Generalschlüsselkarte"},
    {T::qxTransactionCard, 1500, "Codekarte (Transaktionskarte)"},
    {T::qxAccessCard, 2000, "Zutrittskarte"},
    {T::qxTimeCard_New, 0, "Zeiterfassung neu"},
    {T::qxTimeCard_ZET, 3000, "Zeiterfassung"},
    {T::qxTimeCard_K1, 3009, "Zeiterfassung"},
    {T::qxTimeCard_K4, 3010, "Zeiterfassung"},
    {T::qxTimeCard_K16, 3020, "Zeiterfassung"},
    {T::qxTimeCard_3030, 3030, "Zeiterfassung"},
    {T::qxTimeCard_S2, 3108, "Zeiterfassung"},
    {T::qxCollectorCard, 3590, "Collector Card"},
    {T::qxTimeCollectorCard, 3600, "Time Collector Card"},
    {T::qxCashCollectorCard, 3700, "Cash Collector Card"},
    {T::qxInitCard, 3800, "Parameter Card"},
    {T::qxProgramCardUSE, 4001, "Programmkarte"},
    {T::qxProgramCardWI, 4011, "Programmkarte"},
    {T::qxProgramCardSpirit, 4021, "Programmkarte"},
    {T::qxMultiWashCard, 4025, "Multiwash-Card Spirit"},
    {T::qxProgramCardWSI, 4031, "Programmkarte"},
    {T::qxMasterCard, 5000, "Masterkarte"},
    {T::qxKeyCard, 5119, "Keykarte"},
    {T::qxDataCard, 10000, "Datenkarte"},
    {T::qxLast, 65000, ""},
};

TEST(QXCardDefs, CardTypesHaveTheirCodesAndNamesBothWays) {
  for (const CardTypeCase &c : CardTypeCases) {
    // Adds the code to each failure message, since the checks in the loop look alike for all rows.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CardTypeCode(c.type), c.code);
    // The names contain umlauts, so the literals have to be read as UTF-8 before the comparison.
    EXPECT_EQ(CardTypeName(c.type), QString::fromUtf8(c.name));
    EXPECT_EQ(CardTypeFromCode(c.code), c.type);
  }
  // The ordinals are fixed values too, because the Mifare key routines receive the card type as
  // its ordinal in one byte. Inserting an enumerator before these would change what is passed.
  EXPECT_EQ(int(T::qxMasterCard), 41);
  EXPECT_EQ(int(T::qxKeyCard), 45);
  EXPECT_EQ(int(T::qxDataCard), 48);
  EXPECT_EQ(int(T::qxLast), 49);
}

TEST(QXCardDefs, UnlistedCardTypeCodesAreUnknown) {
  // Code 0 is a real card type here and must not be treated as missing.
  EXPECT_EQ(CardTypeFromCode(0), T::qxTimeCard_New);
  EXPECT_EQ(CardTypeFromCode(0xFFFF), T::qxEmpty);
  // 1234 falls between the listed codes 1232 and 1237; a near match is not enough.
  EXPECT_EQ(CardTypeFromCode(1234), T::qxUnknown);
  // 0xFFFE lies between the codes of qxUnknown (65533) and qxEmpty (65535) but is itself unlisted.
  EXPECT_EQ(CardTypeFromCode(0xFFFE), T::qxUnknown);
}

TEST(QXCardDefs, OrdinalsThatNameNoCardKindAreRangeErrors) {
  // 42, 44, 46 and 47 are gaps between listed ordinals, and 50 is one past qxLast.
  for (int ordinal : {42, 44, 46, 47, 50})
    EXPECT_THROW(CardTypeCode(static_cast<TQXCardType>(ordinal)), ERangeError) << ordinal;
  // The count is one more than the last user's ordinal, so it is the first value that must fail.
  EXPECT_THROW(CardUserName(static_cast<TQXCardUser>(CardUserCount)), ERangeError);
}

struct CardUserCase {
  TQXCardUser user;
  int number; // -1: no user number
  TQXCardUserRaw code;
  const char *name; // prefix when the holder's name follows
};

// The rows follow the order of the enumeration, because the test compares each user's ordinal with
// its row index. A new user needs its row at the same position. The same code can mean something
// else for a card type: 0xFFFF is uUnknown here but qxEmpty there, and 0xFFFD is uGlobal here but
// qxUnknown there.
const CardUserCase CardUserCases[] = {
    {U::uUnknown, -1, 0xFFFF, "nicht formatiert"},
    {U::uGlobal, -1, 0xFFFD, "User X / Allgemein"},
    {U::uKVL, 0, 0x00AA, "User 0 / KVL"},
    {U::uSchulthess, 1, 0x01AA, "User 1 / Schulthess"},
    {U::uNordiv_Maltoren, 2, 0x02AA, "User 2 / Maltoren-Nordiv"},
    {U::uUser3, 3, 0x03AA, "User 3 / "},
    {U::uVZUG, 4, 0x04AA, "User 4 / V-Zug"},
    {U::uTalvero, 5, 0x05AA, "User 5 / Talvero"},
    {U::uUser6, 6, 0x06AA, "User 6 / "},
    {U::uMiele, 7, 0x07AA, "User 7 / Miele"},
    {U::uUser8, 8, 0x08AA, "User 8 / "},
    {U::uUser9, 9, 0x09AA, "User 9 / "},
    {U::uKaercher, 10, 0x0AAA, "User 10 / Kärcher"},
    {U::uSaeco, 11, 0x0BAA, "User 11 / Saeco"},
    {U::uUser12, 12, 0x0CAA, "User 12 / "},
    {U::uUser14, 14, 0x0EAA, "User 14 / "},
    {U::uUser15, 15, 0x0FAA, "User 15 / "},
    {U::uUser16, 16, 0x10AA, "User 16 / "},
    {U::uUser17, 17, 0x11AA, "User 17 / "},
    {U::uDrivingSchool, 18, 0x12AA, "User 18 / Fahrschule"},
    {U::uMettlerToledo, 256, 0x100B, "User 256 / Mettler Toledo"},
    {U::uUser257, 257, 0x101B, "User 257 / "},
    {U::uUser258, 258, 0x102B, "User 258 / "},
    {U::uUser259, 259, 0x103B, "User 259 / "},
    {U::uUser260, 260, 0x104B, "User 260 / "},
    {U::uUser261, 261, 0x105B, "User 261 / "},
    {U::uUser266, 266, 0x10AB, "User 266 / "},
};

TEST(QXCardDefs, CardUsersHaveTheirCodesAndNamesBothWays) {
  // Stops the test when a user has been added without a row, so the table cannot fall behind the
  // enumeration.
  ASSERT_EQ(std::size(CardUserCases), size_t(CardUserCount));
  for (size_t i = 0; i < std::size(CardUserCases); ++i) {
    const CardUserCase &c = CardUserCases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(int(c.user), int(i));
    EXPECT_EQ(CardUserCode(c.user), c.code);
    EXPECT_EQ(CardUserFromCode(c.code), c.user);
    EXPECT_TRUE(CardUserName(c.user).startsWith(QString::fromUtf8(c.name)));
    // A name that ends in a space is only the fixed beginning, so the full comparison is limited
    // to complete names.
    if (!QString::fromUtf8(c.name).endsWith(QLatin1Char(' '))) {
      EXPECT_EQ(CardUserName(c.user), QString::fromUtf8(c.name));
    }
    // The codes follow the numbering rule of the key sets.
    if (c.number >= 256) {
      // User 266 gives 0x100B + 16 * 10 = 0x10AB.
      EXPECT_EQ(c.code, 0x100B + 16 * (c.number - 256));
    } else if (c.number >= 0) {
      // User 18 gives 18 * 256 + 0xAA = 0x12AA. The users with number -1 match neither branch, as
      // their codes follow no rule.
      EXPECT_EQ(c.code, c.number * 256 + 0xAA);
    }
  }
}

TEST(QXCardDefs, UnlistedCardUserCodesAreUnknown) {
  EXPECT_EQ(CardUserFromCode(0xFFFF), U::uUnknown);
  EXPECT_EQ(CardUserFromCode(0x02AA), U::uNordiv_Maltoren);
  // The code fits the numbering rule, yet it is refused: the lookup accepts listed users and does
  // not calculate a number from the code.
  EXPECT_EQ(CardUserFromCode(0x0DAA), U::uUnknown); // there is no user 13
  // Unlike the card type code 0, the user code 0 has no entry.
  EXPECT_EQ(CardUserFromCode(0x0000), U::uUnknown);
}

} // namespace
