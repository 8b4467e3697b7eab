#pragma once

// Another process on a test database (tests/support/dbpeer): a second
// workstation that holds a lock, starts at the same time, or is killed while
// it writes rows.
#include <QProcess>
#include <QStringList>

namespace qxtest {

class TDBPeer {
public:
  // Starts qx_dbpeer with the command, the connection string and its argument.
  TDBPeer(const QString &command, const QString &connectionString, const QString &argument);
  // Closes its input and waits for it to end; kills it when it does not.
  ~TDBPeer();
  TDBPeer(const TDBPeer &) = delete;
  TDBPeer &operator=(const TDBPeer &) = delete;

  // The next line it prints; empty when none comes within the time or it ended.
  QString ReadLine(int timeOutMs = 30000);
  void WriteLine(const QString &line);
  // Ends its input, which ends the lock command.
  void CloseInput();
  // Waits until it ends; true when it ended with exit code 0.
  bool Finish(int timeOutMs = 30000);
  // Ends it at once, as a crash or a power cut would (SIGKILL).
  void Kill();
  // What it wrote on standard error.
  QString Errors();

private:
  QProcess m_process;
};

} // namespace qxtest
