// The local sockets against Qt's own: the peers are QLocalSocket and
// QLocalServer on a thread of their own, while this thread's event loop serves.
#include "library/core/QXLocalSocket.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An upper limit for a wait that goes wrong, not a pause: the waits end as soon as what they wait
// for happens.
constexpr int PeerTimeoutMs = 30000;

// Runs `peer` on a thread of its own while this thread's event loop runs.
void RunBeside(std::function<void()> peer) {
  // The loop is left when the peer's thread finishes. That signal comes from the other thread and
  // is queued, so it is not lost even if the peer is done before exec() starts.
  QEventLoop loop;
  std::unique_ptr<QThread> thread(QThread::create(std::move(peer)));
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  loop.exec();
  // The finished signal comes shortly before the thread has really ended, and a QThread must not
  // be destroyed while it still runs.
  thread->wait();
}

// Runs this thread's event loop until `done`, for at most a generous while.
bool RunUntil(const std::function<bool()> &done) {
  const QDeadlineTimer deadline(PeerTimeoutMs);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  // Asked once more, so that a condition met just as the time ran out still counts.
  return done();
}

// Repeats the alphabet, so that a lost or shifted piece shows up unless it is a multiple of 26
// bytes long. It holds no line end, which lets the one added by the server mark the end of the
// answer.
QByteArray Pattern(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i)
    bytes[i] = char('a' + i % 26);
  return bytes;
}

// A blocking client on the peer's thread.
class TPeer {
public:
  // The socket is used with blocking waits and without an event loop, so the object has to be
  // created and used on the peer's own thread.
  explicit TPeer(const QString &path) {
    m_Socket.connectToServer(path);
    m_Socket.waitForConnected(PeerTimeoutMs);
  }
  bool Connected() const { return m_Socket.state() == QLocalSocket::ConnectedState; }
  void Send(const QByteArray &data) {
    m_Socket.write(data);
    m_Socket.waitForBytesWritten(PeerTimeoutMs);
  }
  // The next line; empty when none comes.
  QByteArray Line() {
    // Data may arrive in pieces, so it waits until a whole line is there. A timeout or a lost
    // connection ends the wait, and a partial line is then given up.
    while (!m_Socket.canReadLine())
      if (!m_Socket.waitForReadyRead(PeerTimeoutMs))
        return QByteArray();
    return m_Socket.readLine();
  }
  bool WaitForDisconnected() {
    // The state is asked first because waitForDisconnected() fails on a socket that is already
    // disconnected.
    return m_Socket.state() == QLocalSocket::UnconnectedState || m_Socket.waitForDisconnected(PeerTimeoutMs);
  }

private:
  QLocalSocket m_Socket;
};

// Answers each line: "big N" with N bytes and a line end, "close" by closing
// once everything written is sent, any other line with itself.
class TLineServer {
public:
  explicit TLineServer(const QString &path) {
    m_Server.OnNewConnection = [this](std::unique_ptr<TQXLocalConnection> connection) {
      // The connection passes from the unique_ptr to the server as its Qt parent, so it is deleted
      // with the server if it has not been disconnected before.
      TQXLocalConnection *client = connection.release();
      client->setParent(&m_Server);
      client->OnDisconnected = [this, client] {
        ++Disconnected;
        // Deleted later, not at once: this callback belongs to the client and is still running.
        client->deleteLater();
      };
      client->OnReadyRead = [this, client] {
        // One notification can stand for several lines. After "a\nb\nc\npar" the loop answers
        // three and leaves "par" until the rest comes.
        while (client->CanReadLine()) {
          const QByteArray line = client->ReadLine();
          Lines.push_back(line);
          // For "big 26\n", mid(4) leaves "26\n" and trimming takes off the line end before the
          // number is read.
          if (line.startsWith("big "))
            client->Write(Pattern(line.mid(4).trimmed().toLongLong()) + '\n');
          else if (line == "close\n")
            client->Close();
          else
            client->Write(line);
        }
      };
    };
    // The callback is in place before listening starts, so that no early client is missed.
    Listening = m_Server.Listen(path);
  }

  bool Listening = false;
  std::vector<QByteArray> Lines;
  int Disconnected = 0;
  // Declared last and so destroyed first: the callbacks of connections that end with it still find
  // Lines and Disconnected alive.
  TQXLocalServer m_Server;
};

QString SocketPath() {
  return qxtest::TempRoot() + QStringLiteral("/socket");
}

TEST(LocalSocket, LinesAsTheyComeInOneWriteOrSplitOverWrites) {
  TLineServer server(SocketPath());
  ASSERT_TRUE(server.Listening) << server.m_Server.ErrorString().toStdString();
  std::vector<QByteArray> answers;
  // The server is served by this thread's loop inside RunBeside, so the blocking peer has to be on
  // another thread. The results can be read here without a lock because the thread has ended by
  // then.
  RunBeside([&] {
    TPeer peer(SocketPath());
    peer.Send("a\nb\nc\npar");
    for (int i = 0; i < 3; ++i)
      answers.push_back(peer.Line());
    peer.Send("tial\n");
    answers.push_back(peer.Line());
  });
  const std::vector<QByteArray> lines{"a\n", "b\n", "c\n", "partial\n"};
  EXPECT_EQ(answers, lines);
  EXPECT_EQ(server.Lines, lines);
}

