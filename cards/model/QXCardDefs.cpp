#include "cards/model/QXCardDefs.h"

#include "library/core/QXExceptions.h"
#include "library/core/QXResourceString.h"

#include <algorithm>
#include <iterator>

namespace {

#define CARD_TEXT(name, text) QX_RESOURCESTRING(name, "QXCardDefs", text)
CARD_TEXT(SqxEmpty, "Leere Karte");
CARD_TEXT(SqxUnknown, "Unbekannte Karte");
CARD_TEXT(SqxValueCard, "Wertkarte");
CARD_TEXT(SqxIDCard, "ID-Karte");
CARD_TEXT(SqxCounterCard, "Zählerstand");
CARD_TEXT(SqxServiceCard, "Service");
CARD_TEXT(SqxServiceCard2, "Service Testprogramm");
CARD_TEXT(SqxServiceCard7, "Service X1");
CARD_TEXT(SqxServiceCard9, "Service X2");
CARD_TEXT(SqxVorlanCard, "Lademodus");
CARD_TEXT(SqxParameterCard, "Parameterkarte");
CARD_TEXT(SqxParameterCard1, "User Transfer");
CARD_TEXT(SqxParameterCard2, "Parametrierung");
CARD_TEXT(SqxParameterCard9, "Aufstellerkarte");
CARD_TEXT(SqxAdminCard, "Verwaltungskarte");
CARD_TEXT(SqxAdminCard1, "Tastenverwaltungskarte");
CARD_TEXT(SqxAdminCard4, "Daten- / Verwaltungskarte");
CARD_TEXT(SqxAdminCard10, "Init-Card");
CARD_TEXT(SqxAdminCard99, "Generalschlüsselkarte");
CARD_TEXT(SqxTransactionCard, "Codekarte (Transaktionskarte)");
CARD_TEXT(SqxAccessCard, "Zutrittskarte");
CARD_TEXT(SqxTimeCard_New, "Zeiterfassung neu");
CARD_TEXT(SqxTimeCard, "Zeiterfassung");
CARD_TEXT(SqxCollectorCard, "Collector Card");
CARD_TEXT(SqxTimeCollectorCard, "Time Collector Card");
CARD_TEXT(SqxCashCollectorCard, "Cash Collector Card");
CARD_TEXT(SqxInitCard, "Parameter Card");
CARD_TEXT(SqxProgramCard, "Programmkarte");
CARD_TEXT(SqxMultiWashCard, "Multiwash-Card Spirit");
CARD_TEXT(SqxMasterCard, "Masterkarte");
CARD_TEXT(SqxKeyCard, "Keykarte");
CARD_TEXT(SqxDataCard, "Datenkarte");

// The numbered key sets without a maker's name carry the holder's name, which
// depends on the installation; these are the texts of this installation.
CARD_TEXT(SuUnknown, "nicht formatiert");
CARD_TEXT(SuGlobal, "User X / Allgemein");
CARD_TEXT(SuKVL, "User 0 / KVL");
CARD_TEXT(SuSchulthess, "User 1 / Schulthess");
CARD_TEXT(SuNordiv_Maltoren, "User 2 / Maltoren-Nordiv");
CARD_TEXT(SuUser3, "User 3 / Schlüsselsatz 3");
CARD_TEXT(SuVZUG, "User 4 / V-Zug");
CARD_TEXT(SuTalvero, "User 5 / Talvero");
CARD_TEXT(SuUser6, "User 6 / Schlüsselsatz 6");
CARD_TEXT(SuMiele, "User 7 / Miele");
CARD_TEXT(SuUser8, "User 8 / Schlüsselsatz 8");
CARD_TEXT(SuUser9, "User 9 / Schlüsselsatz 9");
CARD_TEXT(SuKaercher, "User 10 / Kärcher");
CARD_TEXT(SuSaeco, "User 11 / Saeco");
CARD_TEXT(SuUser12, "User 12 / Schlüsselsatz 12");
CARD_TEXT(SuUser14, "User 14 / Schlüsselsatz 14");
CARD_TEXT(SuUser15, "User 15 / Schlüsselsätze 15");
CARD_TEXT(SuUser16, "User 16 / Schlüsselsätze 16");
CARD_TEXT(SuUser17, "User 17 / Schlüsselsatz 17");
CARD_TEXT(SuDrivingSchool, "User 18 / Fahrschule");
CARD_TEXT(SuMettlerToledo, "User 256 / Mettler Toledo");
CARD_TEXT(SuUser257, "User 257 / Schlüsselsatz 257");
CARD_TEXT(SuUser258, "User 258 / Schlüsselsatz 258");
CARD_TEXT(SuUser259, "User 259 / Schlüsselsatz 259");
CARD_TEXT(SuUser260, "User 260 / Schlüsselsatz 260");
CARD_TEXT(SuUser261, "User 261 / Schlüsselsatz 261");
CARD_TEXT(SuUser266, "User 266 / Schlüsselsatz 266");
#undef CARD_TEXT

const TResourceString SEmptyText{nullptr, ""};

template <class TValue> struct TCodeRow {
  TValue Value;
  uint16_t Code;
  const TResourceString *Name;
};

using T = TQXCardType;
// In ordinal order; the lookup by code takes the first match.
constexpr TCodeRow<TQXCardType> CardTypeRows[] = {
    {T::qxEmpty, 0xFFFF, &SqxEmpty},
    {T::qxUnknown, 0xFFFD, &SqxUnknown},
    {T::qxValueCard, 1000, &SqxValueCard},
    {T::qxIDCard, 1100, &SqxIDCard},
    {T::qxCounterCard, 1220, &SqxCounterCard},
    {T::qxServiceCard, 1230, &SqxServiceCard},
    {T::qxServiceCard1, 1231, &SqxServiceCard},
    {T::qxServiceCard2, 1232, &SqxServiceCard2},
    {T::qxServiceCard7, 1237, &SqxServiceCard7},
    {T::qxServiceCard9, 1239, &SqxServiceCard9},
    {T::qxVorlanCard, 1280, &SqxVorlanCard},
    {T::qxParameterCard, 1290, &SqxParameterCard},
    {T::qxParameterCard1, 1291, &SqxParameterCard1},
    {T::qxParameterCard2, 1292, &SqxParameterCard2},
    {T::qxParameterCard9, 1299, &SqxParameterCard9},
    {T::qxAdminCard, 1300, &SqxAdminCard},
    {T::qxAdminCard1, 1301, &SqxAdminCard1},
    {T::qxAdminCard2, 1302, &SqxAdminCard},
    {T::qxAdminCard3, 1303, &SqxAdminCard},
    {T::qxAdminCard4, 1304, &SqxAdminCard4},
    {T::qxAdminCard10, 1310, &SqxAdminCard10},
    {T::qxAdminCard11, 1311, &SqxAdminCard10},
    {T::qxAdminCard99, 1399, &SqxAdminCard99},
    {T::qxTransactionCard, 1500, &SqxTransactionCard},
    {T::qxAccessCard, 2000, &SqxAccessCard},
    {T::qxTimeCard_New, 0, &SqxTimeCard_New},
    {T::qxTimeCard_ZET, 3000, &SqxTimeCard},
    {T::qxTimeCard_K1, 3009, &SqxTimeCard},
    {T::qxTimeCard_K4, 3010, &SqxTimeCard},
    {T::qxTimeCard_K16, 3020, &SqxTimeCard},
    {T::qxTimeCard_3030, 3030, &SqxTimeCard},
    {T::qxTimeCard_S2, 3108, &SqxTimeCard},
    {T::qxCollectorCard, 3590, &SqxCollectorCard},
    {T::qxTimeCollectorCard, 3600, &SqxTimeCollectorCard},
    {T::qxCashCollectorCard, 3700, &SqxCashCollectorCard},
    {T::qxInitCard, 3800, &SqxInitCard},
    {T::qxProgramCardUSE, 4001, &SqxProgramCard},
    {T::qxProgramCardWI, 4011, &SqxProgramCard},
    {T::qxProgramCardSpirit, 4021, &SqxProgramCard},
    {T::qxMultiWashCard, 4025, &SqxMultiWashCard},
    {T::qxProgramCardWSI, 4031, &SqxProgramCard},
    {T::qxMasterCard, 5000, &SqxMasterCard},
    {T::qxKeyCard, 5119, &SqxKeyCard},
    {T::qxDataCard, 10000, &SqxDataCard},
    {T::qxLast, 65000, &SEmptyText},
};

using U = TQXCardUser;
// In ordinal order.
constexpr TCodeRow<TQXCardUser> CardUserRows[CardUserCount] = {
    {U::uUnknown, 0xFFFF, &SuUnknown},
    {U::uGlobal, 0xFFFD, &SuGlobal},
    {U::uKVL, 0x00AA, &SuKVL},
    {U::uSchulthess, 0x01AA, &SuSchulthess},
    {U::uNordiv_Maltoren, 0x02AA, &SuNordiv_Maltoren},
    {U::uUser3, 0x03AA, &SuUser3},
    {U::uVZUG, 0x04AA, &SuVZUG},
    {U::uTalvero, 0x05AA, &SuTalvero},
    {U::uUser6, 0x06AA, &SuUser6},
    {U::uMiele, 0x07AA, &SuMiele},
    {U::uUser8, 0x08AA, &SuUser8},
    {U::uUser9, 0x09AA, &SuUser9},
    {U::uKaercher, 0x0AAA, &SuKaercher},
    {U::uSaeco, 0x0BAA, &SuSaeco},
    {U::uUser12, 0x0CAA, &SuUser12},
    {U::uUser14, 0x0EAA, &SuUser14},
    {U::uUser15, 0x0FAA, &SuUser15},
    {U::uUser16, 0x10AA, &SuUser16},
    {U::uUser17, 0x11AA, &SuUser17},
    {U::uDrivingSchool, 0x12AA, &SuDrivingSchool},
    {U::uMettlerToledo, 0x100B, &SuMettlerToledo},
    {U::uUser257, 0x101B, &SuUser257},
    {U::uUser258, 0x102B, &SuUser258},
    {U::uUser259, 0x103B, &SuUser259},
    {U::uUser260, 0x104B, &SuUser260},
    {U::uUser261, 0x105B, &SuUser261},
    {U::uUser266, 0x10AB, &SuUser266},
};

template <class TValue, size_t N>
const TCodeRow<TValue> &RowOf(const TCodeRow<TValue> (&rows)[N], TValue value) {
  auto row =
      std::find_if(std::begin(rows), std::end(rows), [value](const auto &r) { return r.Value == value; });
  if (row == std::end(rows))
    throw ERangeError();
  return *row;
}

template <class TValue, size_t N>
TValue ValueOfCode(const TCodeRow<TValue> (&rows)[N], uint16_t code, TValue none) {
  auto row = std::find_if(std::begin(rows), std::end(rows), [code](const auto &r) { return r.Code == code; });
  return row == std::end(rows) ? none : row->Value;
}

} // namespace

uint16_t CardTypeCode(TQXCardType type) {
  return RowOf(CardTypeRows, type).Code;
}

TQXCardType CardTypeFromCode(uint16_t code) {
  return ValueOfCode(CardTypeRows, code, T::qxUnknown);
}

QString CardTypeName(TQXCardType type) {
  return RowOf(CardTypeRows, type).Name->Load();
}

TQXCardUserRaw CardUserCode(TQXCardUser user) {
  return RowOf(CardUserRows, user).Code;
}

TQXCardUser CardUserFromCode(TQXCardUserRaw code) {
  return ValueOfCode(CardUserRows, code, U::uUnknown);
}

QString CardUserName(TQXCardUser user) {
  return RowOf(CardUserRows, user).Name->Load();
}
