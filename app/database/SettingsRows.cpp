/*
 * Carries the settings and the company record between their objects and two one-row tables, using
 * lists of column and value pairs. Loading takes the first row, or inserts the default row into an
 * empty table, and assigns the columns it finds; saving builds the pairs from the objects and
 * updates both tables in one transaction. The text columns of the company record are driven by one
 * table in both directions, while the other columns are named separately in the Assign and Values
 * functions and must be kept in step there.
 */
#include "app/database/SettingsRows.h"

#include "app/database/DataBaseMessages.h"
#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/database/QXDBError.h"
#include "library/database/QXSQLDialect.h"

#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace {

QString AmountColumn(int index) {
  return Format("VorlanValue%d", {index});
}
// Gives the columns VorlanValue0 to VorlanValue9. The list has an eleventh entry, index 10, which
// is neither loaded nor saved.
constexpr int StoredAmounts = 10;

// The operator record's text columns with their accessors.
struct TTextColumn {
  const char *Column;
  const QString &(TOperatorData::*Get)() const;
  void (TOperatorData::*Set)(const QString &);
};

// An entry added here is loaded and saved without further code, but its column must also be in the
// table definition, where WriteOnlyRow looks it up.
constexpr TTextColumn OperatorTextColumns[] = {
    {"Company", &TOperatorData::Company, &TOperatorData::SetCompany},
    {"Name", &TOperatorData::Name, &TOperatorData::SetName},
    {"Street", &TOperatorData::Street, &TOperatorData::SetStreet},
    {"ZIPCode", &TOperatorData::ZIPCode, &TOperatorData::SetZIPCode},
    {"City", &TOperatorData::City, &TOperatorData::SetCity},
    {"Phone", &TOperatorData::Phone, &TOperatorData::SetPhone},
    {"Fax", &TOperatorData::Fax, &TOperatorData::SetFax},
    {"Mobile", &TOperatorData::Mobile, &TOperatorData::SetMobile},
    {"Email", &TOperatorData::Email, &TOperatorData::SetEmail},
    {"CompanyIDDescr", &TOperatorData::CompanyIDDescr, &TOperatorData::SetCompanyIDDescr},
    {"CompanyID", &TOperatorData::CompanyID, &TOperatorData::SetCompanyID},
};

// Calls `assign` with the value of the column when the row has it.
template <class F> void WithColumn(const TSQLValues &row, const QString &column, F assign) {
  // Column names are compared without case, and the first match wins. When the row lacks the
  // column, nothing is assigned and the object keeps its value, such as the default from its
  // constructor.
  for (const TSQLValue &value : row)
    if (value.Column.compare(column, Qt::CaseInsensitive) == 0) {
      assign(value.Value);
      return;
    }
}

// The rate as the decimal text of the single-precision value, so that 7.6 is
// stored as 7.6 and not as 7.599999904632568.
double RateToFloat(float rate) {
  return QString::number(rate, 'g', 7).toDouble();
}

// The table's first row; an empty table first receives its default row.
TSQLValues FirstRow(const QString &table, const QSqlDatabase &connection) {
  {
    // The inner block ends the query before the insert below, so no open SELECT remains on the
    // connection. Without an ORDER BY, the database chooses the row if there are several.
    QSqlQuery query = ExecSQL(connection, Format("SELECT * FROM %s LIMIT 1", {QuoteIdentifier(table)}));
    if (query.next())
      return RecordValues(query.record());
  }
  const TSQLValues &defaults = DefaultRowValues(table);
  InsertRow(ApplicationTable(table), defaults, connection);
  return defaults;
}

// Replaces the values of every row of a one-row table; inserts the row when
// there is none.
void WriteOnlyRow(const QString &tableName, const TSQLValues &values, const QSqlDatabase &connection) {
  const TSQLTable &table = ApplicationTable(tableName);
  QStringList assignments;
  QVariantList bound;
  for (const TSQLValue &value : values) {
    assignments << QuoteIdentifier(value.Column) + QLatin1String(" = ?");
    // The values are bound in the order of their placeholders, so both lists must grow together.
    // The column pointer is used unchecked: each name in the values has to exist in the table
    // definition.
    bound << FitValue(*table.Column(value.Column), value.Value);
  }
  QSqlQuery query = ExecSQL(
      connection,
      Format("UPDATE %s SET %s", {QuoteIdentifier(tableName), assignments.join(QLatin1String(", "))}), bound);
  // SQLite and PostgreSQL count the rows matched, not those whose content changed. Saving the same
  // values again therefore gives 1 and adds no second row; 0 means the table is empty.
  if (query.numRowsAffected() == 0)
    InsertRow(table, values, connection);
}

} // namespace

const TSQLValues &DefaultRowValues(const QString &table) {
  // The table name must match exactly, case included, unlike the column names in WithColumn. A
  // table without an entry raises, which also hits the constructors that ask for their defaults
  // here.
  for (const TDefaultRow &row : DefaultRows())
    if (row.Table == table)
      return row.Values;
  throw EQXDatabaseError(Format("Die Tabelle %s hat keine Vorgabezeile.", {table}));
}

Currency CurrencyFromFloat(double value) {
  // Rounds to the nearest raw unit, because a plain cast would cut off: a product of
  // 28.999999999999996 has to become 29, not 28.
  const double scaled = std::round(value * double(Currency::Scale));
  // 2^63 is the first double beyond the range of int64_t.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775808.0)
    throw ERangeError();
  // The cast is only defined inside the integer's range, hence the test before it, which also
  // stops NaN and infinity. Exactly -2^63 is refused too, although it would fit.
  return Currency::FromRaw(int64_t(scaled));
}