TEST(LocalSocket, ALongAnswerToASlowReaderLeavesTheServerServingAndComesWhole) {
  TLineServer server(SocketPath());
  ASSERT_TRUE(server.Listening);
  constexpr qsizetype size = 8 * 1024 * 1024;
  QByteArray answer, meanwhile;
  bool closedAfterwards = false;
  RunBeside([&] {
    TPeer slow(SocketPath());
    // Both commands go out together, so the server closes while nearly all of the 8 MiB is still
    // unsent; closing must wait for the rest.
    slow.Send("big " + QByteArray::number(size) + "\nclose\n");
    // Far more than the socket holds waits unread while another client is answered.
    TPeer other(SocketPath());
    other.Send("meanwhile\n");
    meanwhile = other.Line();
    // The slow client starts reading only now, after the other one has its answer. A server
    // blocked in writing could not have given it.
    answer = slow.Line();
    closedAfterwards = slow.WaitForDisconnected();
  });
  EXPECT_EQ(meanwhile, "meanwhile\n");
  ASSERT_EQ(answer.size(), size + 1);
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
  EXPECT_TRUE(answer == Pattern(size) + '\n') << "the answer came changed";
  EXPECT_TRUE(closedAfterwards) << "closed once the answer was sent";
}

// The zeroed address supplies the closing zero byte. The length is not checked, so the encoded
// path has to be shorter than sun_path.
sockaddr_un AddressOf(const QString &path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  std::copy(name.begin(), name.end(), address.sun_path);
  return address;
}

// A client without Qt, whose local sockets set SIGPIPE to be ignored in the whole process.
class TPlainPeer {
public:
  explicit TPlainPeer(const QString &path) : m_Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_un address = AddressOf(path);
    ::connect(m_Socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
  }
  ~TPlainPeer() { ::close(m_Socket); }
  // No flag suppresses SIGPIPE here.
  void Send(const QByteArray &data) { ::send(m_Socket, data.constData(), size_t(data.size()), 0); }
  // The little that comes first.
  QByteArray Some() {
    char chunk[1024];
    const ssize_t count = ::recv(m_Socket, chunk, sizeof chunk, 0);
    // A closed connection (0) and an error (-1) both give an empty array, which Line() takes as
    // the end.
    return QByteArray(chunk, count > 0 ? count : 0);
  }
  // If the server closes early, what has come so far is returned without a line end.
  QByteArray Line() {
    QByteArray received;
    while (!received.endsWith('\n')) {
      const QByteArray some = Some();
      if (some.isEmpty())
        break;
      received += some;
    }
    return received;
  }

private:
  int m_Socket;
};

// With SIGPIPE's default action a write to a peer that has gone would end the test program.
class DefaultSigpipe {
public:
  // Remembers the action in force, which the destructor puts back, so that the change ends with
  // the test.
  DefaultSigpipe() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, &m_Previous);
  }
  ~DefaultSigpipe() { ::sigaction(SIGPIPE, &m_Previous, nullptr); }

private:
  struct sigaction m_Previous = {};
};

TEST(LocalSocket, APeerThatGoesMidAnswerEndsOnlyItsOwnConnection) {
  // Created before the server and so destroyed after it: the default action also covers whatever
  // the server does while it is being taken down.
  const DefaultSigpipe sigpipe;
  TLineServer server(SocketPath());
  ASSERT_TRUE(server.Listening);
  QByteArray some, later;
  RunBeside([&] {
    {
      TPlainPeer gone(SocketPath());
      gone.Send("big 8000000\n");
      // Having read a little proves that the answer is under way. The block then closes the socket
      // with most of the 8,000,000 bytes still to come, so the server's writes meet a closed peer.
      some = gone.Some();
    }
    TPlainPeer next(SocketPath());
    next.Send("later\n");
    later = next.Line();
  });
  EXPECT_FALSE(some.isEmpty());
  EXPECT_EQ(later, "later\n");
  // The server may notice the second client's leaving only after that thread has ended, so the
  // loop runs on until both disconnections are counted.
  EXPECT_TRUE(RunUntil([&] { return server.Disconnected == 2; }));
}

// A path of `length` bytes in the test's folder.
QString PathOfLength(int length) {
  QString path = qxtest::TempRoot() + QStringLiteral("/s");
  // Pads with x up to the length. It counts characters, which equal bytes as long as the temporary
  // folder's path is plain ASCII.
  return path + QString(length - path.size(), QLatin1Char('x'));
}

