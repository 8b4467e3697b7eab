#pragma once

// The data the report templates read: the card actions joined with their
// value card and their user ("Quittung" for one receipt, "Ladungen" for the
// loads and clearings of a range) and the operator's company record
// ("DMDB.TOperatorData").
//
// The three joined tables share column names (PK, Type, Status, Description,
// Notes): such a column is named "<Table>.<Column>" (Quittung."Cards.Description"),
// every other one by its own name (Quittung."VorlandUnits"). The card data
// (OldData, Data) is not read.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct TReportQuery {
  QString SQL;
  QVariantList Values;
};

// The date range of a report; the end day is included.
struct TRRFDate {
  bool Active = false;
  QDate From;
  QDate To;
};

// The card action with that key.
TReportQuery QuittungQuery(int cardActionPK);
// The loads and clearings, oldest first: of the range when it is active, of
// one value card when one is given; the fields named (every one when none is).
TReportQuery LadungenQuery(const TRRFDate &range, std::optional<int> card, const QStringList &fields = {});
// The operator's company record.
TReportQuery OperatorDataQuery();
// The fields of Quittung and Ladungen that hold date-times.
QStringList CardActionDateTimeFields();
