// Crash reports: the fallback between the send channels, the registry's send
// modes, and whole crashes of a child process (a segmentation fault, an
// uncaught exception) whose log the reporter sends to receivers on 127.0.0.1.
#include "library/core/QXCrashReport.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXRegistry.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

void WriteCrashValue(const QString &name, const QVariant &value) {
  TQXRegIniFile registry(CrashReportRootKey(), KEY_ALL_ACCESS, false, true, CrashReportRegKey());
  if (value.typeId() == QMetaType::Int)
    registry.WriteInteger(QString(), name, value.toInt());
  else
    registry.WriteString(QString(), name, value.toString());
}

// The default of -1 tells a value that was not written from a stored 0, which the tests expect for
// a channel that has been given up.
qint32 ReadCrashValue(const QString &name) {
  TQXRegIniFile registry(CrashReportRootKey(), KEY_READ, true, false, CrashReportRegKey());
  return registry.ReadInteger(QString(), name, -1);
}

// One attempt as the fake sender saw it; the vector keeps attempts in the order SendCrashReport
// made them.
struct TSendCall {
  TQXSendStep Step;
  TQXSendMode Mode;
  QString Address;
};

// Starts without crash-report values.
void ClearCrashValues() {
  ResetCrashReportModes();
  TRegistry registry;
  registry.SetRootKey(CrashReportRootKey());
  registry.DeleteKey(CrashReportRegKey());
}

// Drives SendCrashReport with a fake sender, so the order of the channels and the stored modes can
// be checked without any network. Each test gets its own fixture object and therefore an empty
// Calls.
class CrashReportModes : public ::testing::Test {
protected:
  void SetUp() override { ClearCrashValues(); }
  void TearDown() override { ResetCrashReportModes(); }

  static TQXCrashEndpoints BothEndpoints() {
    TQXCrashEndpoints endpoints;
    endpoints.MailDomain = QStringLiteral("example.invalid");
    endpoints.SMTPServer = QStringLiteral("127.0.0.1");
    endpoints.UploadServer = QStringLiteral("upload.invalid");
    endpoints.FTPServer = QStringLiteral("ftp.invalid");
    return endpoints;
  }

  // Sends with a sender that succeeds only for the channel `works` ("" none).
  TQXCrashSendResult Send(const TQXCrashEndpoints &endpoints, const QString &works) {
    // The lambda captures `works` and the fixture by reference, so it is valid only while Send
    // runs. It records the attempt first and decides afterwards, which puts refused channels in
    // Calls as well.
    const TQXCrashSender sender = [&](TQXSendStep step, const TQXCrashReportOptions &options,
                                      const QString &) {
      // The options carry a mode for mail and one for the web; the step says which of them this
      // attempt uses.
      const TQXSendMode mode = step == TQXSendStep::SentEmail ? options.EmailSendMode : options.WebSendMode;
      Calls.push_back({step, mode, options.UploadAddress});
      const QString channel =
          (step == TQXSendStep::SentEmail ? QStringLiteral("mail") : QStringLiteral("web")) +
          QString::number(mode);
      // An empty result means success and any other text is the error. With step SentEmail and
      // mode 2 the channel is "mail2"; as no channel name is empty, an empty `works` refuses all
      // attempts.
      return channel == works ? QString() : QStringLiteral("refused");
    };
    // The log name is only passed along: the fake sender ignores it, so x.elf need not exist.
    return SendCrashReport(CrashReportOptions(endpoints, QStringLiteral("vorlan")), QStringLiteral("x.elf"),
                           sender);
  }

  QStringList Channels() const {
    QStringList channels;
    for (const TSendCall &call : Calls)
      channels << (call.Step == TQXSendStep::SentEmail ? QStringLiteral("mail") : QStringLiteral("web")) +
                      QString::number(call.Mode);
    return channels;
  }

  std::vector<TSendCall> Calls;
};