TEST(LocalSocket, APathLongerThanAnAddressHoldsFailsClearly) {
  // One byte of sun_path is kept for the closing zero: with the 108 bytes of Linux the longest
  // path has 107.
  const int longest = int(sizeof(sockaddr_un::sun_path)) - 1;
  // Makes sure the temporary folder leaves room for padding, without which the lengths below would
  // not be the ones meant.
  ASSERT_LT(SocketPath().size(), longest);
  {
    TLineServer server(PathOfLength(longest));
    EXPECT_TRUE(server.Listening) << server.m_Server.ErrorString().toStdString();
  }
  const QString tooLong = PathOfLength(longest + 1);
  TLineServer server(tooLong);
  EXPECT_FALSE(server.Listening);
  EXPECT_TRUE(server.m_Server.ErrorString().contains(QStringLiteral("too long")))
      << server.m_Server.ErrorString().toStdString();
  EXPECT_FALSE(QFile::exists(tooLong));
  QString error;
  EXPECT_EQ(TQXLocalConnection::Connect(tooLong, 1000, &error), nullptr);
  EXPECT_TRUE(error.contains(QStringLiteral("too long"))) << error.toStdString();
}

// A socket file as a server that crashed leaves it.
void LeaveASocketFile(const QString &path) {
  const sockaddr_un address = AddressOf(path);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Binding creates the file and closing the socket does not remove it, which leaves a file nobody
  // listens on.
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
  ::close(socket);
}

TEST(LocalSocket, AStaleSocketFileIsReplacedAndTheNewOneIsForTheUserOnly) {
  LeaveASocketFile(SocketPath());
  {
    TLineServer server(SocketPath());
    ASSERT_TRUE(server.Listening) << server.m_Server.ErrorString().toStdString();
    struct stat file;
    ASSERT_EQ(::stat(QFile::encodeName(SocketPath()).constData(), &file), 0);
    EXPECT_TRUE(S_ISSOCK(file.st_mode));
    // Only the permission bits are compared: reading and writing for the owner, nothing for group
    // and others.
    EXPECT_EQ(file.st_mode & 0777, S_IRUSR | S_IWUSR);
    QByteArray answer;
    RunBeside([&] {
      TPeer peer(SocketPath());
      peer.Send("hello\n");
      answer = peer.Line();
    });
    EXPECT_EQ(answer, "hello\n");
  }
  EXPECT_FALSE(QFile::exists(SocketPath())) << "the server takes its file with it";
}

TEST(LocalSocket, AnyOtherFileAtThePathStays) {
  QFile file(SocketPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("data");
  file.close();
  TLineServer server(SocketPath());
  EXPECT_FALSE(server.Listening);
  // Reading the content back shows that the file was neither replaced nor emptied by the failed
  // attempt to listen.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "data");
}

TEST(LocalSocket, AClientWaitsForTheLineOfAQtServer) {
  // Holds this thread back until the peer has called listen(); connecting earlier could fail.
  QSemaphore listening;
  QByteArray request;
  std::unique_ptr<QThread> peer(QThread::create([&] {
    QLocalServer server;
    server.listen(SocketPath());
    listening.release();
    if (!server.waitForNewConnection(PeerTimeoutMs))
      return;
    QLocalSocket *client = server.nextPendingConnection();
    while (!client->canReadLine() && client->waitForReadyRead(PeerTimeoutMs)) {
    }
    request = client->readLine();
    // The answer comes in two writes, so WaitForLine has to go on waiting after the first byte.
    client->write("o");
    client->waitForBytesWritten(PeerTimeoutMs);
    client->write("k\n");
    client->waitForBytesWritten(PeerTimeoutMs);
    // The peer stays until the client goes, which happens when the inner block below destroys the
    // connection; only after that can wait() return.
    client->waitForDisconnected(PeerTimeoutMs);
  }));
  peer->start();
  listening.acquire();
  {
    const std::unique_ptr<TQXLocalConnection> connection = TQXLocalConnection::Connect(SocketPath(), 1000);
    ASSERT_NE(connection, nullptr);
    connection->Write("activate\n");
    ASSERT_TRUE(connection->WaitForLine(PeerTimeoutMs));
    EXPECT_EQ(connection->ReadLine(), "ok\n");
  }
  peer->wait();
  EXPECT_EQ(request, "activate\n");
}

TEST(LocalSocket, AClientGivesUpWhenNobodyListensOrAnswers) {
  QString error;
  EXPECT_EQ(TQXLocalConnection::Connect(SocketPath(), 1000, &error), nullptr);
  EXPECT_FALSE(error.isEmpty());

  // This thread's loop does not run, so the server never answers.
  TLineServer server(SocketPath());
  ASSERT_TRUE(server.Listening);
  // The system completes the connection as soon as the server listens, even though its loop has
  // not accepted it, so connecting succeeds and only the answer is missing.
  const std::unique_ptr<TQXLocalConnection> connection = TQXLocalConnection::Connect(SocketPath(), 1000);
  ASSERT_NE(connection, nullptr);
  connection->Write("hello\n");
  // This time is waited out in full, so it is kept short.
  EXPECT_FALSE(connection->WaitForLine(200));
}

} // namespace
