/*
 * Brings the application tables up to their declared structure and puts in the rows they need.
 * ReorganiseTables walks the tables in list order and runs the filling steps through Fill, which
 * rewords a database error into a warning naming the table. For the cards, the text from
 * RootGroupDescription serves both to write a root group and to recognise it later. No transaction
 * is opened here; UpdateTables calls these steps inside its own.
 */
#include "app/database/DataBaseRows.h"

#include "app/database/DataBaseTables.h"
#include "app/database/SettingsRows.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

namespace {

QX_RESOURCESTRING(SSeries1, "DataBaseRows", "Automatentypen Serie 1");
QX_RESOURCESTRING(SSeries2, "DataBaseRows", "Automatentypen Serie 2");
QX_RESOURCESTRING(SSeries1Notes, "DataBaseRows",
                  "Automaten der Serie 1 für Wertkarten mit Beträgen von 1.00 bis 650.00 "
                  "(Anzeige bei einigen Automaten nur bis 199.00!)");
QX_RESOURCESTRING(SSeries2Notes, "DataBaseRows",
                  "Automaten der Serie 2 für Wertkarten mit Beträgen von 1 bis 65000");

const TSQLTable &Cards() {
  return ApplicationTable(TableCards);
}

int RootType() {
  return NodeTypeCode(TCardNodeType::ntRootGroup);
}

// The root group with the series' description, if there is one.
bool HasRootGroup(TCardSeries series, const QSqlDatabase &connection) {
  // The group is matched by description and type, not by its Series value, so one with a different
  // text counts as absent.
  return ExecSQL(connection,
                 Format("SELECT 1 FROM %s WHERE %s = ? AND %s = ?",
                        {QuoteIdentifier(TableCards), QuoteIdentifier(QStringLiteral("Description")),
                         QuoteIdentifier(QStringLiteral("Type"))}),
                 {RootGroupDescription(series), RootType()})
      .next();
}

// Matches by series code and type, so a group stored with another wording takes the current texts.
void RefreshRootGroupTexts(TCardSeries series, const QSqlDatabase &connection) {
  ExecSQL(connection,
          Format("UPDATE %s SET %s = ?, %s = ? WHERE %s = ? AND %s = ?",
                 {QuoteIdentifier(TableCards), QuoteIdentifier(QStringLiteral("Description")),
                  QuoteIdentifier(QStringLiteral("Notes")), QuoteIdentifier(QStringLiteral("Series")),
                  QuoteIdentifier(QStringLiteral("Type"))}),
          {RootGroupDescription(series), RootGroupNotes(series), SeriesCode(series), RootType()});
}

// Parent 0 marks the top level. Root groups are excluded by type; otherwise the new group, itself
// stored with Parent 0, would become its own parent.
void MoveTopLevelRowsUnder(qint64 parent, const QSqlDatabase &connection) {
  ExecSQL(connection,
          Format("UPDATE %s SET %s = ? WHERE %s = 0 AND %s <> ?",
                 {QuoteIdentifier(TableCards), QuoteIdentifier(QStringLiteral("Parent")),
                  QuoteIdentifier(QStringLiteral("Parent")), QuoteIdentifier(QStringLiteral("Type"))}),
          {parent, RootType()});
}

// The card carries series 0, although FillCards hangs it under the series 1 group.
void AddSampleCard(qint64 parent, const QSqlDatabase &connection) {
  InsertRow(Cards(),
            {{QStringLiteral("Status"), StatusCode(TCardStatus::csActive)},
             {QStringLiteral("Parent"), parent},
             {QStringLiteral("Type"), NodeTypeCode(TCardNodeType::ntValueCard)},
             {QStringLiteral("Description"), QStringLiteral("Muster Karte")},
             {QStringLiteral("Notes"), QStringLiteral("Beispielkarte")},
             {QStringLiteral("Series"), SeriesCode(TCardSeries::srSeries0)}},
            connection);
}

void AddVersionRows(const QString &contentVersion, const QSqlDatabase &connection) {
  const TSQLTable &table = ApplicationTable(TableDatabaseVersion);
  InsertRow(table,
            {{QStringLiteral("VersionType"), QStringLiteral("ContentVersion")},
             {QStringLiteral("Value"), contentVersion}},
            connection);
  // Without a Value, NumberOf finds no number in this row, so the structure counts as outdated
  // until SaveVersion writes the real rows.
  InsertRow(table, {{QStringLiteral("VersionType"), QStringLiteral("StructureVersion")}}, connection);
}

// Runs the filling step of a table; a failure raises the table's update warning.
template <class F> void Fill(const QString &table, F step) {
  try {
    step();
  } catch (const EQXDatabaseError &e) {
    // The database text and failure kind are carried over, because CheckDataBase logs the one and
    // its access report needs the other.
    throw EQXDatabaseError(Format(SDBUpdateFailed.Load(), {table}), e.DatabaseText(), e.Failure());
  }
}

} // namespace

