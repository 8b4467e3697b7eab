#pragma once

// What a card is for (card type) and whose key set and layout it follows
// (card user): the enumerations, the 16-bit codes written on the card and
// their display texts.
#include <QString>
#include <cstdint>

// Ordinals are the values card classes return as their card type; the codes
// are what the cards carry. Ordinals 42-44 and 46-47 name no card kind.
enum class TQXCardType : uint8_t {
  qxEmpty = 0,
  qxUnknown = 1,
  qxValueCard = 2,
  qxIDCard = 3,
  qxCounterCard = 4,
  qxServiceCard = 5,
  qxServiceCard1 = 6,
  qxServiceCard2 = 7,
  qxServiceCard7 = 8,
  qxServiceCard9 = 9,
  qxVorlanCard = 10,
  qxParameterCard = 11,
  qxParameterCard1 = 12,
  qxParameterCard2 = 13,
  qxParameterCard9 = 14,
  qxAdminCard = 15,
  qxAdminCard1 = 16,
  qxAdminCard2 = 17,
  qxAdminCard3 = 18,
  qxAdminCard4 = 19,
  qxAdminCard10 = 20,
  qxAdminCard11 = 21,
  qxAdminCard99 = 22,
  qxTransactionCard = 23,
  qxAccessCard = 24,
  qxTimeCard_New = 25,
  qxTimeCard_ZET = 26,
  qxTimeCard_K1 = 27,
  qxTimeCard_K4 = 28,
  qxTimeCard_K16 = 29,
  qxTimeCard_3030 = 30,
  qxTimeCard_S2 = 31,
  qxCollectorCard = 32,
  qxTimeCollectorCard = 33,
  qxCashCollectorCard = 34,
  qxInitCard = 35,
  qxProgramCardUSE = 36,
  qxProgramCardWI = 37,
  qxProgramCardSpirit = 38,
  qxMultiWashCard = 39,
  qxProgramCardWSI = 40,
  qxMasterCard = 41,
  qxKeyCard = 45,
  qxDataCard = 48,
  qxLast = 49,
};

enum class TQXCardUser : uint8_t {
  uUnknown,
  uGlobal,
  uKVL,
  uSchulthess,
  uNordiv_Maltoren,
  uUser3,
  uVZUG,
  uTalvero,
  uUser6,
  uMiele,
  uUser8,
  uUser9,
  uKaercher,
  uSaeco,
  uUser12,
  uUser14,
  uUser15,
  uUser16,
  uUser17,
  uDrivingSchool,
  uMettlerToledo,
  uUser257,
  uUser258,
  uUser259,
  uUser260,
  uUser261,
  uUser266,
};

inline constexpr int CardUserCount = 27;

// A raw card-user code as a setting or property holds it.
using TQXCardUserRaw = uint16_t;

// Lookups of a value that names no card kind or user raise ERangeError.
uint16_t CardTypeCode(TQXCardType type);
// The first card type (from ordinal 0 up) with the code; qxUnknown for none.
TQXCardType CardTypeFromCode(uint16_t code);
QString CardTypeName(TQXCardType type);

TQXCardUserRaw CardUserCode(TQXCardUser user);
// The first card user (from ordinal 0 up) with the code; uUnknown for none.
TQXCardUser CardUserFromCode(TQXCardUserRaw code);
QString CardUserName(TQXCardUser user);
