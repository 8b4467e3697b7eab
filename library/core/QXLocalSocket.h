#pragma once

// Local sockets (AF_UNIX stream) on the event loop: a server that hands out
// connections, and a connection that reads lines and writes without blocking.
// Every socket is non-blocking and closed on exec; writing to a peer that has
// gone raises no SIGPIPE, it ends the connection. A path without a leading '/'
// lies in the temporary folder, as for QLocalSocket, whose peers talk to these.
//
// Callbacks run from the event loop, never from inside Write. A connection
// deletes itself from inside its callbacks only with deleteLater().
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

class TQXLocalConnection : public QObject {
public:
  // Takes over a connected socket.
  explicit TQXLocalConnection(int Socket, QObject *Parent = nullptr);
  ~TQXLocalConnection() override;
  TQXLocalConnection(const TQXLocalConnection &) = delete;
  TQXLocalConnection &operator=(const TQXLocalConnection &) = delete;

  // Connects to the server listening at Path; a server whose queue of new
  // connections is full is tried again until TimeoutMs have passed. Nullptr
  // when nobody listens there, with the reason in Error.
  static std::unique_ptr<TQXLocalConnection> Connect(const QString &Path, int TimeoutMs,
                                                     QString *Error = nullptr);

  bool Connected() const { return m_Socket >= 0; }
  bool CanReadLine() const;
  // The next whole line with its '\n'; empty while none has come.
  QByteArray ReadLine();
  // Sends what the socket takes now and the rest whenever it is writable.
  void Write(const QByteArray &Data);
  // Reads no more and closes once everything written is sent.
  void Close();
  // Blocks, sending what is written, until a whole line has come (true) or
  // TimeoutMs have passed or the peer closed (false).
  bool WaitForLine(int TimeoutMs);

  // New data has come; run again for data that comes while it runs.
  std::function<void()> OnReadyRead;
  // The connection has ended: closed by the peer, after Close, or failed.
  std::function<void()> OnDisconnected;

private:
  // Reads what has come; false once the peer sends no more.
  bool ReadAvailable();
  void Readable();
  void NotifyReadyRead();
  void InputEnded();
  void Flush();
  void Shutdown();

  int m_Socket = -1;
  QSocketNotifier *m_ReadNotifier = nullptr;
  QSocketNotifier *m_WriteNotifier = nullptr;
  QByteArray m_Input;
  qsizetype m_InputStart = 0; // bytes of m_Input already read as lines
  QByteArray m_Output;
  qsizetype m_OutputSent = 0; // bytes of m_Output already sent
  bool m_InputEnded = false;  // the peer sends no more, or Close was called
  bool m_InReadyRead = false;
  bool m_MoreWhileReading = false;
};

class TQXLocalServer : public QObject {
public:
  explicit TQXLocalServer(QObject *Parent = nullptr);
  // Stops listening and removes the socket file while it is still its own.
  ~TQXLocalServer() override;
  TQXLocalServer(const TQXLocalServer &) = delete;
  TQXLocalServer &operator=(const TQXLocalServer &) = delete;

  // Listens at Path. A socket file left there is removed first; any other
  // file stays and the listen fails. The new socket file is for the user only.
  bool Listen(const QString &Path);
  const QString &ErrorString() const { return m_Error; }

  // Each new connection, owned by the receiver from then on.
  std::function<void(std::unique_ptr<TQXLocalConnection> Connection)> OnNewConnection;

private:
  void AcceptAll();
  void Stop();

  int m_Socket = -1;
  QSocketNotifier *m_Notifier = nullptr;
  QByteArray m_FileName;
  unsigned long long m_FileDevice = 0, m_FileInode = 0;
  QString m_Error;
};
