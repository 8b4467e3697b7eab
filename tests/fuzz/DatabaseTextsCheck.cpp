// Connection strings: any text parses, and values written into a connection
// string parse back as written. Database passwords: any stored bytes decipher
// without failing, and a password enciphers and deciphers back unchanged. The
// database-held settings rows: any values of their columns are taken, and
// what was taken writes a row that is taken back to the same row.
#include "FuzzChecks.h"

#include "app/database/DataBaseTables.h"
#include "app/database/SettingsRows.h"
#include "library/database/QXDBConnection.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBSettings.h"

#include <QSqlDatabase>

namespace {

QString Text(const QByteArray &bytes) {
  return QString::fromUtf8(bytes);
}

QString CheckConnectionString(const QList<QByteArray> &parts) {
  const QString text = Text(parts.value(0));
  const QString driver = ParseConnectionString(text).value(QStringLiteral("driver"));
  if (QSqlDatabase::isDriverAvailable(driver)) {
    const QString name = QStringLiteral("fuzz");
    try {
      ConnectionFromString(text, name);
    } catch (const EQXDatabaseError &) {
    }
    QSqlDatabase::removeDatabase(name);
  }

  const int kind = parts.value(1).isEmpty() ? 0 : quint8(parts.value(1)[0]) % 3;
  const QString source = Text(parts.value(2)), user = Text(parts.value(3)), password = Text(parts.value(4)),
                catalog = Text(parts.value(5)), application = Text(parts.value(6));
  const QMap<QString, QString> pairs =
      ParseConnectionString(BuildConnectionString(kind, source, user, password, catalog, application));
  const auto expect = [&](const char *key, const QString &value) {
    const QString read = pairs.value(QString::fromLatin1(key));
    return read == value ? QString()
                         : QStringLiteral("\"%1\" written as \"%2\" reads as \"%3\"")
                               .arg(QString::fromLatin1(key), value, read);
  };
  QString fault = expect("data source", source);
  if (fault.isEmpty() && kind != ckFile)
    fault = expect("initial catalog", catalog);
  if (fault.isEmpty() && kind != ckFile)
    fault = expect("application name", application);
  if (fault.isEmpty() && pairs.contains(QStringLiteral("user id")))
    fault = expect("user id", user);
  if (fault.isEmpty() && pairs.contains(QStringLiteral("password")))
    fault = expect("password", password);
  return fault;
}

QString CheckPassword(const QList<QByteArray> &parts) {
  DecipherDBPassword(parts.value(0));
  const QString password = Text(parts.value(1));
  if (DecipherDBPassword(EncipherDBPassword(password)) != password)
    return QStringLiteral("the password \"%1\" does not decipher to itself").arg(password);
  return QString();
}

// A value of a column as a database may answer it: a text, a number, bytes or NULL.
QVariant ColumnValue(const QByteArray &part) {
  if (part.isEmpty())
    return QVariant();
  const QByteArray rest = part.mid(1);
  switch (quint8(part[0]) % 5) {
  case 0:
    return Text(rest);
  case 1:
    return Text(rest).toDouble();
  case 2: {
    double value = 0;
    memcpy(&value, rest.leftJustified(sizeof value, '\0').constData(), sizeof value);
    return value;
  }
  case 3:
    return Text(rest).toLongLong();
  default:
    return rest;
  }
}

// Each pair of parts: a column (by its position in the default rows) and its value.
TSQLValues Row(const QList<QByteArray> &parts) {
  TSQLValues columns = DefaultRowValues(TableSettings);
  const TSQLValues &operatorColumns = DefaultRowValues(TableOperatorData);
  columns.insert(columns.end(), operatorColumns.begin(), operatorColumns.end());
  TSQLValues row;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QByteArray &column = parts[i];
    if (!column.isEmpty())
      row.push_back({columns[size_t(quint8(column[0])) % columns.size()].Column, ColumnValue(parts[i + 1])});
  }
  return row;
}

QStringList Texts(const TSQLValues &values) {
  QStringList texts;
  for (const TSQLValue &value : values)
    texts << value.Column + QLatin1Char('=') + value.Value.toString();
  return texts;
}

QString CheckSettingsRow(const QList<QByteArray> &parts) {
  const TSQLValues row = Row(parts);
  TGlobalSettings settings;
  try {
    AssignSettings(settings, row);
  } catch (const ERangeError &) {
    return QString(); // an amount Currency cannot hold: the row is reported
  }
  AssignOperatorData(settings.Operator(), row);
  const TSQLValues values = SettingsValues(settings),
                   operatorValues = OperatorDataValues(settings.Operator());
  TGlobalSettings copy;
  AssignSettings(copy, values);
  AssignOperatorData(copy.Operator(), operatorValues);
  if (Texts(SettingsValues(copy)) != Texts(values) ||
      Texts(OperatorDataValues(copy.Operator())) != Texts(operatorValues))
    return QStringLiteral("the written settings row is taken back to another row: ") +
           Texts(values).join(QLatin1Char(';'));
  return QString();
}

} // namespace

// The first byte chooses: connection strings, passwords or a settings row.
QString CheckDatabaseTexts(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    if (bytes.isEmpty())
      return QString();
    const QList<QByteArray> parts = qxfuzz::Parts(bytes.mid(1));
    switch (quint8(bytes[0]) % 3) {
    case 0:
      return CheckConnectionString(parts);
    case 1:
      return CheckPassword(parts);
    default:
      return CheckSettingsRow(parts);
    }
  });
}