QString RootGroupDescription(TCardSeries series) {
  switch (series) {
  case TCardSeries::srSeries1:
    return SSeries1.Load();
  case TCardSeries::srSeries2:
    return SSeries2.Load();
  default:
    return QString();
  }
}

QString RootGroupNotes(TCardSeries series) {
  switch (series) {
  case TCardSeries::srSeries1:
    return SSeries1Notes.Load();
  case TCardSeries::srSeries2:
    return SSeries2Notes.Load();
  default:
    return QString();
  }
}

// Does not look for an existing group itself; FillCards tests for that before calling.
qint64 AddRootGroup(TCardSeries series, const QSqlDatabase &connection) {
  return InsertReturningKey(Cards(),
                            {{QStringLiteral("Status"), StatusCode(TCardStatus::csActive)},
                             {QStringLiteral("Parent"), 0},
                             {QStringLiteral("Type"), RootType()},
                             {QStringLiteral("Description"), RootGroupDescription(series)},
                             {QStringLiteral("Notes"), RootGroupNotes(series)},
                             {QStringLiteral("Series"), SeriesCode(series)}},
                            connection);
}

void FillCards(const QSqlDatabase &connection) {
  if (TableIsEmpty(TableCards, connection)) {
    // The key is kept because the sample card needs it as its parent.
    const qint64 root1 = AddRootGroup(TCardSeries::srSeries1, connection);
    AddRootGroup(TCardSeries::srSeries2, connection);
    AddSampleCard(root1, connection);
  } else {
    // This must precede the HasRootGroup checks: they compare descriptions, so a group with an
    // outdated text would count as missing and be added again.
    RefreshRootGroupTexts(TCardSeries::srSeries1, connection);
    RefreshRootGroupTexts(TCardSeries::srSeries2, connection);
  }
  // The group is inserted first, as its key is the argument of the move. With key 17, cards with
  // Parent 0 get Parent 17, while the group keeps 0.
  if (!HasRootGroup(TCardSeries::srSeries1, connection))
    MoveTopLevelRowsUnder(AddRootGroup(TCardSeries::srSeries1, connection), connection);
  if (!HasRootGroup(TCardSeries::srSeries2, connection))
    AddRootGroup(TCardSeries::srSeries2, connection);
}

TReorganisation ReorganiseTables(const QSqlDatabase &connection, const QString &contentVersion) {
  TReorganisation result;
  for (const TSQLTable &table : ApplicationTables()) {
    // An existing version table is passed over, so its rows stay until SaveVersion replaces them.
    if (table.Name == TableDatabaseVersion) {
      if (!TableExists(table.Name, connection)) {
        CreateOrExtendTable(table, connection);
        Fill(table.Name, [&] { AddVersionRows(contentVersion, connection); });
      }
      continue;
    }
    const TTableUpdate update = CreateOrExtendTable(table, connection);
    if (table.Name == TableSettings || table.Name == TableOperatorData) {
      // Either table is enough: an existing Settings with a newly created OperatorData still gives
      // true.
      result.NewDatabase = result.NewDatabase || update.Created;
      // Emptiness decides here, not creation, so an existing table without rows gets its default
      // row while NewDatabase can stay false.
      Fill(table.Name, [&] {
        if (TableIsEmpty(table.Name, connection))
          InsertRow(table, DefaultRowValues(table.Name), connection);
      });
    } else if (table.Name == TableCards) {
      Fill(table.Name, [&] { FillCards(connection); });
    }
  }
  return result;
}
