// A load killed anywhere: the controller runs as a program of its own
// (qx_loadchild) on the private pcscd and a virtual SLE 4442 chip, and is
// killed (SIGKILL) after every APDU of a load and before every database
// statement of it; then the program is started again and reads the card.
// Afterwards the card's value copies and the rows agree: the old value and no
// load booked, or the new value with exactly one load (its card action and its
// user action), or the inconsistency recorded; nothing is left undecided.
#include "app/controller/ValueCards.h"
#include "app/database/CodeTables.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "cards/families/SchulthessCards.h"
#include "tests/app/controller/OpenWriteCounts.h"
#include "tests/readers/transport/fake/VpcdTestEnvironment.h"
#include "tests/support/TestCommand.h"
#include "tests/support/TestDatabase.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace {

using namespace qxtest;

const int AmountCents = 2000;

// Every `stride`th kill point (QX_SWEEP_STRIDE; 1, every point, when unset).
int Stride() {
  const int stride = qEnvironmentVariableIntValue("QX_SWEEP_STRIDE");
  return stride > 0 ? stride : 1;
}

// A chip that kills the program after carrying out its APDU number `KillAt`.
class TKillingSle4442 : public virtualcard::VirtualSle4442Card {
public:
  std::atomic<qint64> Pid{0};
  std::atomic<int> KillAt{0};
  std::atomic<int> Count{0};

protected:
  virtualcard::ResponseApdu Process(const virtualcard::CommandApdu &apdu) override {
    virtualcard::ResponseApdu answer = VirtualSle4442Card::Process(apdu);
    if (++Count == KillAt && Pid > 0)
      ::kill(pid_t(qint64(Pid)), SIGKILL);
    return answer;
  }
};

std::unique_ptr<TSchulthessValueCard> CardOf(const QByteArray &memory) {
  auto card = QXCreate<TSchulthessValueCard>(TSmartCardType::SCT_SLE_4442);
  card->SetImage(memory);
  return card;
}

class KilledLoad : public DatabaseTest {
protected:
  void SetUp() override {
    QX_SKIP_OUTSIDE_TEST_COMMAND(pcscfake::VpcdTestEnvironment::Missing());
    DatabaseTest::SetUp();
    if (IsSkipped())
      return;
    ReorganiseTables(Db(), QStringLiteral("3.0.0.0"));
    // A chip as it leaves its maker, formatted as a Schulthess value card by the program.
    m_Chip.SetProtectionBits(QByteArray::fromHex("30FF1FF8"));
    Lend();
    ASSERT_FALSE(
        Run({QStringLiteral("format"), ConnectionString(), pcscfake::VpcdTestEnvironment::Get().reader})
            .Killed);
    TakeOut();
    m_Memory = m_Chip.Memory();
    m_Protection = m_Chip.ProtectionBits();
    m_Start = ValueCardAccess(*CardOf(m_Memory))->Value().GetValue();
    m_Row = int(InsertReturningKey(
        ApplicationTable(TableCards),
        {{QStringLiteral("CardNumber"), int(CardOf(m_Memory)->CardNumberProperty()->GetValue())},
         {QStringLiteral("Status"), 0},
         {QStringLiteral("Parent"), 0},
         {QStringLiteral("Type"), NodeTypeCode(TCardNodeType::ntValueCard)},
         {QStringLiteral("Description"), QStringLiteral("Karte")},
         {QStringLiteral("Series"), 0}},
        Db()));
  }

  // The card as it was before the load, in the first virtual reader.
  void PutIn() {
    m_Chip.SetMemory(0, m_Memory);
    m_Chip.SetProtectionBits(m_Protection);
    m_Chip.SetErrorCounter(0x07);
    m_Chip.Count = 0;
    Lend();
  }
  void Lend() {
    const pcscfake::VpcdTestEnvironment vpcd = pcscfake::VpcdTestEnvironment::Get();
    m_Connection = std::make_unique<pcscfake::LentCard>(m_Chip, vpcd.reader, vpcd.port);
  }
  void TakeOut() { m_Connection.reset(); }

  struct TRun {
    bool Killed = false;
    QStringList Lines;
  };
  TRun Run(const QStringList &arguments) {
    QProcess child;
    child.setProgram(QStringLiteral(QX_LOADCHILD));
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    EXPECT_TRUE(child.waitForStarted());
    m_Chip.Pid = child.processId();
    EXPECT_TRUE(child.waitForFinished(120000));
    m_Chip.Pid = 0;
    TRun run;
    run.Killed = child.exitStatus() == QProcess::CrashExit;
    run.Lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(run.Killed || child.exitCode() == 0) << run.Lines.join('|').toStdString();
    return run;
  }
  TRun Load(int statement) {
    return Run({QStringLiteral("load"), ConnectionString(), pcscfake::VpcdTestEnvironment::Get().reader,
                QString::number(m_Row), QString::number(AmountCents), QString::number(statement)});
  }
  TRun Read() {
    return Run({QStringLiteral("read"), ConnectionString(), pcscfake::VpcdTestEnvironment::Get().reader});
  }

