#pragma once

// The code tables: the small integers the application's enumerations are stored
// as in the data database, and the texts the protocols show for them. A lookup
// from a stored code answers the first value with that code, and the first value
// of the enumeration when no value has it.
#include <QString>

#include <cstdint>
#include <set>

// How the program starts.
enum class TSecurityMode : uint8_t {
  smNone,       // no card needed
  smMasterCard, // an administration card
  smKeyCard     // a key card
};

// What happened to a value card.
enum class TCardActionType : uint8_t { catLoad, catCancel, catClear };

// The state of a value card after a card action. casUndecided marks a load or
// clearing recorded before the card was written and not yet settled by what
// the card holds.
enum class TCardActionStatus : uint8_t { casNew, casEmpty, casLoaded, casUndecided };

// The protocol of user actions; the stored codes are not in this order.
enum class TUserActionType : uint8_t {
  uatUnknown,
  uatCardInserted,
  uatCardRemoved,
  uatWrongOperator,
  uatCardRead,
  uatCardWritten,
  uatCardCleared,
  uatProgramStarted,
  uatProgramEnded,
  uatProgramMinimized,
  uatProgramRestored,
  uatUserLoggedOn,
  uatUserLoggedOff,
  uatPageChanged
};

// Nodes of the card administration.
enum class TCardNodeType : uint8_t { ntGroup, ntValueCard, ntRootGroup, ntUnknown };

// Status of a card administration row.
enum class TCardStatus : uint8_t { csActive, csInactive, csDeleted };

// The machine generation a root group stands for.
enum class TCardSeries : uint8_t { srSeries0, srSeries1, srSeries2 };

using TCardStatuses = std::set<TCardStatus>;
using TCardNodeTypes = std::set<TCardNodeType>;

int SecurityModeCode(TSecurityMode value);
int CardActionTypeCode(TCardActionType value);
int CardActionStatusCode(TCardActionStatus value);
int UserActionTypeCode(TUserActionType value);
int NodeTypeCode(TCardNodeType value);
int StatusCode(TCardStatus value);
int SeriesCode(TCardSeries value);

TSecurityMode SecurityModeFromCode(int code);
TCardActionType CardActionTypeFromCode(int code);
TCardActionStatus CardActionStatusFromCode(int code);
TUserActionType UserActionTypeFromCode(int code);
TCardNodeType NodeTypeFromCode(int code);
TCardStatus StatusFromCode(int code);
TCardSeries SeriesFromCode(int code);

// "Ladung", "Stornierung", "Löschung".
QString CardActionTypeText(TCardActionType value);
// "Neu", "Leer", "Geladen", "Ungeklärt".
QString CardActionStatusText(TCardActionStatus value);
// "Unbekannter Eintrag" ... "Blatt gewechselt".
QString UserActionTypeText(TUserActionType value);

// The stored codes of the members in enumeration order, joined by commas
// ("0,1"); empty for the empty set. Made for SQL "IN" lists.
QString StatusesToList(const TCardStatuses &statuses);
QString NodeTypesToList(const TCardNodeTypes &types);