TEST_F(CrashReportModes, FallBackFromMailToHttpToFtp) {
  EXPECT_EQ(Send(BothEndpoints(), QString()), TQXCrashSendResult::Failed);
  // With nothing stored, mail starts at mode 2 and goes on to 3, then the web starts at 1 and ends
  // at 3. The fourth attempt, web3, is the one that has to carry the FTP address.
  EXPECT_EQ(Channels(), QStringList({"mail2", "mail3", "web1", "web3"}));
  EXPECT_EQ(Calls[3].Address, QStringLiteral("ftp://ftp.invalid/support/upload/temp/"));
  // Nothing worked: nothing is stored.
  EXPECT_EQ(ReadCrashValue("EmailSendMode"), -1);
  EXPECT_EQ(ReadCrashValue("WebSendMode"), -1);
}

TEST_F(CrashReportModes, TheChannelThatWorkedIsUsedFirstNextTime) {
  ASSERT_EQ(Send(BothEndpoints(), QStringLiteral("web1")), TQXCrashSendResult::Sent);
  // Mail failed in both modes before web1 worked, so mail is stored as 0 and the web as 1. The 0
  // is what lets the next report skip mail.
  EXPECT_EQ(ReadCrashValue("EmailSendMode"), 0);
  EXPECT_EQ(ReadCrashValue("WebSendMode"), 1);

  // Resetting the modes before the second send makes it depend on the values just stored. Clearing
  // Calls keeps the first send's three attempts out of the comparison.
  ResetCrashReportModes();
  Calls.clear();
  ASSERT_EQ(Send(BothEndpoints(), QStringLiteral("web1")), TQXCrashSendResult::Sent);
  EXPECT_EQ(Channels(), QStringList({"web1"}));
}

TEST_F(CrashReportModes, MailModeOneFallsBackToHttpAtOnce) {
  WriteCrashValue("EmailSendMode", 1);
  EXPECT_EQ(Send(BothEndpoints(), QStringLiteral("web1")), TQXCrashSendResult::Sent);
  // A stored mail mode 1 gets a single attempt: neither mail2 nor mail3 follows, unlike the start
  // without stored values.
  EXPECT_EQ(Channels(), QStringList({"mail1", "web1"}));
}

TEST_F(CrashReportModes, SuccessfulMailStoresItsModeAndNoUpload) {
  ASSERT_EQ(Send(BothEndpoints(), QStringLiteral("mail3")), TQXCrashSendResult::Sent);
  EXPECT_EQ(ReadCrashValue("EmailSendMode"), 3);
  // Web mode 0 is the default it had: not written.
  EXPECT_EQ(ReadCrashValue("WebSendMode"), -1);
}

TEST_F(CrashReportModes, NothingIsSentWithoutEndpoints) {
  EXPECT_EQ(Send(TQXCrashEndpoints(), QString()), TQXCrashSendResult::Off);
  // Off differs from Failed in that the sender is not called at all.
  EXPECT_TRUE(Calls.empty());
  // A mail domain without a server is no endpoint either.
  TQXCrashEndpoints half;
  half.MailDomain = QStringLiteral("example.invalid");
  EXPECT_EQ(Send(half, QString()), TQXCrashSendResult::Off);
  EXPECT_TRUE(Calls.empty());
}

TEST_F(CrashReportModes, UploadAddressCarriesAPercentEncodedQuery) {
  TQXCrashEndpoints endpoints = BothEndpoints();
  // A port that is set appears behind the host in the HTTP address. In the query, spaces become
  // %20 and the parentheses %28 and %29, while the subject used for mail stays plain text.
  endpoints.WebPort = 8080;
  const TQXCrashReportOptions options = CrashReportOptions(endpoints, QStringLiteral("vorlan"));
  EXPECT_EQ(options.MailAddress, QStringLiteral("vorlan@example.invalid"));
  EXPECT_EQ(options.MailSubject, QStringLiteral("Fehlerbericht von vorlan"));
  EXPECT_EQ(options.UploadAddress,
            QStringLiteral("http://upload.invalid:8080/support/upload/el_upload.php?appname=vorlan"
                           "&subject=Fehlerbericht%20von%20vorlan"
                           "&msg=In%20der%20Applikation%20vorlan%20wurde%20ein%20Fehler%20aufgezeichnet%20"
                           "%28siehe%20Anhang%29."));
}

