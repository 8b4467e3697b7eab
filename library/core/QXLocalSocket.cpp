/*
 * Runs AF_UNIX stream sockets without blocking, driven by socket notifiers. A connection buffers
 * both ways: received bytes collect in m_Input, from which ReadLine cuts lines, and written bytes
 * wait in m_Output until Flush has sent them. An end of input passes through InputEnded, which
 * lets unsent output go first, to Shutdown, which closes the socket and queues OnDisconnected. The
 * server binds its socket file, accepts from its notifier and hands each connection to
 * OnNewConnection.
 */
#include "library/core/QXLocalSocket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The pause between two tries at a full queue, cut to the time left: with 3 ms to the deadline it
// lasts 3 ms.
constexpr int ConnectRetryPauseMs = 10;
constexpr size_t ReadChunk = 64 * 1024;

// The address of the socket file at Path; false, with the reason in Error, when
// the path does not fit into an AF_UNIX address.
bool AddressOf(const QString &Path, sockaddr_un &Address, QByteArray &FileName, QString &Error) {
  // With the temporary folder /tmp, "app.sock" becomes "/tmp/app.sock".
  const QString full =
      Path.startsWith(QLatin1Char('/')) ? Path : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + Path;
  FileName = QFile::encodeName(full);
  // Zeroing supplies the terminating null, because the copy below takes the bytes of the name
  // alone.
  Address = {};
  Address.sun_family = AF_UNIX;
  // The system reads the path up to the first null, so such a name would silently address a
  // different, shorter path.
  if (FileName.contains('\0')) {
    Error = QStringLiteral("The socket path %1 holds a null character").arg(full);
    return false;
  }
  // The path and its terminating null must fit.
  if (FileName.size() >= qsizetype(sizeof Address.sun_path)) {
    Error = QStringLiteral("The socket path %1 is too long: %2 bytes, at most %3")
                .arg(full)
                .arg(FileName.size())
                .arg(sizeof Address.sun_path - 1);
    return false;
  }
  std::memcpy(Address.sun_path, FileName.constData(), size_t(FileName.size()));
  return true;
}

// Takes the reason from errno, so callers build this text before ::close, which may overwrite
// errno.
QString SystemError(const char *What, const QByteArray &FileName) {
  return QStringLiteral("%1 %2: %3")
      .arg(QLatin1String(What), QFile::decodeName(FileName), qt_error_string(errno));
}

int NewSocket() {
  return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

} // namespace

TQXLocalConnection::TQXLocalConnection(int Socket, QObject *Parent) : QObject(Parent), m_Socket(Socket) {
  m_ReadNotifier = new QSocketNotifier(qintptr(m_Socket), QSocketNotifier::Read, this);
  m_WriteNotifier = new QSocketNotifier(qintptr(m_Socket), QSocketNotifier::Write, this);
  // An idle socket is nearly always writable, so this notifier would fire without pause; Flush
  // enables it while output is stuck.
  m_WriteNotifier->setEnabled(false);
  connect(m_ReadNotifier, &QSocketNotifier::activated, this, [this] { Readable(); });
  connect(m_WriteNotifier, &QSocketNotifier::activated, this, [this] { Flush(); });
}

TQXLocalConnection::~TQXLocalConnection() {
  // After Shutdown the descriptor is already closed, and its number may belong to something else
  // by now.
  if (m_Socket < 0)
    return;
  m_ReadNotifier->setEnabled(false);
  m_WriteNotifier->setEnabled(false);
  ::close(m_Socket);
}

std::unique_ptr<TQXLocalConnection> TQXLocalConnection::Connect(const QString &Path, int TimeoutMs,
                                                                QString *Error) {
  const auto fail = [Error](const QString &reason) {
    if (Error)
      *Error = reason;
    return std::unique_ptr<TQXLocalConnection>();
  };
  sockaddr_un address;
  QByteArray fileName;
  QString error;
  if (!AddressOf(Path, address, fileName, error))
    return fail(error);
  const int socket = NewSocket();
  if (socket < 0)
    return fail(SystemError("Cannot make a socket for", fileName));
  const QDeadlineTimer deadline(TimeoutMs);
  while (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
    if (errno == EINTR)
      continue;
    // A full queue of new connections says EAGAIN; the socket stays unconnected.
    if (errno == EAGAIN && !deadline.hasExpired()) {
      ::poll(nullptr, 0, int(std::min<qint64>(ConnectRetryPauseMs, deadline.remainingTime())));
      continue;
    }
    error = SystemError("Cannot connect to", fileName);
    ::close(socket);
    return fail(error);
  }
  return std::make_unique<TQXLocalConnection>(socket);
}

