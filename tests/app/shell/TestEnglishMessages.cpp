// The messages of the database check, the database module, the data sets,
// the application's error box, the settings files, report templates,
// conversions and class names, and the card and reader words, with the English
// translation loaded: none may leave a German word, and a damaged settings
// file found before the language was chosen is told in the language chosen.
#include "app/database/DataBaseTables.h"
#include "app/database/DataBaseVersion.h"
#include "app/database/DataModule.h"
#include "cards/model/QXCardDefs.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXBits.h"
#include "library/core/QXClassInfo.h"
#include "library/core/QXCurrency.h"
#include "library/core/QXDamagedFiles.h"
#include "library/core/QXLocalization.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXDataSet.h"
#include "library/settings/QXIniFile.h"
#include "platform/registry/Registry.h"
#include "platform/reportengine/ReportExpression.h"
#include "platform/reportengine/ReportTemplate.h"
#include "readers/uslb/USLBDefs.h"
#include "tests/support/DatabaseSettingsRoot.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>

namespace {

// Words and letters that only a German text has.
const QRegularExpression GermanWord(QStringLiteral(
    "[äöüÄÖÜß]|\\b(der|die|das|den|dem|ist|nicht|wurde|werden|konnte|kann|Sie|und|oder|mit|"
    "Tabelle|Datenbank|Fehler|Verbindung|Zeile|Spalte|Programm|Benutzer|Bitte|Wollen|Soll)\\b"));

// Each test starts with the English translation loaded and a fake dialog service in place of real
// boxes. A scenario provokes a message, then ExpectEnglish checks what `dialogs` recorded, moves
// it to `shown` and empties the record for the next scenario.
class EnglishMessages : public ::testing::Test {
protected:
  void SetUp() override {
    SetCompanyName(QStringLiteral("MALTOREN AG"));
    SetProductName(QStringLiteral("Vorlan"));
    CreateQXLocalizer(QStringLiteral(QX_TRANSLATIONS_DIR), QStringLiteral("vorlan"));
    // The language is named outright while the locale is Swiss German, so English can only come
    // from the explicit choice and not from the locale.
    ChooseLanguageAtStart(QStringLiteral("ENU"), LocaleFromName(QStringLiteral("de_CH")));
    dialogs = qxtest::InstallFakeDialogService();
  }
  void TearDown() override {
    SetDialogService(nullptr);
    FinalizeQXLocalization();
  }

