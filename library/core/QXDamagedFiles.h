#pragma once

// Settings files found damaged (their damaged content kept in a copy beside
// them, qxfile::KeepDamagedCopy): the operator learns once which file it was.
// The library's services keep what was told (QXLibraryServices.h).
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <utility>

class TQXDamagedFiles {
public:
  // See ReportDamagedFile.
  void Report(const QString &fileName, const QString &copyName);
  // See TellDamagedFiles.
  void TellWaiting();

private:
  QMutex m_Mutex;
  QSet<QString> m_Told;
  // The damage found while no dialog service was there, as file and copy: its
  // message is made when it is shown, in the language chosen by then.
  QList<std::pair<QString, QString>> m_Waiting;
};

// Tells the operator that the file was damaged and where its copy lies
// (`copyName` empty: none could be made): through the dialog service; the log
// has it as well. Once per file and copy in a process: a damage read again is
// not told again. Found before the program has a dialog service (the settings
// are read before its windows exist) the message goes to standard error at
// once and waits for TellDamagedFiles.
void ReportDamagedFile(const QString &fileName, const QString &copyName);

// Shows the messages of damaged files that came before the dialog service,
// once each; the program calls it when its window is up.
void TellDamagedFiles();