bool TQXLocalConnection::CanReadLine() const {
  return m_Input.indexOf('\n', m_InputStart) >= 0;
}

QByteArray TQXLocalConnection::ReadLine() {
  const qsizetype end = m_Input.indexOf('\n', m_InputStart);
  if (end < 0)
    return QByteArray();
  // With "ab\ncd\n" the first call returns "ab\n" and sets m_InputStart to 3; the second returns
  // "cd\n", reaches the size 6 and clears the buffer.
  QByteArray line = m_Input.mid(m_InputStart, end + 1 - m_InputStart);
  m_InputStart = end + 1;
  if (m_InputStart == m_Input.size()) {
    m_Input.clear();
    m_InputStart = 0;
  } else if (m_InputStart > m_Input.size() / 2) {
    // Read bytes are cut off once they fill more than half the buffer, so that a long run of short
    // lines does not move the rest every time.
    m_Input.remove(0, m_InputStart);
    m_InputStart = 0;
  }
  return line;
}

void TQXLocalConnection::Write(const QByteArray &Data) {
  if (!Connected() || Data.isEmpty())
    return;
  // While older output waits, the write notifier will call Flush, so the new data is just queued
  // behind it and the order holds.
  const bool waiting = m_OutputSent < m_Output.size(); // for the socket to become writable
  m_Output += Data;
  if (!waiting)
    Flush();
}

void TQXLocalConnection::Close() {
  if (Connected())
    InputEnded();
}

// Polls the socket directly instead of running the event loop. OnReadyRead is not called for data
// read here, so further lines that came along are found with CanReadLine and ReadLine.
bool TQXLocalConnection::WaitForLine(int TimeoutMs) {
  const QDeadlineTimer deadline(TimeoutMs);
  while (!CanReadLine()) {
    // Checked after CanReadLine, so a line that arrived together with the end of the connection
    // still counts.
    if (!Connected() || m_InputEnded)
      return false;
    pollfd watched = {m_Socket, POLLIN, 0};
    // Asked for only while output waits; otherwise poll would return at once and the loop would
    // spin.
    if (m_OutputSent < m_Output.size())
      watched.events |= POLLOUT;
    // A negative TimeoutMs never expires: the remaining time is then -1, which makes poll wait
    // without limit.
    const int ready = ::poll(&watched, 1, int(std::min<qint64>(deadline.remainingTime(), INT_MAX)));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return false;
    if (watched.revents & POLLOUT)
      Flush();
    // Flush may have closed the socket, hence the new test. Hang-up and error also go through
    // recv, which fetches remaining data before it tells the end.
    if (Connected() && (watched.revents & (POLLIN | POLLHUP | POLLERR)) && !ReadAvailable())
      InputEnded();
  }
  return true;
}

// Drains the socket until recv would block (true), or meets the end or an error (false). Bytes
// read before the end stay in m_Input.
bool TQXLocalConnection::ReadAvailable() {
  char chunk[ReadChunk];
  for (;;) {
    const ssize_t count = ::recv(m_Socket, chunk, sizeof chunk, 0);
    if (count > 0)
      m_Input.append(chunk, qsizetype(count));
    else if (count < 0 && errno == EINTR)
      continue;
    else
      return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK); // else closed by the peer, or failed
  }
}

void TQXLocalConnection::Readable() {
  const qsizetype before = m_Input.size();
  const bool open = ReadAvailable();
  // What came with the end is read before the end is told.
  if (m_Input.size() > before)
    NotifyReadyRead();
  // The callback may have closed the connection itself.
  if (!open && Connected())
    InputEnded();
}

void TQXLocalConnection::NotifyReadyRead() {
  // A callback that runs the event loop reads what comes meanwhile in its own loop, or once more after it.
  if (m_InReadyRead) {
    m_MoreWhileReading = true;
    return;
  }
  m_InReadyRead = true;
  do {
    // Cleared before the callback, so another round follows just when a nested call set it
    // meanwhile. The members are used after the callback returns, so the object must outlive it.
    m_MoreWhileReading = false;
    if (OnReadyRead)
      OnReadyRead();
  } while (m_MoreWhileReading);
  m_InReadyRead = false;
}

void TQXLocalConnection::InputEnded() {
  m_InputEnded = true;
  // A socket at its end stays readable, so the notifier would fire again and again while output is
  // still being sent.
  m_ReadNotifier->setEnabled(false);
  if (m_OutputSent == m_Output.size())
    Shutdown();
}

