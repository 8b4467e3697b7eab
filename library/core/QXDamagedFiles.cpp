#include "library/core/QXDamagedFiles.h"

#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"

#include <QMutex>
#include <QSet>

QX_RESOURCESTRING(SDamagedFile, "QXDamagedFiles",
                  "Die Einstellungsdatei \"%0:s\" ist beschädigt; was nicht gelesen werden konnte, wird "
                  "übergangen. Die beschädigte Datei ist als \"%1:s\" aufbewahrt.");
QX_RESOURCESTRING(SDamagedFileNoCopy, "QXDamagedFiles",
                  "Die Einstellungsdatei \"%0:s\" ist beschädigt; was nicht gelesen werden konnte, wird "
                  "übergangen. Eine Kopie der beschädigten Datei konnte nicht angelegt werden.");

void ReportDamagedFile(const QString &fileName, const QString &copyName) {
  static QMutex mutex;
  static QSet<QString> told;
  {
    const QMutexLocker locker(&mutex);
    const QString damage = fileName + QLatin1Char('\n') + copyName;
    if (told.contains(damage))
      return;
    told.insert(damage);
  }
  const QString text =
      Format((copyName.isEmpty() ? SDamagedFileNoCopy : SDamagedFile).Load(), {fileName, copyName});
  DefaultLogger()->SendError(text);
  if (const auto dialogs = DialogService())
    dialogs->MessageBox(text, QString(), mtWarning, {mbOK}, mbOK);
  else
    qWarning().noquote() << text;
}
