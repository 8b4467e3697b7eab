/*
 * Two constant tables tie each card type and each card user to a 16-bit code and a display text,
 * and the six public functions are short lookups in them. Going from an enumeration value to its
 * row uses RowOf, which throws when no row fits; going from a code to a value uses ValueOfCode,
 * which falls back to a value the caller names. The rows hold pointers to the resource strings, so
 * a text is loaded only when a name function asks for it. Apart from these constants no state is
 * kept, and both lookups scan a table from front to back.
 */
#include "cards/model/QXCardDefs.h"

#include "library/core/QXExceptions.h"
#include "library/core/QXResourceString.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char *Unit = "QXCardDefs";

// Some of these texts serve several rows of CardTypeRows: SqxAdminCard stands for the codes 1300,
// 1302 and 1303, and SqxTimeCard for six time card types. Rewording one therefore changes the name
// of each type that points to it.
QX_RESOURCESTRING(SqxEmpty, Unit, "Leere Karte");
QX_RESOURCESTRING(SqxUnknown, Unit, "Unbekannte Karte");
QX_RESOURCESTRING(SqxValueCard, Unit, "Wertkarte");
QX_RESOURCESTRING(SqxIDCard, Unit, "ID-Karte");
QX_RESOURCESTRING(SqxCounterCard, Unit, "Zählerstand");
QX_RESOURCESTRING(SqxServiceCard, Unit, "Service");
QX_RESOURCESTRING(SqxServiceCard2, Unit, "Service Testprogramm");
QX_RESOURCESTRING(SqxServiceCard7, Unit, "Service X1");
QX_RESOURCESTRING(SqxServiceCard9, Unit, "Service X2");
QX_RESOURCESTRING(SqxVorlanCard, Unit, "Lademodus");
QX_RESOURCESTRING(SqxParameterCard, Unit, "Parameterkarte");
QX_RESOURCESTRING(SqxParameterCard1, Unit, "User Transfer");
QX_RESOURCESTRING(SqxParameterCard2, Unit, "Parametrierung");
QX_RESOURCESTRING(SqxParameterCard9, Unit, "Aufstellerkarte");
QX_RESOURCESTRING(SqxAdminCard, Unit, "Verwaltungskarte");
QX_RESOURCESTRING(SqxAdminCard1, Unit, "Tastenverwaltungskarte");
QX_RESOURCESTRING(SqxAdminCard4, Unit, "Daten- / Verwaltungskarte");
QX_RESOURCESTRING(SqxAdminCard10, Unit, "Init-Card");
QX_RESOURCESTRING(SqxAdminCard99, Unit, "Generalschlüsselkarte");
QX_RESOURCESTRING(SqxTransactionCard, Unit, "Codekarte (Transaktionskarte)");
QX_RESOURCESTRING(SqxAccessCard, Unit, "Zutrittskarte");
QX_RESOURCESTRING(SqxTimeCard_New, Unit, "Zeiterfassung neu");
QX_RESOURCESTRING(SqxTimeCard, Unit, "Zeiterfassung");
QX_RESOURCESTRING(SqxCollectorCard, Unit, "Collector Card");
QX_RESOURCESTRING(SqxTimeCollectorCard, Unit, "Time Collector Card");
QX_RESOURCESTRING(SqxCashCollectorCard, Unit, "Cash Collector Card");
QX_RESOURCESTRING(SqxInitCard, Unit, "Parameter Card");
QX_RESOURCESTRING(SqxProgramCard, Unit, "Programmkarte");
QX_RESOURCESTRING(SqxMultiWashCard, Unit, "Multiwash-Card Spirit");
QX_RESOURCESTRING(SqxMasterCard, Unit, "Masterkarte");
QX_RESOURCESTRING(SqxKeyCard, Unit, "Keykarte");
QX_RESOURCESTRING(SqxDataCard, Unit, "Datenkarte");