// --- receivers on 127.0.0.1

class TReceiver {
public:
  // Leaves the port at 0, so the system picks a free one and parallel test runs do not collide;
  // getsockname then reads back which one it was. Since listen is called here, Port() is usable at
  // once and early connections queue until Start runs the thread.
  TReceiver() {
    m_Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_Socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(m_Socket, reinterpret_cast<sockaddr *>(&address), &length);
    m_Port = ntohs(address.sin_port);
    listen(m_Socket, 4);
  }
  // The order matters: the flag ends the loop, join waits for the thread, and only then is the
  // socket closed that the thread polls. joinable() covers a receiver that was never started, as
  // joining an empty thread throws.
  virtual ~TReceiver() {
    m_Stop = true;
    if (m_Thread.joinable())
      m_Thread.join();
    close(m_Socket);
  }
  int Port() const { return m_Port; }
  void Start() {
    // A single thread serves the clients one after another, so a second client waits in the listen
    // queue until Serve has returned for the first.
    m_Thread = std::thread([this] {
      while (!m_Stop) {
        pollfd wait = {m_Socket, POLLIN, 0};
        // The 100 ms limit is there for the stop flag: a blocking accept would keep the destructor
        // waiting for a client that never comes.
        if (poll(&wait, 1, 100) <= 0)
          continue;
        const int client = accept(m_Socket, nullptr, nullptr);
        if (client < 0)
          continue;
        // Counted before Serve, so a client that connects and sends nothing still shows up in
        // Connections().
        m_Connections++;
        QByteArray received = Serve(client);
        close(client);
        // The lock is taken only after Serve has finished, so WaitForData is not held up by a slow
        // client. Data therefore appears in one piece per connection.
        std::lock_guard lock(m_Mutex);
        m_Received += received;
      }
    });
  }
  int Connections() const { return m_Connections; }
  // Waits until something arrived; what arrived.
  QByteArray WaitForData(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
      {
        std::lock_guard lock(m_Mutex);
        // Both conditions are needed. Serve sets m_Done before its bytes are appended, so the flag
        // alone could yield an empty result; the bytes alone could come from a connection that
        // broke off early.
        if (!m_Received.isEmpty() && m_Done)
          return m_Received;
      }
      QThread::msleep(20);
    }
    // After the deadline it returns whatever has arrived, possibly nothing, and leaves it to the
    // caller's checks to fail with that text.
    std::lock_guard lock(m_Mutex);
    return m_Received;
  }

protected:
  // Runs on the receiver's thread, talks to one client and returns what it sent. It has to set
  // m_Done once a message is complete, or WaitForData runs to its deadline; the caller closes the
  // client.
  virtual QByteArray Serve(int client) = 0;
  // Appends one chunk of at most 4096 bytes. False means ten seconds of silence, a closed
  // connection or an error, and ends the loops in Serve. A chunk may end anywhere, so callers
  // search the whole buffer again.
  static bool ReadMore(int client, QByteArray &buffer) {
    pollfd wait = {client, POLLIN, 0};
    if (poll(&wait, 1, 10000) <= 0)
      return false;
    char chunk[4096];
    const ssize_t count = read(client, chunk, sizeof chunk);
    if (count <= 0)
      return false;
    buffer.append(chunk, count);
    return true;
  }
  // The negation before the cast keeps compilers quiet that warn about an ignored result of write
  // even with a plain cast to void.
  static void Send(int client, const char *text) { (void)!write(client, text, strlen(text)); }
  std::atomic<bool> m_Done = false;

private:
  int m_Socket = -1;
  int m_Port = 0;
  std::atomic<bool> m_Stop = false;
  std::atomic<int> m_Connections = 0;
  std::thread m_Thread;
  std::mutex m_Mutex;
  QByteArray m_Received;
};

