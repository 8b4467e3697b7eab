/*
 * Runs the peer program as a child and exchanges lines with it over its standard streams. Closing
 * its input asks it to end, so no WriteLine may follow CloseInput or Finish; the destructor kills
 * it only if that request has no effect in time.
 */
#include "tests/support/DBPeer.h"

#include <QElapsedTimer>

namespace qxtest {

TDBPeer::TDBPeer(const QString &command, const QString &connectionString, const QString &argument) {
  m_process.setProgram(QStringLiteral(QX_DBPEER));
  m_process.setArguments({command, connectionString, argument});
  m_process.start();
  m_process.waitForStarted();
}

TDBPeer::~TDBPeer() {
  if (m_process.state() == QProcess::NotRunning)
    return;
  CloseInput();
  if (!m_process.waitForFinished(10000))
    Kill();
}

QString TDBPeer::ReadLine(int timeOutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!m_process.canReadLine()) {
    // The limit covers the whole call: of 30000 ms, a partial line after 10000 leaves at most
    // 20000 for the next wait.
    const qint64 left = timeOutMs - timer.elapsed();
    if (left <= 0 || !m_process.waitForReadyRead(int(left)))
      return QString();
  }
  return QString::fromUtf8(m_process.readLine()).trimmed();
}

void TDBPeer::WriteLine(const QString &line) {
  m_process.write((line + QLatin1Char('\n')).toUtf8());
  m_process.waitForBytesWritten();
}

void TDBPeer::CloseInput() {
  m_process.closeWriteChannel();
}

bool TDBPeer::Finish(int timeOutMs) {
  CloseInput();
  return m_process.waitForFinished(timeOutMs) && m_process.exitStatus() == QProcess::NormalExit &&
         m_process.exitCode() == 0;
}

void TDBPeer::Kill() {
  m_process.kill();
  m_process.waitForFinished();
}

QString TDBPeer::Errors() {
  return QString::fromUtf8(m_process.readAllStandardError());
}

} // namespace qxtest