  // A SQLite database file of its own for each scenario; `prepare` runs on it first.
  QSqlDatabase Database(const QString &name) {
    // The name serves as both connection name and file name: "newer" opens newer.db in the
    // temporary root. Names must differ within a test, because addDatabase replaces a connection
    // that already has the name. The open is checked with EXPECT, as ASSERT cannot be used in a
    // function that returns a value.
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    connection.setDatabaseName(QDir(qxtest::TempRoot()).filePath(name + QStringLiteral(".db")));
    EXPECT_TRUE(connection.open()) << name.toStdString();
    return connection;
  }
  TCheckDataBaseOptions Options(bool force = false) {
    TCheckDataBaseOptions options;
    // Only a name handed to the check; the file really used is the one set on the connection.
    options.DatabaseName = QStringLiteral("daten.db");
    options.ContentVersion = QStringLiteral("3.0.0.0");
    options.PasswordCost = TPasswordCost::Minimum();
    options.ForceReorganise = force;
    // Does nothing, so agreeing to restore the reports touches no report files.
    options.RestoreReportFiles = [] {};
    return options;
  }
  // A database as a first start leaves it.
  void Built(const QSqlDatabase &connection) {
    // A failing ASSERT leaves only this helper, not the test that called it. The boxes of the
    // first build are dropped, so a scenario cannot pass on messages that belong to its
    // preparation.
    ASSERT_TRUE(CheckDataBase(connection, Options()).Ok);
    dialogs->Boxes.clear();
  }
  // Changes the stored version so that the next check takes the database for a newer or an older
  // one. UPDATE alters only a row that exists, so Built must have run before.
  static void SetStructure(const QSqlDatabase &connection, const char *value) {
    ExecSQL(connection,
            QStringLiteral(
                "UPDATE \"DatabaseVersion\" SET \"Value\" = ? WHERE \"VersionType\" = 'StructureVersion'"),
            {QString::fromLatin1(value)});
  }
  // Every box shown so far, and every text given, must be free of German.
  void ExpectEnglish(const QString &scenario, const QStringList &texts = {}) {
    QStringList all = texts;
    for (const qxtest::TShownBox &box : dialogs->Boxes)
      all << box.Text;
    // Without this, a scenario that shows nothing would pass, because the loop below would have no
    // text to test.
    EXPECT_FALSE(all.isEmpty()) << scenario.toStdString() << ": no message";
    for (const QString &text : all)
      EXPECT_FALSE(text.contains(GermanWord)) << scenario.toStdString() << ": " << text.toStdString();
    // The texts are kept for the exact comparison at the end of the test, while the boxes are
    // cleared so that the next scenario has to produce its own.
    shown += all;
    dialogs->Boxes.clear();
  }

  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
  QStringList shown;
};

// Runs through the database check, the module and the data sets in turn. Each stage adds its texts
// to `shown`, and the closing loop looks there for exact sentences, so a stage that is removed or
// no longer speaks can fail the test at its end.
TEST_F(EnglishMessages, TheDatabaseCheckTheModuleAndTheDataSetsSpeakEnglish) {
  // Prepare brings the database into the state wanted, Force goes into the options as
  // ForceReorganise, and Answers are the replies the fake dialogs give during the check itself.
  const struct {
    const char *Name;
    std::function<void(const QSqlDatabase &)> Prepare;
    bool Force;
    std::deque<TModalResult> Answers;
  } checks[] = {
      {"newer",
       [&](const QSqlDatabase &db) {
         Built(db);
         SetStructure(db, "2010050301");
       },
       false,
       {}},
      {"reorganise", [&](const QSqlDatabase &db) { Built(db); }, true, {mrYes, mrYes}},
      {"foreign",
       [](const QSqlDatabase &db) { ExecSQL(db, QStringLiteral("CREATE TABLE \"Fremd\" (x INTEGER)")); },
       false,
       {mrNo}},
      {"failed step",
       [&](const QSqlDatabase &db) {
         Built(db);
         // An older structure version gives the check an update to carry out, which then meets the
         // view made below.
         SetStructure(db, "2009120100");
         // Tables and views share one set of names in SQLite, so the table has to go before a view
         // can take its name. The view can be read like the table but cannot be altered like one.
         ExecSQL(db, QStringLiteral("DROP TABLE \"UserActions\""));
         ExecSQL(db, QStringLiteral("CREATE VIEW \"UserActions\" AS SELECT 1 AS \"PK\""));
       },
       false,
       {mrYes}},
  };
  for (const auto &check : checks) {
    SCOPED_TRACE(check.Name);
    const QSqlDatabase connection = Database(QString::fromLatin1(check.Name));
    check.Prepare(connection);
    // Set only after Prepare, since Prepare may run a whole check through Built, and that check
    // could use up replies meant for this one.
    dialogs->Answers = check.Answers;
    // The result is ignored; only the boxes shown on the way matter here.
    CheckDataBase(connection, Options(check.Force));
    ExpectEnglish(QString::fromLatin1(check.Name));
  }
  {
    // A file that is no database, and a folder that does not exist.
    const QString text = QDir(qxtest::TempRoot()).filePath(QStringLiteral("text.db"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 31 bytes repeated 300 times make 9300 bytes, well over the 100 bytes of a SQLite header, so
    // the file is refused for its content and not for being short or empty. An empty file would
    // count as a new database.
    file.write(QByteArray("Sehr geehrte Damen und Herren,\n").repeated(300));
    file.close();
    for (const QString &name : {text, QStringLiteral("/nonexistent/folder/daten.db")}) {
      // Unlike in Database(), the connection is handed over unopened, so the failure arises inside
      // the check and is told by it.
      QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      connection.setDatabaseName(name);
      CheckDataBase(connection, Options());
      ExpectEnglish(name);
    }
  }

  // The database module: a lost connection that the operator gives up, and a change of the file.
  qxtest::FakeClock clock; // the attempts within the time-out do not wait
  auto root = QXCreate<qxtest::TDatabasesRoot>();
  root->Load();
  TQXSSDBJet *jet = root->Databases->Jet;
  jet->SetFileName(QDir(qxtest::TempRoot()).filePath(QStringLiteral("modul.db")));
  {
    TDMDB module;
    // Giving up the connection ends the program; with a callback that does nothing, the test
    // process lives on and can read the message.
    module.OnTerminate = [] {};
    module.SetDatabase(jet);
    module.SetConnectGate(false);
    // Builds modul.db, so that the connection lost below is one that worked before. The boxes of
    // this build are then dropped.
    ASSERT_TRUE(module.CheckDataBase(false, Options()));
    dialogs->Boxes.clear();
    TQXADOTable &settings = module.Table(TableSettings);
    // A QSqlDatabase is a handle to a shared connection, so closing this copy also closes it for
    // the module. The new name takes effect at the next open, and that open fails because SQLite
    // creates a missing file but not the missing folder "fehlt".
    QSqlDatabase connection = module.Data();
    connection.close();
    connection.setDatabaseName(QDir(qxtest::TempRoot()).filePath(QStringLiteral("fehlt/modul.db")));
    // One "no" to the question whether to try again ends the attempts, and OpenTable then returns
    // false.
    dialogs->Answers = {mrNo};
    EXPECT_FALSE(module.OpenTable(settings, true));
    ExpectEnglish(QStringLiteral("lost connection"));

    dialogs->Answers = {mrYes};
    // text.db is the plain file written earlier in this test, so no path below it can be opened or
    // created. This step relies on that earlier block.
    const QString unreachable = QDir(qxtest::TempRoot()).filePath(QStringLiteral("text.db/neu.db"));
    EXPECT_FALSE(module.ChangeDatabaseFile(jet, unreachable));
    ExpectEnglish(QStringLiteral("change of the file"));
  }

  // The data sets: a table that is missing, and what a program may do wrong with one.
  const QSqlDatabase connection = Database(QStringLiteral("datasets"));
  Built(connection);
  // Describes a table that was not created in this database, with no columns, since opening it is
  // expected to fail before they matter.
  TQXADOTable missing(connection, TSQLTable{QStringLiteral("Fehlt"), {}});
  EXPECT_FALSE(missing.OpenTable(0, true));
  EXPECT_FALSE(DataSetTableExistsMsg(missing));
  // Called for its question alone. Its box, like those of the two calls above, is checked together
  // with the collected errors further down.
  ConfirmReorganisation(QStringLiteral("daten.db"));
  TQXADOTable settings(connection, ApplicationTable(TableSettings));
  QStringList errors;
  // Collects the message of a database error in `errors`. An exception of another type is not
  // caught here and fails the test.
  const auto error = [&errors](const std::function<void()> &action) {
    try {
      action();
      errors << QStringLiteral("no error");
    } catch (const EQXDatabaseError &e) {
      errors << e.Message();
    }
  };
  // The order of the steps brings out a different refusal each time: reading while closed, writing
  // while open but not in edit mode, writing an unknown column in edit mode, and editing without a
  // row.
  error([&] { settings.FieldValue(QStringLiteral("CardUnit")); });
  settings.Open();
  error([&] { settings.SetFieldValue(QStringLiteral("CardUnit"), QStringLiteral("EUR")); });
  settings.Edit();
  error([&] { settings.SetFieldValue(QStringLiteral("Fehlt"), 1); });
  ExecSQL(connection, QStringLiteral("DELETE FROM \"Settings\""));
  // Closed and opened again so that the data set reads the table as it is after the DELETE, with
  // no row left.
  settings.Close();
  settings.Open();
  error([&] { settings.Edit(); });
  ExpectEnglish(QStringLiteral("data sets"), errors);

  // A few exactly, as the operator reads them.
  for (const char *expected :
       {"The database was made by a newer version of the program! Update the program to the newest version.",
        "Restore all reports? Any changes made to them will be lost!",
        "The connection to the database was lost or cannot be made. Try to connect again?",
        "The program will now end. Changes not saved are lost.", "Table Fehlt does not exist!",
        "The table Settings is not open.", "The table Settings has no row to edit."})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                             << shown.join('\n').toStdString();
}

// The failures of the settings files, of report templates and their
// expressions, of conversions and of class names, and the card and reader
// words: one representative of each, as the operator reads it.
TEST_F(EnglishMessages, TheFilesReportsConversionsAndCardWordsSpeakEnglish) {
  const QString folder = qxtest::TempRoot();
  // Returns the text instead of collecting it, and catches every std::exception, as the cases
  // below throw errors of different kinds.
  const auto error = [](const std::function<void()> &action) {
    try {
      action();
    } catch (const std::exception &e) {
      return QString::fromUtf8(e.what());
    }
    return QStringLiteral("no error");
  };
  // Text runs only when the loop reaches its case, so changes to the registry stay within that
  // case. The positions expected count from 1: in the template, column 19 is the ">" that closes
  // the start tag, where the missing name is certain; "1 +" has three characters, so its end is
  // position 4.
  const struct {
    const char *Group;
    std::function<QString()> Text;
    QString Expected;
  } cases[] = {
      {"registry root that refuses changes",
       [&] {
         SetRegistryRootReadOnly(HKEY_LOCAL_MACHINE, true);
         // The error is caught inside the call, so the line that makes the root writable again is
         // reached even though CreateKey throws.
         const QString text = error([] {
           TRegistry registry;
           registry.SetRootKey(HKEY_LOCAL_MACHINE);
           registry.CreateKey(QStringLiteral("Software\\Vorlan"));
         });
         SetRegistryRootReadOnly(HKEY_LOCAL_MACHINE, false);
         return text;
       },
       "The key 'Software\\Vorlan' cannot be created: The registry HKEY_LOCAL_MACHINE is read-only."},
      {"registry file locked by another program",
       [&] {
         TRegistry registry;
         // The key is opened, and created if need be, before the lock is taken; otherwise this
         // step could already fail instead of the write under test.
         registry.OpenKey(QStringLiteral("Software"), true);
         const QString file =
             QDir(qEnvironmentVariable("QX_REGISTRY_DIR")).filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
         QLockFile lock(file + QStringLiteral(".lock"));
         EXPECT_TRUE(lock.tryLock(0));
         // With no waiting time the write fails at once. The time-out is set back afterwards, and
         // the lock is released when the case returns.
         SetRegistryLockTimeout(0);
         const QString text = error([&] { registry.WriteInteger(QStringLiteral("Counter"), 1); });
         SetRegistryLockTimeout(10000);
         // The path changes from run to run, so a fixed mark takes its place before the
         // comparison.
         return QString(text).replace(file, QStringLiteral("<file>"));
       },
       "The value 'Counter' cannot be written: The registry file <file> is locked by another program."},
      {"INI file in a missing folder",
       [&] {
         return error([&] {
           TQXIniFile(folder + QStringLiteral("/missing/vorlan.ini"))
               .WriteString(QStringLiteral("Main"), QStringLiteral("Counter"), QStringLiteral("1"));
         });
       },
       QStringLiteral("The file \"%1/missing/vorlan.ini\" cannot be written: the folder is missing.")
           .arg(folder)},
      {"report template that does not parse",
       [&] { return error([] { ParseReportTemplate("<report copies=\"2\"></report>"); }); },
       "Error in the report template, line 1, column 19: The report has no name (attribute name)."},
      {"report expression that does not parse",
       [&] { return error([] { TReportText::Parse(QStringLiteral("Total: [1 +]")); }); },
       "Invalid expression '1 +': unexpected end at position 4."},
      {"hexadecimal text", [&] { return error([] { HexToStr(QStringLiteral("zz")); }); },
       "'$zz' is not a valid integer value"},
      {"amount of money", [&] { return error([] { Currency::Parse(QStringLiteral("ten")); }); },
       "'ten' is not a valid amount of money"},
      {"range", [] { return ERangeError().Message(); }, "Range check error"},
      {"class name", [&] { return error([] { QXClassRegistry().Create(QStringLiteral("TNoSuchClass")); }); },
       "The class TNoSuchClass is not registered"},
      {"card type", [] { return CardTypeName(TQXCardType::qxEmpty); }, "Empty card"},
      {"card user", [] { return CardUserName(TQXCardUser::uUser3); }, "User 3 / Key set 3"},
      {"USLB terminal's answer", [] { return USLBResultText(1); }, "No card in the station!"},
  };
  for (const auto &check : cases) {
    SCOPED_TRACE(check.Group);
    const QString text = check.Text();
    EXPECT_EQ(text.toStdString(), check.Expected.toStdString());
    ExpectEnglish(QString::fromLatin1(check.Group), {text});
  }
}

// The application's error box, in a program of its own: an exception of no
// known kind is told as an unknown error.
TEST_F(EnglishMessages, TheApplicationsErrorBoxSpeaksEnglish) {
  QProcess helper;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The helper is a separate process and does not share the translation loaded by SetUp; it learns
  // of its own through the environment, which must be set before the start.
  environment.insert(QStringLiteral("QX_HELPER_TRANSLATION"),
                     QStringLiteral(QX_TRANSLATIONS_DIR "/vorlan.ENU.qm"));
  helper.setProcessEnvironment(environment);
  helper.start(QStringLiteral(QX_APP_TEST_HELPER), {QStringLiteral("exceptions")});
  ASSERT_TRUE(helper.waitForFinished(60000));
  const QStringList lines = QString::fromUtf8(helper.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  // The whole output line has to match, including the number of mtError, so an unknown error shown
  // as another kind of box fails too.
  EXPECT_TRUE(lines.contains(QStringLiteral("dialog %1 [Helfer] Unknown error").arg(mtError)))
      << lines.join('\n').toStdString();
}

// The settings files are read before the language is chosen; their damage is
// told once the program's window is up, in the language chosen by then.
TEST_F(EnglishMessages, ADamagedSettingsFileIsToldInTheLanguageChosen) {
  // Undoes what SetUp prepared, so that the damage is reported with neither a translation nor a
  // dialog service present. Only then are both set up again and the report told; reporting after
  // the language was chosen would not test the delay.
  SetDialogService(nullptr);
  FinalizeQXLocalization();
  ReportDamagedFile(QStringLiteral("/reg/HKEY_CURRENT_USER.reg"), QStringLiteral("/reg/kopie"));
  CreateQXLocalizer(QStringLiteral(QX_TRANSLATIONS_DIR), QStringLiteral("vorlan"));
  ChooseLanguageAtStart(QStringLiteral("ENU"), LocaleFromName(QStringLiteral("de_CH")));
  dialogs = qxtest::InstallFakeDialogService();
  TellDamagedFiles();
  // ASSERT, because the next check reads the first box and must not run when there is none.
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            "The settings file \"/reg/HKEY_CURRENT_USER.reg\" is damaged; what could not be "
            "read is skipped. The damaged file is kept as \"/reg/kopie\".");
  ExpectEnglish(QStringLiteral("damaged settings file"));
}

} // namespace