double CurrencyToFloat(Currency value) {
  // A double holds whole numbers exactly up to 2^53; raw values beyond that can lose their last
  // units on the way to the database and back.
  return double(value.Raw()) / double(Currency::Scale);
}

TSQLValues RecordValues(const QSqlRecord &record) {
  TSQLValues values;
  // A null field stays in the list as a null value. On assigning it becomes an empty text or 0 and
  // replaces the default, whereas a missing column would leave the default standing.
  for (int i = 0; i < record.count(); ++i)
    values.push_back({record.fieldName(i), record.value(i)});
  return values;
}

void AssignOperatorData(TOperatorData &data, const TSQLValues &row) {
  for (const TTextColumn &column : OperatorTextColumns)
    WithColumn(row, QString::fromLatin1(column.Column),
               [&](const QVariant &value) { (data.*column.Set)(value.toString()); });
  WithColumn(row, QStringLiteral("VAT"), [&](const QVariant &value) { data.SetVAT(value.toFloat()); });
  WithColumn(row, QStringLiteral("OperatorNo"), [&](const QVariant &value) {
    // A bare cast would wrap: 65536 would turn into 0, which means no operator number, and -1 into
    // 65535. Clamping gives 65535 and 0 instead.
    data.SetOperatorNo(quint16(std::clamp(value.toInt(), 0, 65535)));
  });
}

TSQLValues OperatorDataValues(const TOperatorData &data) {
  TSQLValues values;
  for (const TTextColumn &column : OperatorTextColumns)
    values.push_back({QString::fromLatin1(column.Column), (data.*column.Get)()});
  values.push_back({QStringLiteral("VAT"), RateToFloat(data.VAT())});
  values.push_back({QStringLiteral("OperatorNo"), int(data.GetOperatorNo())});
  return values;
}

void AssignSettings(TGlobalSettings &settings, const TSQLValues &row) {
  WithColumn(row, QStringLiteral("CardUnit"),
             [&](const QVariant &value) { settings.SetCardUnit(value.toString()); });
  WithColumn(row, QStringLiteral("CardValueDescription"),
             [&](const QVariant &value) { settings.SetCardValueDescription(value.toString()); });
  WithColumn(row, QStringLiteral("CardDecimals"),
             [&](const QVariant &value) { settings.SetCardDecimals(value.toInt()); });
  for (int i = 0; i < StoredAmounts; ++i)
    WithColumn(row, AmountColumn(i), [&](const QVariant &value) {
      // An amount outside the range of Currency raises here. The columns handled before it are
      // then already assigned, and those after it keep their former values.
      settings.PredefinedCardValues().SetValue(i, CurrencyFromFloat(value.toDouble()));
    });
  WithColumn(row, QStringLiteral("Security"),
             [&](const QVariant &value) { settings.SetSecurityMode(SecurityModeFromCode(value.toInt())); });
  WithColumn(row, QStringLiteral("AutoLogoff"),
             [&](const QVariant &value) { settings.SetAutoLogoffTime(value.toInt()); });
  WithColumn(row, QStringLiteral("ReceiptCount"),
             [&](const QVariant &value) { settings.ReportSettings().ReceiptCount = value.toInt(); });
  WithColumn(row, QStringLiteral("PrintHeader"),
             [&](const QVariant &value) { settings.ReportSettings().PrintHeader = value.toBool(); });
}

// The names must be those AssignSettings reads, since a misspelt column would be skipped silently
// on loading. The card user is left out because the table has no column for it.
TSQLValues SettingsValues(const TGlobalSettings &settings) {
  TSQLValues values = {{QStringLiteral("CardUnit"), settings.CardUnit()},
                       {QStringLiteral("CardValueDescription"), settings.CardValueDescription()},
                       {QStringLiteral("CardDecimals"), settings.CardDecimals()}};
  for (int i = 0; i < StoredAmounts; ++i)
    values.push_back({AmountColumn(i), CurrencyToFloat(settings.PredefinedCardValues().GetValue(i))});
  values.push_back({QStringLiteral("Security"), SecurityModeCode(settings.SecurityMode())});
  values.push_back({QStringLiteral("AutoLogoff"), settings.AutoLogoffTime()});
  values.push_back({QStringLiteral("ReceiptCount"), settings.ReportSettings().ReceiptCount});
  values.push_back({QStringLiteral("PrintHeader"), settings.ReportSettings().PrintHeader});
  return values;
}

bool LoadSettings(TGlobalSettings &settings, const QSqlDatabase &connection) {
  bool complete = true;
  // Each table gets its own try block, so a failure in one is reported and the other is still
  // loaded. The result is false if either failed, and the object then holds a mixture of loaded
  // and former values.
  const auto load = [&](const QString &table, const auto &assign) {
    try {
      assign(FirstRow(table, connection));
    } catch (const Exception &e) {
      ReportDatabaseError(e);
      complete = false;
    }
  };
  load(TableOperatorData, [&](const TSQLValues &row) { AssignOperatorData(settings.Operator(), row); });
  load(TableSettings, [&](const TSQLValues &row) { AssignSettings(settings, row); });
  return complete;
}

bool SaveSettings(const TGlobalSettings &settings, const QSqlDatabase &connection) {
  try {
    // Both rows belong to one transaction, so company record and settings change together. Commit
    // is reached only after both writes; an exception from either skips it.
    TDBTransaction transaction(connection);
    WriteOnlyRow(TableOperatorData, OperatorDataValues(settings.Operator()), connection);
    WriteOnlyRow(TableSettings, SettingsValues(settings), connection);
    transaction.Commit();
    return true;
  } catch (const EQXDatabaseError &e) {
    // Only database errors are turned into a message and false here; other exceptions go on to the
    // caller, unlike in LoadSettings, which catches the more general Exception.
    ReportDatabaseError(e);
    return false;
  }
}