  int Count(const char *sql, const QVariantList &values = {}) {
    return Row(QString::fromLatin1(sql), values).value(0).toInt();
  }
  int LoadsBooked() {
    return Count(
        "SELECT COUNT(*) FROM \"CardActions\" WHERE \"Card\" = ? AND \"Type\" = ? AND \"CardStatus\" = ?",
        {m_Row, CardActionTypeCode(TCardActionType::catLoad),
         CardActionStatusCode(TCardActionStatus::casLoaded)});
  }
  int LoadUserActions() {
    return Count(
        "SELECT COUNT(*) FROM \"UserActions\" WHERE \"Type\" = ? AND \"Notes\" = 'Wertkarte mit 20.00 CHF'",
        {UserActionTypeCode(TUserActionType::uatCardWritten)});
  }
  int Undecided() { return qxtest::UndecidedCount(Db()); }
  int Inconsistencies() { return qxtest::InconsistencyCount(Db()); }

  // Kills the load at the kill point, starts the program again to read the
  // card and checks that the card and the rows agree; true when they do.
  bool KilledAt(const char *what, int apdu, int statement, int outcomes[3]) {
    SCOPED_TRACE(testing::Message() << "killed " << what << " " << (apdu ? apdu : statement));
    PutIn();
    const int booked = LoadsBooked();
    const int userActions = LoadUserActions();
    const int inconsistencies = Inconsistencies();
    m_Chip.KillAt = apdu;
    const TRun load = Load(statement);
    const int used = m_Chip.Count;
    m_Chip.KillAt = 0;
    const TRun read = Read();
    const std::vector<Currency> copies = ValueCardAccess(*CardOf(m_Chip.Memory()))->Value().Copies();
    TakeOut();

    bool ok = true;
    const auto check = [&](bool condition, const std::string &text) {
      if (!condition) {
        ADD_FAILURE() << text << "\nload: " << load.Lines.join('|').toStdString()
                      << "\nread: " << read.Lines.join('|').toStdString();
        ok = false;
      }
    };
    // A card that pcscd is still powering up is read again, so the measured
    // load may have taken more APDUs than this one: a later point finds it done.
    check(load.Killed || (apdu > 0 && used < apdu), "the program was killed");
    const int loads = LoadsBooked() - booked;
    check(Undecided() == 0, "nothing is left undecided after the card was read");
    check(LoadUserActions() - userActions == loads, "each load booked has its user action");
    if (std::all_of(copies.begin(), copies.end(), [&](Currency copy) { return copy == copies.front(); })) {
      ++outcomes[loads == 0 ? 0 : 1];
      check(loads <= 1, "one load at most");
      check(copies.front() == m_Start + Currency::FromCents(AmountCents * loads),
            "the card holds " + copies.front().ToString().toStdString() + " with " + std::to_string(loads) +
                " loads booked");
    } else {
      ++outcomes[2];
      check(loads == 0, "nothing booked on an inconsistent card");
      check(Inconsistencies() == inconsistencies + 1, "the inconsistency is recorded");
      check(read.Lines.contains(QStringLiteral("inconsistent")), "the card is shown as inconsistent");
    }
    return ok;
  }

  TKillingSle4442 m_Chip;
  std::unique_ptr<pcscfake::LentCard> m_Connection;
  QByteArray m_Memory, m_Protection;
  Currency m_Start;
  int m_Row = 0;
};

TEST_P(KilledLoad, AtEveryAPDUAndBeforeEveryStatementTheCardAndTheRowsAgree) {
  // The whole load: its APDUs and statements.
  PutIn();
  const TRun whole = Load(0);
  const int apdus = m_Chip.Count;
  TakeOut();
  ASSERT_FALSE(whole.Killed);
  ASSERT_TRUE(whole.Lines.contains(QStringLiteral("message: Karte wurde erstellt.")))
      << whole.Lines.join('|').toStdString();
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^statements: (\\d+)$")).match(whole.Lines.last());
  ASSERT_TRUE(match.hasMatch());
  const int statements = match.captured(1).toInt();
  ASSERT_GT(apdus, 0);
  ASSERT_GT(statements, 0);

  int outcomes[3] = {};
  int held = 0, points = 0;
  for (int apdu = 1; apdu <= apdus; apdu += Stride(), ++points)
    held += KilledAt("after APDU", apdu, 0, outcomes) ? 1 : 0;
  for (int statement = 1; statement <= statements; statement += Stride(), ++points)
    held += KilledAt("before statement", 0, statement, outcomes) ? 1 : 0;
  std::cout << apdus << " APDUs, " << statements << " statements: old " << outcomes[0] << ", new "
            << outcomes[1] << ", inconsistent " << outcomes[2] << "; kill points held: " << held << " / "
            << points << "\n";
  EXPECT_EQ(held, points);
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
}

QX_INSTANTIATE_DATABASE_TEST(KilledLoad);

} // namespace