// The numbered key sets without a maker's name carry the holder's name, which
// depends on the installation; these are the texts of this installation.
QX_RESOURCESTRING(SuUnknown, Unit, "nicht formatiert");
QX_RESOURCESTRING(SuGlobal, Unit, "User X / Allgemein");
// The number in these texts agrees with the code of the same row in CardUserRows: 12 is the 0x0C
// of 0x0CAA, and 257 is the 0x101 of 0x101B. No code checks this, so a change to one side has to
// be carried over to the other by hand.
QX_RESOURCESTRING(SuKVL, Unit, "User 0 / KVL");
QX_RESOURCESTRING(SuSchulthess, Unit, "User 1 / Schulthess");
QX_RESOURCESTRING(SuNordiv_Maltoren, Unit, "User 2 / Maltoren-Nordiv");
QX_RESOURCESTRING(SuUser3, Unit, "User 3 / Schlüsselsatz 3");
QX_RESOURCESTRING(SuVZUG, Unit, "User 4 / V-Zug");
QX_RESOURCESTRING(SuTalvero, Unit, "User 5 / Talvero");
QX_RESOURCESTRING(SuUser6, Unit, "User 6 / Schlüsselsatz 6");
QX_RESOURCESTRING(SuMiele, Unit, "User 7 / Miele");
QX_RESOURCESTRING(SuUser8, Unit, "User 8 / Schlüsselsatz 8");
QX_RESOURCESTRING(SuUser9, Unit, "User 9 / Schlüsselsatz 9");
QX_RESOURCESTRING(SuKaercher, Unit, "User 10 / Kärcher");
QX_RESOURCESTRING(SuSaeco, Unit, "User 11 / Saeco");
QX_RESOURCESTRING(SuUser12, Unit, "User 12 / Schlüsselsatz 12");
QX_RESOURCESTRING(SuUser14, Unit, "User 14 / Schlüsselsatz 14");
QX_RESOURCESTRING(SuUser15, Unit, "User 15 / Schlüsselsätze 15");
QX_RESOURCESTRING(SuUser16, Unit, "User 16 / Schlüsselsätze 16");
QX_RESOURCESTRING(SuUser17, Unit, "User 17 / Schlüsselsatz 17");
QX_RESOURCESTRING(SuDrivingSchool, Unit, "User 18 / Fahrschule");
QX_RESOURCESTRING(SuMettlerToledo, Unit, "User 256 / Mettler Toledo");
QX_RESOURCESTRING(SuUser257, Unit, "User 257 / Schlüsselsatz 257");
QX_RESOURCESTRING(SuUser258, Unit, "User 258 / Schlüsselsatz 258");
QX_RESOURCESTRING(SuUser259, Unit, "User 259 / Schlüsselsatz 259");
QX_RESOURCESTRING(SuUser260, Unit, "User 260 / Schlüsselsatz 260");
QX_RESOURCESTRING(SuUser261, Unit, "User 261 / Schlüsselsatz 261");
QX_RESOURCESTRING(SuUser266, Unit, "User 266 / Schlüsselsatz 266");

// Gives the qxLast row something to point to, because CardTypeName follows Name without a null
// test.
const TResourceString SEmptyText{nullptr, ""};

// One row layout for both tables. Name must not be null; it points to a resource string that lives
// as long as the program, which lets the tables be compile-time constants.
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

// Searches by Value instead of indexing by ordinal, because the card type ordinals have gaps:
// qxKeyCard has ordinal 45 but stands at index 42. Taking the array by reference passes its length
// along, and the returned reference stays valid because the tables are never destroyed before the
// program ends.
template <class TValue, size_t N>
const TCodeRow<TValue> &RowOf(const TCodeRow<TValue> (&rows)[N], TValue value) {
  auto row =
      std::find_if(std::begin(rows), std::end(rows), [value](const auto &r) { return r.Value == value; });
  // An enumeration variable can hold a number without an enumerator, such as a card type cast from
  // 42. That finds no row and must stop here, before the end position is dereferenced.
  if (row == std::end(rows))
    throw ERangeError();
  return *row;
}

// The counterpart of RowOf for codes, where a miss is an ordinary result and not an error. The
// caller passes the value to return for it, so each enumeration can use its own unknown member.
template <class TValue, size_t N>
TValue ValueOfCode(const TCodeRow<TValue> (&rows)[N], uint16_t code, TValue none) {
  // A code of 0 gets no special treatment: in CardTypeRows it is the code of qxTimeCard_New and is
  // found like any other.
  auto row = std::find_if(std::begin(rows), std::end(rows), [code](const auto &r) { return r.Code == code; });
  return row == std::end(rows) ? none : row->Value;
}

} // namespace

// The codes in the table are all different, so CardTypeFromCode leads back to the same type:
// qxServiceCard7, ordinal 8, gives 1237, and 1237 gives qxServiceCard7.
uint16_t CardTypeCode(TQXCardType type) {
  return RowOf(CardTypeRows, type).Code;
}

// Both 0xFFFD, which has its own row, and an unlisted code such as 1234 end as qxUnknown. A caller
// that must tell them apart has to keep the raw code.
TQXCardType CardTypeFromCode(uint16_t code) {
  return ValueOfCode(CardTypeRows, code, T::qxUnknown);
}

QString CardTypeName(TQXCardType type) {
  return RowOf(CardTypeRows, type).Name->Load();
}

// The two highest codes mean different things in the two tables: 0xFFFF is uUnknown here but
// qxEmpty among the card types, and 0xFFFD is uGlobal here but qxUnknown there.
TQXCardUserRaw CardUserCode(TQXCardUser user) {
  return RowOf(CardUserRows, user).Code;
}

// An unlisted code is lost in the conversion: 0x0DAA becomes uUnknown, and CardUserCode turns that
// into 0xFFFF.
TQXCardUser CardUserFromCode(TQXCardUserRaw code) {
  return ValueOfCode(CardUserRows, code, U::uUnknown);
}

// CardUserRows is declared with CardUserCount rows. If the count is raised without adding a row,
// the table is padded with a row whose Name is null; a row too many does not compile.
QString CardUserName(TQXCardUser user) {
  return RowOf(CardUserRows, user).Name->Load();
}
