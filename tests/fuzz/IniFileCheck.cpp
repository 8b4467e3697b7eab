// An ini file of any bytes reads without failing, and a write changes only the
// value it writes: every other value reads as before, the written one as written.
#include "FuzzChecks.h"
#include "FuzzFolder.h"

#include "library/settings/QXIniFile.h"

#include <QMap>

namespace {

using TValues = QMap<QPair<QString, QString>, QString>; // (section, ident) in lower case -> value

TValues ReadAll(const TQXIniFile &ini, QString &fault) {
  TValues values;
  for (const QString &section : ini.ReadSections()) {
    if (!ini.SectionExists(section))
      fault = QStringLiteral("a listed section does not exist: ") + section;
    const QStringList idents = ini.ReadSection(section);
    if (ini.ReadSectionValues(section).size() != idents.size())
      fault = QStringLiteral("section values and names differ in number: ") + section;
    for (const QString &ident : idents) {
      const auto key = qMakePair(section.toLower(), ident.toLower());
      if (!values.contains(key)) // the first section and value of a name win
        values.insert(key, ini.ReadString(section, ident, QStringLiteral("<none>")));
    }
  }
  return values;
}

QString CheckWrite(TQXIniFile &ini, const QString &section, const QString &ident) {
  const QString value = QStringLiteral("Wert 1");
  QString fault;
  TValues expected = ReadAll(ini, fault);
  if (!fault.isEmpty())
    return fault;
  try {
    ini.WriteString(section, ident, value);
  } catch (const EQXIniFileError &) {
    return QString(); // a name that cannot be written back
  }
  expected.insert(qMakePair(section.toLower(), ident.toLower()), value);
  const TValues after = ReadAll(ini, fault);
  if (!fault.isEmpty())
    return fault;
  for (auto it = expected.cbegin(); it != expected.cend(); ++it)
    if (after.value(it.key(), QStringLiteral("<none>")) != it.value())
      return QStringLiteral("writing [%1] %2 changed [%3] %4 from \"%5\" to \"%6\"")
          .arg(section, ident, it.key().first, it.key().second, it.value(),
               after.value(it.key(), QStringLiteral("<none>")));
  return QString();
}

} // namespace

QString CheckIniFile(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    const QString path = qxfuzz::FileWith(QStringLiteral("fuzz.ini"), bytes);
    TQXIniFile ini(path);
    const QStringList sections = ini.ReadSections();
    const QString section = sections.isEmpty() ? QStringLiteral("Neu") : sections.front();
    const QStringList idents = ini.ReadSection(section);
    QString fault = CheckWrite(ini, section, idents.isEmpty() ? QStringLiteral("Name") : idents.back());
    if (fault.isEmpty())
      fault = CheckWrite(ini, QStringLiteral("Neu"), QStringLiteral("Anderer"));
    return fault;
  });
}
