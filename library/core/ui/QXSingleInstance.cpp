#include "library/core/ui/QXSingleInstance.h"

#include "library/core/QXLogging.h"
#include "library/core/QXTiming.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {

constexpr int HandOverTries = 5;
constexpr uint64_t HandOverPauseMs = 200;
constexpr int ConnectTimeoutMs = 1000;
constexpr int AnswerTimeoutMs = 3000;
const QByteArray ActivateRequest = "activate\n";
const QByteArray ActivatedAnswer = "ok\n";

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
  for (int attempt = 0; attempt < HandOverTries; ++attempt) {
    if (attempt > 0)
      Clock().Sleep(HandOverPauseMs);
    if (m_Lock->tryLock(0)) {
      if (!Listen())
        GeneralLogger()->SendError(QStringLiteral("Single instance: cannot listen on ") + m_ServerName);
      return TResult::Acquired;
    }
    if (AskHolderToActivate())
      return TResult::HandedOver;
  }
  return TResult::HandOverFailed;
}

void TQXSingleInstance::Release() {
  m_Server.reset();
  if (m_Lock->isLocked())
    m_Lock->unlock();
}

bool TQXSingleInstance::Listen() {
  // Holding the lock, a socket file left over from a crashed holder is ours to remove.
  QLocalServer::removeServer(m_ServerName);
  m_Server = std::make_unique<QLocalServer>();
  m_Server->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(m_Server.get(), &QLocalServer::newConnection, m_Server.get(), [this] {
    while (QLocalSocket *client = m_Server->nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
        if (!client->canReadLine())
          return;
        if (client->readLine() == ActivateRequest && m_OnActivate)
          m_OnActivate();
        client->write(ActivatedAnswer);
        client->flush();
        client->disconnectFromServer();
      });
    }
  });
  return m_Server->listen(m_ServerName);
}

bool TQXSingleInstance::AskHolderToActivate() const {
  QLocalSocket socket;
  socket.connectToServer(m_ServerName);
  if (!socket.waitForConnected(ConnectTimeoutMs))
    return false;
  socket.write(ActivateRequest);
  if (!socket.waitForBytesWritten(ConnectTimeoutMs))
    return false;
  while (!socket.canReadLine())
    if (!socket.waitForReadyRead(AnswerTimeoutMs))
      return false;
  return socket.readLine() == ActivatedAnswer;
}