void TQXLocalConnection::Flush() {
  while (Connected() && m_OutputSent < m_Output.size()) {
    const ssize_t count = ::send(m_Socket, m_Output.constData() + m_OutputSent,
                                 size_t(m_Output.size() - m_OutputSent), MSG_NOSIGNAL);
    if (count >= 0) {
      // A send may take a part: of 100000 bytes it may accept 65536, and the next round offers the
      // remaining 34464.
      m_OutputSent += count;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      m_WriteNotifier->setEnabled(true);
      return;
    } else if (errno != EINTR) {
      Shutdown(); // the peer has gone
      return;
    }
  }
  m_Output.clear();
  m_OutputSent = 0;
  m_WriteNotifier->setEnabled(false);
  // Completes the closing that InputEnded put off while output was waiting.
  if (m_InputEnded)
    Shutdown();
}

// Drops unsent output but keeps m_Input, so lines already received can still be read. Further
// calls do nothing, which limits OnDisconnected to one run.
void TQXLocalConnection::Shutdown() {
  if (!Connected())
    return;
  m_ReadNotifier->setEnabled(false);
  m_WriteNotifier->setEnabled(false);
  ::close(m_Socket);
  m_Socket = -1;
  m_Output.clear();
  m_OutputSent = 0;
  m_InputEnded = true;
  // Queued, because Shutdown can be reached from inside Write or WaitForLine; with this as
  // context, the call is dropped if the object is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (OnDisconnected)
          OnDisconnected();
      },
      Qt::QueuedConnection);
}

TQXLocalServer::TQXLocalServer(QObject *Parent) : QObject(Parent) {}

TQXLocalServer::~TQXLocalServer() {
  Stop();
}

bool TQXLocalServer::Listen(const QString &Path) {
  Stop();
  sockaddr_un address;
  if (!AddressOf(Path, address, m_FileName, m_Error))
    return false;
  // A socket file left by a server that has gone; bind refuses any file.
  struct stat found;
  // lstat looks at a symbolic link itself, so a link stays even if it leads to a socket, and bind
  // then fails.
  if (::lstat(m_FileName.constData(), &found) == 0 && S_ISSOCK(found.st_mode))
    ::unlink(m_FileName.constData());

  // The flag bound tells whether the file at the path was made here; before bind succeeds it may
  // be someone else's and must stay.
  const auto fail = [this](const char *what, bool bound) {
    m_Error = SystemError(what, m_FileName);
    if (m_Socket >= 0)
      ::close(m_Socket);
    m_Socket = -1;
    if (bound)
      ::unlink(m_FileName.constData());
    return false;
  };
  m_Socket = NewSocket();
  if (m_Socket < 0)
    return fail("Cannot make a socket for", false);
  if (::bind(m_Socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
    return fail("Cannot bind", false);
  // Nobody connects before listen(), so the file is for the user only before anyone can.
  struct stat made;
  if (::chmod(m_FileName.constData(), S_IRUSR | S_IWUSR) != 0 || ::lstat(m_FileName.constData(), &made) != 0)
    return fail("Cannot restrict access to", true);
  if (::listen(m_Socket, SOMAXCONN) != 0)
    return fail("Cannot listen on", true);
  // Device and inode identify this very file, so that Stop can tell it from a later one of the
  // same name.
  m_FileDevice = made.st_dev;
  m_FileInode = made.st_ino;
  m_Error.clear();
  m_Notifier = new QSocketNotifier(qintptr(m_Socket), QSocketNotifier::Read, this);
  connect(m_Notifier, &QSocketNotifier::activated, this, [this] { AcceptAll(); });
  return true;
}

void TQXLocalServer::AcceptAll() {
  while (m_Socket >= 0) {
    // Accepted sockets do not inherit the non-blocking mode from the listening one on Linux, so
    // the flags are given again.
    const int accepted = ::accept4(m_Socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted < 0) {
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      return; // none left, or none can be taken now
    }
    // Without a receiver the unique_ptr closes the connection at the end of the round.
    auto connection = std::make_unique<TQXLocalConnection>(accepted);
    if (OnNewConnection)
      OnNewConnection(std::move(connection));
  }
}

void TQXLocalServer::Stop() {
  if (m_Socket < 0)
    return;
  // The notifier goes before the descriptor it watches is closed.
  delete m_Notifier;
  m_Notifier = nullptr;
  ::close(m_Socket);
  m_Socket = -1;
  // A later server may have put its own file there.
  struct stat found;
  if (::lstat(m_FileName.constData(), &found) == 0 && found.st_dev == m_FileDevice &&
      found.st_ino == m_FileInode)
    ::unlink(m_FileName.constData());
}
