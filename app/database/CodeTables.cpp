#include "app/database/CodeTables.h"

#include <QStringList>

#include <array>

namespace {

// The stored codes of an enumeration, indexed by its values.
template <class E, size_t N> struct TCodeTable {
  std::array<int, N> Codes;

  int Code(E value) const { return Codes.at(size_t(value)); }
  E FromCode(int code) const {
    for (size_t i = 0; i < N; ++i)
      if (Codes[i] == code)
        return E(i);
    return E(0);
  }
};

constexpr TCodeTable<TSecurityMode, 3> SecurityModes{{0, 1, 2}};
constexpr TCodeTable<TCardActionType, 3> CardActionTypes{{0, 1, 2}};
constexpr TCodeTable<TCardActionStatus, 4> CardActionStatuses{{0, 1, 2, 3}};
constexpr TCodeTable<TUserActionType, 14> UserActionTypes{{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 9}};
constexpr TCodeTable<TCardNodeType, 4> NodeTypes{{0, 1, 2, 255}};
constexpr TCodeTable<TCardStatus, 3> Statuses{{0, 1, 2}};
constexpr TCodeTable<TCardSeries, 3> Series{{0, 1, 2}};

template <class E, size_t N> QString CodesToList(const TCodeTable<E, N> &table, const std::set<E> &members) {
  QStringList codes;
  for (E member : members) // a set iterates in enumeration order
    codes << QString::number(table.Code(member));
  return codes.join(QLatin1Char(','));
}

template <size_t N> QString TextOf(const std::array<const char *, N> &texts, size_t index) {
  return QString::fromUtf8(texts.at(index));
}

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

QString CardActionTypeText(TCardActionType value) {
  static constexpr std::array<const char *, 3> texts = {"Ladung", "Stornierung", "Löschung"};
  return TextOf(texts, size_t(value));
}

QString CardActionStatusText(TCardActionStatus value) {
  static constexpr std::array<const char *, 4> texts = {"Neu", "Leer", "Geladen", "Ungeklärt"};
  return TextOf(texts, size_t(value));
}

QString UserActionTypeText(TUserActionType value) {
  static constexpr std::array<const char *, 14> texts = {"Unbekannter Eintrag",
                                                         "Karte gesteckt",
                                                         "Karte entfernt",
                                                         "Falscher Betreiber auf Karte",
                                                         "Karte gelesen",
                                                         "Karte geschrieben",
                                                         "Karte gelöscht",
                                                         "Programm gestartet",
                                                         "Programm beendet",
                                                         "Programm minimiert",
                                                         "Programm wiederhergestellt",
                                                         "Benutzer angemeldet",
                                                         "Benutzer abgemeldet",
                                                         "Blatt gewechselt"};
  return TextOf(texts, size_t(value));
}

QString StatusesToList(const TCardStatuses &statuses) {
  return CodesToList(Statuses, statuses);
}
QString NodeTypesToList(const TCardNodeTypes &types) {
  return CodesToList(NodeTypes, types);
}
