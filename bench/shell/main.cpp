// bench_shell: the program's start-up to a usable main window (its splash left out with QX_BENCH_NO_SPLASH)
// against a bare Qt Widgets window with the same pages on the same SQLite database, each timed until its
// window has been painted. The program runs on the PC/SC reader of the environment (scripts/bench-shell
// starts a private pcscd with the virtual reader); the time its login dialog waits for the user is left out.
// Each round starts the program twice: once as it is (the whole start-up and its memory), once with the
// master's password hashed at the least cost the algorithm allows, so that what the start-up does besides
// the check of the password is timed in the same process that does it (the rest). The rest leaves out the
// wait its start-up makes for a card already in the reader and the check of that cheap hash (timed here).
// For comparison it also prints the rest estimated from the whole start-up less the median of a check of
// the program's cost timed here, whose run-to-run spread (an Argon2id hash of a 64 MB block) moves that
// estimate by tens of milliseconds. Memory: what each holds when ready (VmRSS) and the most it held until
// then (VmHWM), resident against resident and peak against peak, of the program as it is.
//   bench_shell [--runs N]
#include "platform/usersecurity/PasswordHash.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

const QString BuildDir = QStringLiteral(QX_BUILD_DIR);

class TProbe {
public:
  explicit TProbe(const QString &name) {
    QDeadlineTimer deadline(60000);
    for (;;) {
      m_Socket.connectToServer(name);
      if (m_Socket.waitForConnected(100))
        return;
      if (deadline.hasExpired())
        throw std::runtime_error("the program's test hook does not answer");
      QThread::msleep(2);
    }
  }
  QString Ask(const QString &request) {
    m_Socket.write(request.toUtf8() + '\n');
    m_Socket.flush();
    while (!m_Socket.canReadLine())
      if (!m_Socket.waitForReadyRead(60000))
        throw std::runtime_error("no answer to " + request.toStdString());
    return QString::fromUtf8(m_Socket.readLine()).trimmed();
  }

private:
  QLocalSocket m_Socket;
};

// Milliseconds from the start of the program to its usable main window,
// without the time its login dialog waited.
struct TMemory {
  double Resident = 0; // MB
  double Peak = 0;     // MB
};

// What the process holds now and held at most, from /proc.
TMemory MemoryOf(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  TMemory memory;
  if (!status.open(QIODevice::ReadOnly))
    return memory;
  for (const QByteArray &line : status.readAll().split('\n')) {
    const double mb = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    if (line.startsWith("VmRSS:"))
      memory.Resident = mb;
    else if (line.startsWith("VmHWM:"))
      memory.Peak = mb;
  }
  return memory;
}

struct TStartUp {
  double Ms = 0;
  TMemory Memory;
};

TStartUp ProgramStartUp(const QProcessEnvironment &environment, const QString &probe) {
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setStandardOutputFile(QProcess::nullDevice());
  program.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  program.start(BuildDir + QStringLiteral("/app/vorlan"), {});
  TProbe hook(probe);
  while (hook.Ask(QStringLiteral("visible FUserLogon")) != QLatin1String("1"))
    QThread::usleep(500);
  const qint64 shown = clock.nsecsElapsed();
  hook.Ask(QStringLiteral("set FUserLogon/EUser master"));
  hook.Ask(QStringLiteral("set FUserLogon/EPassword Tamvik58"));
  const qint64 answered = clock.nsecsElapsed();
  hook.Ask(QStringLiteral("press OK"));
  if (hook.Ask(QStringLiteral("wait-ready")) != QLatin1String("1"))
    throw std::runtime_error("the program did not start");
  const qint64 ready = clock.nsecsElapsed();
  if (hook.Ask(QStringLiteral("title")) != QLatin1String("Vorlan"))
    throw std::runtime_error("the program's window is not there");
  const TMemory memory = MemoryOf(program.processId());
  hook.Ask(QStringLiteral("close"));
  if (!program.waitForFinished(30000) || program.exitCode() != 0)
    throw std::runtime_error("the program did not end");
  return {double(ready - (answered - shown)) / 1e6, memory};
}

