/*
 * Lets one process hold a lock file and answer on a local socket beside it. Acquire tries the lock
 * and, if it is taken, sends "activate" to the holder and waits for "ok"; the handlers set up in
 * Listen run the stored callback and answer. The lock alone decides who the holder is, so it is
 * taken before the socket opens and given up after it closes.
 */
#include "library/core/ui/QXSingleInstance.h"

#include "library/core/QXLocalSocket.h"
#include "library/core/QXLogging.h"
#include "library/core/QXTiming.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <unistd.h>

namespace {

constexpr int HandOverTries = 5;
constexpr uint64_t HandOverPauseMs = 200;
constexpr int ConnectTimeoutMs = 1000;
constexpr int AnswerTimeoutMs = 3000;
const QByteArray ActivateRequest = "activate\n";
const QByteArray ActivatedAnswer = "ok\n";

// Keeps ASCII letters, digits, '.', '-' and '_'; "Büro 1" becomes "B_ro_1". Different names can
// therefore end in the same file name.
QString SafeFileName(const QString &name) {
  QString safe = name.isEmpty() ? QStringLiteral("program") : name;
  for (QChar &c : safe)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_')
      c = u'_';
  return safe;
}

} // namespace

QString TQXSingleInstance::RuntimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return runtime;
  return QDir::tempPath();
}

TQXSingleInstance::TQXSingleInstance(const QString &Name) {
  QString base = SafeFileName(Name);
  const QString folder = RuntimeFolder();
  if (folder != qEnvironmentVariable("XDG_RUNTIME_DIR"))
    base += QStringLiteral("-%1").arg(getuid()); // the shared temporary folder
  m_LockFileName = folder + QLatin1Char('/') + base + QStringLiteral(".lock");
  m_ServerName = folder + QLatin1Char('/') + base + QStringLiteral(".socket");
  m_Lock = std::make_unique<QLockFile>(m_LockFileName);
  // Only a lock whose process has died is stale, however old it is.
  m_Lock->setStaleLockTime(0);
}

TQXSingleInstance::~TQXSingleInstance() {
  Release();
}

bool TQXSingleInstance::Held() const {
  return m_Lock->isLocked();
}

TQXSingleInstance::TResult TQXSingleInstance::Acquire(std::function<void()> OnActivate) {
  m_OnActivate = std::move(OnActivate);
  // Trying both again covers a holder that does not listen yet, and one that is just quitting,
  // whose lock the next round gets. If both timeouts run out each time, this takes about 21
  // seconds.
  for (int attempt = 0; attempt < HandOverTries; ++attempt) {
    if (attempt > 0)
      Clock().Sleep(HandOverPauseMs);
    if (m_Lock->tryLock(0)) {
      Listen();
      return TResult::Acquired;
    }
    if (AskHolderToActivate())
      return TResult::HandedOver;
  }
  return TResult::HandOverFailed;
}

void TQXSingleInstance::Release() {
  // The server goes first: once the lock is free, another process may listen under the same name.
  m_Server.reset();
  if (m_Lock->isLocked())
    m_Lock->unlock();
}

void TQXSingleInstance::Listen() {
  // Holding the lock, a socket file left over from a crashed holder is ours to remove.
  m_Server = std::make_unique<TQXLocalServer>();
  TQXLocalServer *server = m_Server.get();
  server->OnNewConnection = [this, server](std::unique_ptr<TQXLocalConnection> connection) {
    // The server becomes the owner, so resetting it also deletes open connections.
    TQXLocalConnection *client = connection.release();
    client->setParent(server);
    client->OnDisconnected = [client] { client->deleteLater(); };
    client->OnReadyRead = [this, client] {
      if (!client->CanReadLine())
        return;
      // The callback runs before the answer; one that takes longer than AnswerTimeoutMs makes the
      // asking instance give up on this try.
      if (client->ReadLine() == ActivateRequest && m_OnActivate)
        m_OnActivate();
      client->Write(ActivatedAnswer);
      client->Close();
    };
  };
  // A failure is only logged: the lock stays held and Acquire still reports Acquired, but later
  // instances cannot reach this one.
  if (!server->Listen(m_ServerName))
    GeneralLogger()->SendError(QStringLiteral("Single instance: ") + server->ErrorString());
}

bool TQXSingleInstance::AskHolderToActivate() const {
  const std::unique_ptr<TQXLocalConnection> holder =
      TQXLocalConnection::Connect(m_ServerName, ConnectTimeoutMs);
  if (!holder)
    return false;
  holder->Write(ActivateRequest);
  return holder->WaitForLine(AnswerTimeoutMs) && holder->ReadLine() == ActivatedAnswer;
}
