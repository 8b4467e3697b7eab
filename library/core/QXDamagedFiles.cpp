/*
 * Turns damage reports into operator messages, shown at once or held until a dialog service
 * exists. The told set and the waiting list share one mutex, which is held only while they are
 * changed and never while a message is shown. The free functions reach the shared object through
 * the service lookup.
 */
#include "library/core/QXDamagedFiles.h"

#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXLogging.h"
#include "library/core/QXResourceString.h"
#include "library/core/QXService.h"

QX_RESOURCESTRING(SDamagedFile, "QXDamagedFiles",
                  "Die Einstellungsdatei \"%0:s\" ist beschädigt; was nicht gelesen werden konnte, wird "
                  "übergangen. Die beschädigte Datei ist als \"%1:s\" aufbewahrt.");
QX_RESOURCESTRING(SDamagedFileNoCopy, "QXDamagedFiles",
                  "Die Einstellungsdatei \"%0:s\" ist beschädigt; was nicht gelesen werden konnte, wird "
                  "übergangen. Eine Kopie der beschädigten Datei konnte nicht angelegt werden.");

namespace {

QString DamageText(const QString &fileName, const QString &copyName) {
  return Format((copyName.isEmpty() ? SDamagedFileNoCopy : SDamagedFile).Load(), {fileName, copyName});
}

void ShowWarning(const std::shared_ptr<IQXDialogService> &dialogs, const QString &text) {
  dialogs->MessageBox(text, QString(), mtWarning, {mbOK}, mbOK);
}

} // namespace

void TQXDamagedFiles::Report(const QString &fileName, const QString &copyName) {
  const QString text = DamageText(fileName, copyName);
  const auto dialogs = DialogService();
  {
    const QMutexLocker locker(&m_Mutex);
    // The line break keeps file and copy apart in the key; the same file with another copy name
    // counts as new damage.
    const QString damage = fileName + QLatin1Char('\n') + copyName;
    if (m_Told.contains(damage))
      return;
    m_Told.insert(damage);
    if (!dialogs)
      m_Waiting.append({fileName, copyName});
  }
  // Logging and the dialog come after the lock is released: QMutex is not recursive, so a report
  // arriving on this thread while the message box is open would otherwise deadlock.
  DefaultLogger()->SendError(text);
  if (dialogs)
    ShowWarning(dialogs, text);
  else
    qWarning().noquote() << text;
}

void TQXDamagedFiles::TellWaiting() {
  const auto dialogs = DialogService();
  // Leaves the list untouched, so a later call can still show it.
  if (!dialogs)
    return;
  QList<std::pair<QString, QString>> waiting;
  {
    const QMutexLocker locker(&m_Mutex);
    // Taking the whole list in one step means no entry is shown twice, and reports added meanwhile
    // go into the emptied list.
    waiting.swap(m_Waiting);
  }
  for (const auto &[fileName, copyName] : waiting)
    ShowWarning(dialogs, DamageText(fileName, copyName));
}

void ReportDamagedFile(const QString &fileName, const QString &copyName) {
  // Without the service object nothing is remembered, so repeated damage is written to the warning
  // output each time.
  if (TQXDamagedFiles *files = QXService<TQXDamagedFiles>())
    files->Report(fileName, copyName);
  else
    qWarning().noquote() << DamageText(fileName, copyName);
}

void TellDamagedFiles() {
  if (TQXDamagedFiles *files = QXService<TQXDamagedFiles>())
    files->TellWaiting();
}