// Answers one HTTP request with 200 once it is whole.
class THttpReceiver : public TReceiver {
protected:
  QByteArray Serve(int client) override {
    QByteArray request;
    while (ReadMore(client, request)) {
      const qsizetype end = request.indexOf("\r\n\r\n");
      if (end < 0)
        continue;
      // Field names in HTTP are case-insensitive, hence the lower-case copy; its positions match
      // those in the request. The 15 is the length of "content-length:", so "Content-Length: 20"
      // leaves " 20", which trims to 20.
      const qsizetype field = request.toLower().indexOf("content-length:");
      const qsizetype length =
          field < 0
              ? 0
              : request.mid(field + 15, request.indexOf("\r\n", field) - field - 15).trimmed().toLongLong();
      // The head ends at `end` plus the four bytes of the blank line. With end at 100 and a length
      // of 20 the request is whole at 124 bytes; without a length field the head alone is enough.
      if (request.size() >= end + 4 + length)
        break;
    }
    Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    m_Done = true;
    return request;
  }
};

// A small SMTP server; with Refuse every sender is refused.
class TSmtpReceiver : public TReceiver {
public:
  // Read when a MAIL command arrives, so it has to be set before the child is started.
  bool Refuse = false;

protected:
  QByteArray Serve(int client) override {
    QByteArray dialogue;
    QByteArray buffer;
    // In data mode the end mark is the line with a single point instead of a line break, so the
    // whole mail is taken as one "line" and its text is not mistaken for commands.
    bool inData = false;
    // In SMTP the server speaks first; the client sends nothing before this greeting.
    Send(client, "220 localhost ESMTP\r\n");
    while (ReadMore(client, buffer)) {
      qsizetype end;
      // One read may bring several commands or half of one. The inner loop takes out every
      // complete one and leaves the rest in the buffer for the next read.
      while ((end = buffer.indexOf(inData ? "\r\n.\r\n" : "\r\n")) >= 0) {
        const QByteArray line = buffer.left(end);
        // Removes the end mark too: five bytes after a mail, two after a command.
        buffer.remove(0, end + (inData ? 5 : 2));
        dialogue += line + "\r\n";
        if (inData) {
          inData = false;
          Send(client, "250 OK\r\n");
          m_Done = true;
          continue;
        }
        // The first four letters are enough: "MAIL FROM:<a@b>" gives MAIL. Commands without a
        // branch of their own, such as RCPT, are answered with 250.
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO" || verb == "HELO")
          Send(client, "250 localhost\r\n");
        else if (verb == "MAIL" && Refuse)
          Send(client, "554 refused\r\n");
        else if (verb == "DATA") {
          Send(client, "354 go on\r\n");
          inData = true;
        } else if (verb == "QUIT") {
          Send(client, "221 bye\r\n");
          return dialogue;
        } else
          Send(client, "250 OK\r\n");
      }
    }
    return dialogue;
  }
};

// --- whole crashes

