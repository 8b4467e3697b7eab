/*
 * Pins the integer codes under which enumeration values are stored in the database, together with
 * the German texts shown for them. Stored rows hold only the codes, so a changed number would give
 * old rows another meaning. The tests go from value to code and back, try codes that no value has,
 * and check the lists built from sets of values.
 */
#include "app/database/CodeTables.h"

#include <gtest/gtest.h>

namespace {

// One value with its stored code and its text in UTF-8.
struct TUserActionCase {
  TUserActionType Type;
  int Code;
  const char *Text;
};

// Indices 9 to 13 are stored out of order; rows in the database keep these codes.
const TUserActionCase UserActions[] = {
    {TUserActionType::uatUnknown, 0, "Unbekannter Eintrag"},
    {TUserActionType::uatCardInserted, 1, "Karte gesteckt"},
    {TUserActionType::uatCardRemoved, 2, "Karte entfernt"},
    {TUserActionType::uatWrongOperator, 3, "Falscher Betreiber auf Karte"},
    {TUserActionType::uatCardRead, 4, "Karte gelesen"},
    {TUserActionType::uatCardWritten, 5, "Karte geschrieben"},
    {TUserActionType::uatCardCleared, 6, "Karte gelöscht"},
    {TUserActionType::uatProgramStarted, 7, "Programm gestartet"},
    {TUserActionType::uatProgramEnded, 8, "Programm beendet"},
    {TUserActionType::uatProgramMinimized, 10, "Programm minimiert"},
    {TUserActionType::uatProgramRestored, 11, "Programm wiederhergestellt"},
    {TUserActionType::uatUserLoggedOn, 12, "Benutzer angemeldet"},
    {TUserActionType::uatUserLoggedOff, 13, "Benutzer abgemeldet"},
    {TUserActionType::uatPageChanged, 9, "Blatt gewechselt"},
};

TEST(CodeTables, UserActionTypesMapToTheirStoredCodesAndTexts) {
  for (const TUserActionCase &c : UserActions) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(UserActionTypeCode(c.Type), c.Code);
    EXPECT_EQ(UserActionTypeFromCode(c.Code), c.Type);
    // Texts such as "Karte gelöscht" hold non-ASCII letters, so the bytes are decoded explicitly
    // as UTF-8.
    EXPECT_EQ(UserActionTypeText(c.Type), QString::fromUtf8(c.Text));
  }
  // Goes from code to text in one step where code and order differ: 9 is the page change, and the
  // minimized program follows with 10.
  EXPECT_EQ(UserActionTypeText(UserActionTypeFromCode(9)), "Blatt gewechselt");
  EXPECT_EQ(UserActionTypeText(UserActionTypeFromCode(10)), "Programm minimiert");
}

TEST(CodeTables, TheOtherTablesStoreTheirCodes) {
  EXPECT_EQ(SecurityModeCode(TSecurityMode::smKeyCard), 2);
  EXPECT_EQ(SecurityModeFromCode(1), TSecurityMode::smMasterCard);
  EXPECT_EQ(CardActionTypeCode(TCardActionType::catClear), 2);
  EXPECT_EQ(CardActionTypeFromCode(1), TCardActionType::catCancel);
  EXPECT_EQ(CardActionStatusCode(TCardActionStatus::casLoaded), 2);
  EXPECT_EQ(CardActionStatusFromCode(1), TCardActionStatus::casEmpty);
  EXPECT_EQ(CardActionStatusCode(TCardActionStatus::casUndecided), 3);
  EXPECT_EQ(CardActionStatusFromCode(3), TCardActionStatus::casUndecided);
  // The unknown node type is stored as 255, apart from the run of small codes.
  EXPECT_EQ(NodeTypeCode(TCardNodeType::ntUnknown), 255);
  EXPECT_EQ(NodeTypeFromCode(255), TCardNodeType::ntUnknown);
  EXPECT_EQ(NodeTypeFromCode(2), TCardNodeType::ntRootGroup);
  EXPECT_EQ(StatusCode(TCardStatus::csDeleted), 2);
  EXPECT_EQ(StatusFromCode(1), TCardStatus::csInactive);
  EXPECT_EQ(SeriesCode(TCardSeries::srSeries2), 2);
  EXPECT_EQ(SeriesFromCode(1), TCardSeries::srSeries1);
}

TEST(CodeTables, AnUnknownCodeGivesTheFirstValue) {
  // The codes lie below the range (-1), just above the tables that end at 2 (3), further out (7),
  // and on both sides of the 255 used for node types (254 and 256).
  for (int code : {-1, 3, 7, 254, 256}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(SecurityModeFromCode(code), TSecurityMode::smNone);
    EXPECT_EQ(CardActionTypeFromCode(code), TCardActionType::catLoad);
    // Code 3 is a real value here, casUndecided, so it is no example of an unknown code.
    if (code != 3) {
      EXPECT_EQ(CardActionStatusFromCode(code), TCardActionStatus::casNew);
    }
    // An unknown code becomes ntGroup and not ntUnknown, which only 255 gives.
    EXPECT_EQ(NodeTypeFromCode(code), TCardNodeType::ntGroup);
    EXPECT_EQ(StatusFromCode(code), TCardStatus::csActive);
    EXPECT_EQ(SeriesFromCode(code), TCardSeries::srSeries0);
  }
  // The highest user action code is 13, so 14 is the first one without a value.
  EXPECT_EQ(UserActionTypeFromCode(14), TUserActionType::uatUnknown);
}

TEST(CodeTables, CardActionTexts) {
  EXPECT_EQ(CardActionTypeText(TCardActionType::catLoad), "Ladung");
  EXPECT_EQ(CardActionTypeText(TCardActionType::catCancel), "Stornierung");
  EXPECT_EQ(CardActionTypeText(TCardActionType::catClear), "Löschung");
  EXPECT_EQ(CardActionStatusText(TCardActionStatus::casNew), "Neu");
  EXPECT_EQ(CardActionStatusText(TCardActionStatus::casEmpty), "Leer");
  EXPECT_EQ(CardActionStatusText(TCardActionStatus::casLoaded), "Geladen");
  EXPECT_EQ(CardActionStatusText(TCardActionStatus::casUndecided), "Ungeklärt");
}

TEST(CodeTables, SetsBecomeInLists) {
  EXPECT_EQ(StatusesToList({}), "");
  // The list follows the codes and not the order in which the values were given: inactive (1) and
  // active (0) give "0,1".
  EXPECT_EQ(StatusesToList({TCardStatus::csInactive, TCardStatus::csActive}), "0,1");
  EXPECT_EQ(StatusesToList({TCardStatus::csDeleted}), "2");
  EXPECT_EQ(NodeTypesToList({TCardNodeType::ntUnknown, TCardNodeType::ntGroup, TCardNodeType::ntValueCard}),
            "0,1,255");
}

} // namespace
