/*
 * Drives the terminal program through its standard streams: a command goes out as one line, and
 * the next line that comes back is taken as its answer. Start has to come first, because it uses
 * up the first line of output, the device path.
 */
#include "USLBTestSupport.h"

namespace qxtest {

namespace {

// A limit for a stuck program, not a measurement.
constexpr int ProgramWaitMs = 20000;

} // namespace

TUSLBTerminalProcess::~TUSLBTerminalProcess() {
  if (m_Process.state() == QProcess::NotRunning)
    return;
  m_Process.write("quit\n");
  m_Process.closeWriteChannel();
  if (!m_Process.waitForFinished(ProgramWaitMs))
    m_Process.kill();
}

bool TUSLBTerminalProcess::Start(const QStringList &arguments) {
  m_Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_Process.start(QStringLiteral(USLBTERMINAL_PROGRAM), arguments);
  if (!m_Process.waitForStarted(ProgramWaitMs))
    return false;
  m_Device = ReadLine();
  return m_Device.startsWith(QLatin1Char('/'));
}

// Output can arrive in pieces, so it waits for a whole line; an empty result means none came.
QString TUSLBTerminalProcess::ReadLine() {
  while (!m_Process.canReadLine())
    if (!m_Process.waitForReadyRead(ProgramWaitMs))
      return {};
  return QString::fromLocal8Bit(m_Process.readLine()).trimmed();
}

QString TUSLBTerminalProcess::Command(const QString &line) {
  m_Process.write((line + QLatin1Char('\n')).toLocal8Bit());
  m_Process.waitForBytesWritten(ProgramWaitMs);
  return ReadLine();
}

} // namespace qxtest