QString ReadFile(const QString &name) {
  // A file that cannot be opened reads as an empty text, so a missing log or marker fails in the
  // caller's comparison.
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool LibcurlLoaded() {
  // Linux lists the files mapped into the process here, so the name turns up only once the library
  // has really been loaded.
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
}

// The program carries no libcurl until it sends a report; then the report goes out.
TEST(CrashReportSender, LoadsLibcurlWhenAReportIsSent) {
  // Has to run before anything in this process sends through libcurl; otherwise the check would
  // see the library already loaded.
  EXPECT_FALSE(LibcurlLoaded());
  THttpReceiver http;
  http.Start();
  const QString log = qxtest::TempRoot() + QStringLiteral("/sent.elf");
  QSaveFile file(log);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Fehler: Signal 11 (SIGSEGV)\n");
  ASSERT_TRUE(file.commit());
  TQXCrashReportOptions options;
  options.UploadAddress = QStringLiteral("http://127.0.0.1:%1/upload").arg(http.Port());
  options.TimeoutSeconds = 60;
  EXPECT_EQ(CurlSendCrashReport(TQXSendStep::SentWebMessage, options, log), QString());
  const QByteArray request = http.WaitForData(10000);
  EXPECT_TRUE(request.startsWith("POST /upload")) << request.toStdString();
  EXPECT_TRUE(request.contains("Fehler: Signal 11 (SIGSEGV)"));
  EXPECT_TRUE(LibcurlLoaded());
}

// The child: takes the folders of the test that started it, then crashes as
// QX_TEST_CRASH says; started again as the reporter, it sends the log and
// leaves its result in QX_TEST_REPORTED.
TEST(CrashReportChild, DISABLED_Crash) {
  // For example, QX_REGISTRY_DIR takes the value of QX_TEST_PARENT_QX_REGISTRY_DIR. This comes
  // before any use of the registry or the log, so that child and reporter see the endpoints the
  // test stored and write the log where the test looks for it.
  for (const char *variable : {"QX_REGISTRY_DIR", "XDG_DATA_HOME"})
    qputenv(variable, qgetenv(QByteArray("QX_TEST_PARENT_") + variable));
  if (IsCrashReporterProcess()) {
    const TQXCrashSendResult result = SendCrashLog(CrashReporterLogFile());
    // Written whole under another name and then renamed: the test reads the
    // marker as soon as it exists.
    QSaveFile marker(qEnvironmentVariable("QX_TEST_REPORTED"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write(QByteArray::number(int(result)));
    ASSERT_TRUE(marker.commit());
    return;
  }
  // The handler is given the command that starts this same test again. That second process takes
  // the IsCrashReporterProcess branch above and returns before it could crash itself.
  InstallCrashHandler(QStringList(QCoreApplication::applicationFilePath()) +
                      qxtest::ChildTestArguments(QStringLiteral("CrashReportChild.DISABLED_Crash")));
  if (qgetenv("QX_TEST_CRASH") == "segv") {
    // Volatile keeps the compiler from dropping the write through the null pointer.
    volatile int *nowhere = nullptr;
    *nowhere = 1;
  } else {
    // Thrown on a separate thread because GoogleTest catches exceptions that leave a test body; on
    // this thread nothing catches it and std::terminate runs.
    std::thread([] { throw EQXException(QStringLiteral("Testfehler in der Übersetzung")); }).join();
  }
}

// Runs real crashes through three processes: the test, the child that crashes and the reporter it
// starts. They share the registry, the log file and the marker; the receivers live in the test
// process, on ports that are new for each test.
class CrashReportProcess : public ::testing::Test {
protected:
  static constexpr int CrashWaitMs = 120000;

  void SetUp() override {
    ClearCrashValues();
    Http.Start();
    Smtp.Start();
    Marker = qxtest::TempRoot() + QStringLiteral("/reported");
    // A marker or log left by an earlier test would let Crash return at once with an old result.
    QFile::remove(Marker);
    QFile::remove(CrashReportLogFile());
  }

  // The endpoints go through the registry because the report is sent from another process. A
  // channel that is not configured has no endpoint there.
  void Configure(bool mail, bool upload) {
    if (mail) {
      WriteCrashValue("MailDomain", QStringLiteral("example.invalid"));
      WriteCrashValue("SMTPServer", QStringLiteral("127.0.0.1"));
      WriteCrashValue("SMTPPort", Smtp.Port());
    }
    if (upload) {
      WriteCrashValue("UploadServer", QStringLiteral("127.0.0.1"));
      WriteCrashValue("WebPort", Http.Port());
    }
  }

  // Runs the child until it crashes; the result the reporter left. A crash
  // takes seconds under AddressSanitizer (its vfork interceptor, called from
  // the handler on the alternate signal stack, unpoisons the shadow between
  // that stack and the thread's), the more on a loaded machine.
  QString Crash(const char *how) {
    auto child =
        qxtest::StartChildTest(QStringLiteral("CrashReportChild.DISABLED_Crash"),
                               {{"QX_TEST_CRASH", how},
                                {"QX_TEST_REPORTED", Marker},
                                {"QX_TEST_PARENT_QX_REGISTRY_DIR", qEnvironmentVariable("QX_REGISTRY_DIR")},
                                {"QX_TEST_PARENT_XDG_DATA_HOME", qEnvironmentVariable("XDG_DATA_HOME")},
                                {"TMPDIR", qxtest::TempRoot()}});
    EXPECT_TRUE(child->waitForFinished(CrashWaitMs));
    // The child must still end by a signal after its handler has run; a normal exit would hide the
    // crash.
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();
    // A second wait with its own deadline, because the reporter is a separate process and may
    // still be sending when the child is gone.
    const QDeadlineTimer deadline(CrashWaitMs);
    while (!QFileInfo::exists(Marker) && !deadline.hasExpired())
      QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(Marker)) << child->readAll().toStdString();
    return ReadFile(Marker);
  }

  QString Log() const { return ReadFile(CrashReportLogFile()); }

  THttpReceiver Http;
  TSmtpReceiver Smtp;
  QString Marker;
};

TEST_F(CrashReportProcess, SegmentationFaultIsMailedWithItsLog) {
  Configure(true, true);
  EXPECT_EQ(Crash("segv"), QString::number(int(TQXCrashSendResult::Sent)));
  const QString log = Log();
  EXPECT_TRUE(log.contains(QStringLiteral("Fehler: Signal 11 (SIGSEGV)"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("[Call Stack]")));
  EXPECT_TRUE(log.contains(QStringLiteral("[Module]")));

  const QByteArray mail = Smtp.WaitForData(10000);
  // The program's file name serves as application name and thus as the mailbox in front of the
  // domain, so it is worked out here instead of being fixed.
  const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
  EXPECT_TRUE(mail.contains("RCPT TO:<" + program + "@example.invalid>")) << mail.toStdString();
  EXPECT_TRUE(mail.contains("Subject: Fehlerbericht von " + program));
  // The log travels as a base64 attachment named after the program.
  EXPECT_TRUE(mail.contains("filename=\"" + program + ".elf\""));
  // Mail succeeded, so the upload must not even have been tried, although it was configured.
  EXPECT_EQ(Http.Connections(), 0);
  EXPECT_EQ(ReadCrashValue("EmailSendMode"), -1); // mode 2 worked: the default, not written
}

TEST_F(CrashReportProcess, UncaughtExceptionIsUploadedWhenMailIsRefused) {
  Smtp.Refuse = true;
  Configure(true, true);
  EXPECT_EQ(Crash("throw"), QString::number(int(TQXCrashSendResult::Sent)));
  const QString log = Log();
  EXPECT_TRUE(log.contains(QStringLiteral("Fehler: EQXException: Testfehler in der Übersetzung")))
      << log.toStdString();

  const QByteArray request = Http.WaitForData(10000);
  EXPECT_TRUE(request.startsWith("POST /support/upload/el_upload.php?appname=")) << request.toStdString();
  EXPECT_TRUE(request.contains("&subject=Fehlerbericht%20von%20"));
  // The start of the log has to appear unencoded in the upload, unlike in the mail, where it is
  // base64.
  EXPECT_TRUE(request.contains(log.toUtf8().left(40)));
  EXPECT_EQ(ReadCrashValue("EmailSendMode"), 0);
  EXPECT_EQ(ReadCrashValue("WebSendMode"), 1);
}

TEST_F(CrashReportProcess, WithoutEndpointsOnlyTheLogIsWritten) {
  // The reporter runs even without endpoints and leaves Off in the marker, so Crash does not wait
  // until its deadline.
  EXPECT_EQ(Crash("segv"), QString::number(int(TQXCrashSendResult::Off)));
  EXPECT_TRUE(Log().contains(QStringLiteral("SIGSEGV")));
  EXPECT_EQ(Http.Connections() + Smtp.Connections(), 0);
}

} // namespace