TStartUp BareStartUp(const QProcessEnvironment &environment, const QString &database) {
  QProcess bare;
  bare.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  bare.start(BuildDir + QStringLiteral("/bench/shell/bench_shell_bare"), {database});
  while (!bare.canReadLine())
    if (!bare.waitForReadyRead(30000))
      throw std::runtime_error("the bare window did not start");
  const qint64 ready = clock.nsecsElapsed();
  const TMemory memory = MemoryOf(bare.processId());
  bare.closeWriteChannel();
  bare.waitForFinished(30000);
  return {double(ready) / 1e6, memory};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The start-up's wait for a card already in the reader: 20 intervals of the
// card-event push timer (10 ms).
constexpr double kCardInReaderWaitMs = 200;

// The check of the login's password as the program makes it: an Argon2id hash
// of the given cost verified.
class TPasswordCheck {
public:
  explicit TPasswordCheck(TPasswordCost cost) : m_Hash(HashPassword(m_Password, cost)) {}
  const QString &Hash() const { return m_Hash; }
  double Ms() const {
    QElapsedTimer clock;
    clock.start();
    if (!VerifyPassword(m_Hash, m_Password))
      throw std::runtime_error("the password hash does not verify");
    return double(clock.nsecsElapsed()) / 1e6;
  }

private:
  const QString m_Password = QStringLiteral("Tamvik58");
  const QString m_Hash;
};

// Gives the master the hash the program checks at its next login.
void StoreMasterHash(const QString &database, const QString &hash) {
  const QString name = QStringLiteral("bench_shell");
  {
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    connection.setDatabaseName(database);
    QSqlQuery update(connection);
    if (!connection.open() || !update.prepare(QStringLiteral(
                                  R"(UPDATE "UCS_USERS" SET "USER_PWD" = ? WHERE "USER_NAME" = 'master')")))
      throw std::runtime_error("the master's password hash cannot be stored");
    update.addBindValue(hash);
    if (!update.exec() || update.numRowsAffected() != 1)
      throw std::runtime_error("the master's password hash cannot be stored");
  }
  QSqlDatabase::removeDatabase(name);
}

int Run(int runs) {
  QTemporaryDir folder;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto &[variable, name] : {std::pair{"QX_COMMON_DATA_DIR", "data"},
                                       {"QX_REGISTRY_DIR", "registry"},
                                       {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_DATA_HOME", "share"},
                                       {"XDG_RUNTIME_DIR", "runtime"}}) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QString::fromLatin1(variable), path);
  }
  const QString probe = folder.filePath(QStringLiteral("probe"));
  environment.insert(QStringLiteral("QX_UI_PROBE"), probe);
  environment.insert(QStringLiteral("QX_BENCH_NO_SPLASH"), QStringLiteral("1"));
  const QString database = folder.filePath(QStringLiteral("data/MALTOREN AG/Vorlan/Vorlan.db"));
  QDir().mkpath(QFileInfo(database).path());
  if (QProcess::execute(
          BuildDir + QStringLiteral("/tools/democard/democard"),
          {QStringLiteral("database"), database, QStringLiteral("1001"), QStringLiteral("1002")}) != 0)
    throw std::runtime_error("the database could not be made");

  // The first start writes the report files, the settings and the security
  // tables: not counted.
  ProgramStartUp(environment, probe);
  BareStartUp(environment, database);
  const TPasswordCheck programCheck(TPasswordCost::Interactive()), leastCheck(TPasswordCost::Minimum());
  std::vector<double> program, checks, rests, leastChecks, bare, programResident, programPeaks, bareResident,
      barePeaks;
  for (int run = 0; run < runs; ++run) {
    StoreMasterHash(database, programCheck.Hash());
    const TStartUp p = ProgramStartUp(environment, probe);
    checks.push_back(programCheck.Ms());
    StoreMasterHash(database, leastCheck.Hash());
    rests.push_back(ProgramStartUp(environment, probe).Ms - kCardInReaderWaitMs);
    leastChecks.push_back(leastCheck.Ms());
    const TStartUp b = BareStartUp(environment, database);
    program.push_back(p.Ms);
    programResident.push_back(p.Memory.Resident);
    programPeaks.push_back(p.Memory.Peak);
    bare.push_back(b.Ms);
    bareResident.push_back(b.Memory.Resident);
    barePeaks.push_back(b.Memory.Peak);
  }
  const double programMs = Median(program), bareMs = Median(bare);
  const double checkMs = Median(checks), leastCheckMs = Median(leastChecks);
  const double restMs = Median(rests) - leastCheckMs;
  const double estimatedRestMs = programMs - kCardInReaderWaitMs - checkMs;
  const double programRss = Median(programResident), programHwm = Median(programPeaks);
  const double bareRss = Median(bareResident), bareHwm = Median(barePeaks);
  std::printf("start-up to a usable main window, median of %d runs (splash left out)\n", runs);
  std::printf("  program (vorlan)               %8.1f ms   resident %6.1f MB, peak %6.1f MB\n", programMs,
              programRss, programHwm);
  std::printf("  its rest, timed on a password hash of least cost\n");
  std::printf("    less the wait for a card     %8.1f ms\n", kCardInReaderWaitMs);
  std::printf("    less the password check      %8.3f ms   (Argon2id of least cost, timed here)\n",
              leastCheckMs);
  std::printf("    the rest                     %8.1f ms\n", restMs);
  std::printf("  its rest, estimated from the whole start-up\n");
  std::printf("    less the wait for a card     %8.1f ms\n", kCardInReaderWaitMs);
  std::printf("    less the password check      %8.1f ms   (Argon2id of the program's cost, timed here)\n",
              checkMs);
  std::printf("    the rest                     %8.1f ms\n", estimatedRestMs);
  std::printf("  bare Qt Widgets window         %8.1f ms   resident %6.1f MB, peak %6.1f MB\n", bareMs,
              bareRss, bareHwm);
  std::printf("  ratio, the rest to the bare    %8.2f x    resident %4.2f x, peak %4.2f x\n", restMs / bareMs,
              programRss / bareRss, programHwm / bareHwm);
  std::printf("  ratio, the estimated rest      %8.2f x\n", estimatedRestMs / bareMs);
  std::printf("  ratio, the whole start-up      %8.2f x\n", programMs / bareMs);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("runs of each (11)"),
                                QStringLiteral("n"), QStringLiteral("11"));
  parser.addOption(runs);
  parser.process(application);
  try {
    return Run(std::max(1, parser.value(runs).toInt()));
  } catch (const std::exception &error) {
    std::fprintf(stderr, "bench_shell: %s\n", error.what());
    return 1;
  }
}
