/*
 * Translates enumerations to the integers stored in the database and back, and to the texts shown
 * for them. Each table is an array indexed by the enumeration value, so the way to a code is a
 * plain index and the way back is a search. The exported functions are thin typed fronts over
 * these tables. The order of the array entries therefore has to follow the order of the
 * enumerators in the header.
 */
#include "app/database/CodeTables.h"

#include "library/core/QXResourceString.h"

#include <QStringList>

#include <array>

namespace {

// The stored codes of an enumeration, indexed by its values.
template <class E, size_t N> struct TCodeTable {
  // Fewer initialisers than N still compile, and the remaining codes become 0, which is the code
  // of the first value in these tables.
  std::array<int, N> Codes;

  // The checked at() throws std::out_of_range for a value beyond the table instead of reading
  // foreign memory.
  int Code(E value) const { return Codes.at(size_t(value)); }
  E FromCode(int code) const {
    for (size_t i = 0; i < N; ++i)
      if (Codes[i] == code)
        return E(i);
    // An unknown code is not reported: a stored series 7 reads as srSeries0, and writing that
    // value back stores 0.
    return E(0);
  }
};

constexpr TCodeTable<TSecurityMode, 3> SecurityModes{{0, 1, 2}};
constexpr TCodeTable<TCardActionType, 3> CardActionTypes{{0, 1, 2}};
constexpr TCodeTable<TCardActionStatus, 3> CardActionStatuses{{0, 1, 2}};
// The last five codes are out of step with the enumeration: uatProgramMinimized, at index 9, is
// stored as 10, while uatPageChanged, at index 13, is stored as 9. Casting a stored code straight
// to the enumeration would mix these actions up.
constexpr TCodeTable<TUserActionType, 14> UserActionTypes{{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 9}};
// ntUnknown is stored as 255, but an unlisted code such as 7 reads as ntGroup, the first value,
// and not as ntUnknown.
constexpr TCodeTable<TCardNodeType, 4> NodeTypes{{0, 1, 2, 255}};
constexpr TCodeTable<TCardStatus, 3> Statuses{{0, 1, 2}};
constexpr TCodeTable<TCardSeries, 3> Series{{0, 1, 2}};

// The result holds only numbers and commas, so it can stand in a statement without quoting. For
// ntGroup and ntUnknown it is "0,255".
template <class E, size_t N> QString CodesToList(const TCodeTable<E, N> &table, const std::set<E> &members) {
  QStringList codes;
  for (E member : members) // a set iterates in enumeration order
    codes << QString::number(table.Code(member));
  return codes.join(QLatin1Char(','));
}

// The texts of the code tables, shown in the current language.
QX_RESOURCESTRING(SLoad, "CodeTables", "Ladung");
QX_RESOURCESTRING(SCancellation, "CodeTables", "Stornierung");
QX_RESOURCESTRING(SClearing, "CodeTables", "Löschung");
QX_RESOURCESTRING(SNew, "CodeTables", "Neu");
QX_RESOURCESTRING(SEmpty, "CodeTables", "Leer");
QX_RESOURCESTRING(SLoaded, "CodeTables", "Geladen");
QX_RESOURCESTRING(SUnknownEntry, "CodeTables", "Unbekannter Eintrag");
QX_RESOURCESTRING(SCardInserted, "CodeTables", "Karte gesteckt");
QX_RESOURCESTRING(SCardRemoved, "CodeTables", "Karte entfernt");
QX_RESOURCESTRING(SWrongOperator, "CodeTables", "Falscher Betreiber auf Karte");
QX_RESOURCESTRING(SCardRead, "CodeTables", "Karte gelesen");
QX_RESOURCESTRING(SCardWritten, "CodeTables", "Karte geschrieben");
QX_RESOURCESTRING(SCardCleared, "CodeTables", "Karte gelöscht");
QX_RESOURCESTRING(SProgramStarted, "CodeTables", "Programm gestartet");
QX_RESOURCESTRING(SProgramEnded, "CodeTables", "Programm beendet");
QX_RESOURCESTRING(SProgramMinimised, "CodeTables", "Programm minimiert");
QX_RESOURCESTRING(SProgramRestored, "CodeTables", "Programm wiederhergestellt");
QX_RESOURCESTRING(SUserLoggedIn, "CodeTables", "Benutzer angemeldet");
QX_RESOURCESTRING(SUserLoggedOut, "CodeTables", "Benutzer abgemeldet");
QX_RESOURCESTRING(SPageChanged, "CodeTables", "Blatt gewechselt");

} // namespace

int SecurityModeCode(TSecurityMode value) {
  return SecurityModes.Code(value);
}
int CardActionTypeCode(TCardActionType value) {
  return CardActionTypes.Code(value);
}
int CardActionStatusCode(TCardActionStatus value) {
  return CardActionStatuses.Code(value);
}
int UserActionTypeCode(TUserActionType value) {
  return UserActionTypes.Code(value);
}
int NodeTypeCode(TCardNodeType value) {
  return NodeTypes.Code(value);
}
int StatusCode(TCardStatus value) {
  return Statuses.Code(value);
}
int SeriesCode(TCardSeries value) {
  return Series.Code(value);
}

TSecurityMode SecurityModeFromCode(int code) {
  return SecurityModes.FromCode(code);
}
TCardActionType CardActionTypeFromCode(int code) {
  return CardActionTypes.FromCode(code);
}
TCardActionStatus CardActionStatusFromCode(int code) {
  return CardActionStatuses.FromCode(code);
}
TUserActionType UserActionTypeFromCode(int code) {
  return UserActionTypes.FromCode(code);
}
TCardNodeType NodeTypeFromCode(int code) {
  return NodeTypes.FromCode(code);
}
TCardStatus StatusFromCode(int code) {
  return Statuses.FromCode(code);
}
TCardSeries SeriesFromCode(int code) {
  return Series.FromCode(code);
}

// The array keeps resource strings and not loaded texts, so Load runs on each call and the text is
// looked up anew.
QString CardActionTypeText(TCardActionType value) {
  static constexpr std::array<TResourceString, 3> texts = {SLoad, SCancellation, SClearing};
  return texts.at(size_t(value)).Load();
}

QString CardActionStatusText(TCardActionStatus value) {
  static constexpr std::array<TResourceString, 3> texts = {SNew, SEmpty, SLoaded};
  return texts.at(size_t(value)).Load();
}

// Indexed by the enumeration value, not by the stored code. A code from the database has to pass
// UserActionTypeFromCode first: 9 becomes uatPageChanged, index 13, and gives "Blatt gewechselt",
// whereas index 9 is the text for a minimised program.
QString UserActionTypeText(TUserActionType value) {
  static constexpr std::array<TResourceString, 14> texts = {
      SUnknownEntry,    SCardInserted, SCardRemoved,    SWrongOperator, SCardRead,
      SCardWritten,     SCardCleared,  SProgramStarted, SProgramEnded,  SProgramMinimised,
      SProgramRestored, SUserLoggedIn, SUserLoggedOut,  SPageChanged};
  return texts.at(size_t(value)).Load();
}

// An empty set gives an empty string, so a caller building an IN list has to consider that case
// itself.
QString StatusesToList(const TCardStatuses &statuses) {
  return CodesToList(Statuses, statuses);
}
QString NodeTypesToList(const TCardNodeTypes &types) {
  return CodesToList(NodeTypes, types);
}
