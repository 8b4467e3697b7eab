/*
 * Takes CheckDataBase() through the states a database can be in at program start and checks its
 * result, the dialogs shown and what was written. The fixture swaps in a fake dialog service that
 * records each box and supplies prepared answers, so a test sets the answers first, calls Check()
 * and then inspects the boxes. Most tests begin with Existing(), which builds a current database,
 * and then damage or age it. The version rows act as the main witness: their values tell what was
 * decided, and their times whether anything was rewritten.
 */
#include "app/database/DataBaseTables.h"
#include "app/database/DataBaseVersion.h"
#include "app/database/UCSTables.h"
#include "library/core/QXLogging.h"
#include "library/database/QXDBTables.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"

#include "QXVersionResource.h"

#include <QFileInfo>

namespace {

// Versions are stored as text in DatabaseVersion, so the number is compared as a string.
const QString Structure = QString::number(ProgramStructureVersion);

class CheckDataBaseOn : public qxtest::DatabaseTest {
protected:
  // The base SetUp() has to be called here because this override replaces it.
  void SetUp() override {
    DatabaseTest::SetUp();
    dialogs = qxtest::InstallFakeDialogService();
  }
  // Supplies fixed options so that the expected rows do not change with the program version, and
  // the minimum password cost so that creating the users stays quick.
  TCheckDataBaseResult Check(bool force = false, const QString &content = QStringLiteral("3.0.0.0")) {
    TCheckDataBaseOptions options;
    options.ForceReorganise = force;
    options.DatabaseName = QStringLiteral("daten.sqlite");
    options.ContentVersion = content;
    options.PasswordCost = TPasswordCost::Minimum();
    return Check(options);
  }
  // Used directly by tests that need options the short form does not offer, such as
  // RestoreReportFiles.
  TCheckDataBaseResult Check(const TCheckDataBaseOptions &options) { return CheckDataBase(Db(), options); }
  // A database as a first start leaves it.
  void Existing() {
    // On failure this leaves only the helper, and the calling test continues. Clearing the boxes
    // afterwards lets tests count just the dialogs of their own calls.
    ASSERT_TRUE(Check().Ok);
    dialogs->Boxes.clear();
  }
  // A null value stores NULL. Being an UPDATE, this has no effect if the row of that type is
  // absent.
  void SetVersion(const char *type, const char *value) {
    ExecSQL(Db(), QStringLiteral("UPDATE \"DatabaseVersion\" SET \"Value\" = ? WHERE \"VersionType\" = ?"),
            {value ? QVariant(QString::fromLatin1(value)) : QVariant(), QString::fromLatin1(type)});
  }
  // Every version row as "type=value@time", by type.
  QStringList VersionRows() {
    QStringList rows;
    QSqlQuery query = ExecSQL(Db(), QStringLiteral("SELECT \"VersionType\", \"Value\", \"LastChange\" "
                                                   "FROM \"DatabaseVersion\" ORDER BY \"VersionType\""));
    while (query.next())
      rows << query.value(0).toString() + "=" + query.value(1).toString() + "@" + query.value(2).toString();
    return rows;
  }
  QStringList VersionValues() {
    QStringList rows;
    // Keeps the part before the first @, so values can be compared without the time of writing. A
    // null value gives "StructureVersion=".
    for (const QString &row : VersionRows())
      rows << row.section(QLatin1Char('@'), 0, 0);
    return rows;
  }
  // In alphabetical order of the type, as VersionRows() sorts them.
  QStringList Expected(const QString &content = QStringLiteral("3.0.0.0")) {
    return {"ContentVersion=" + content, "StructureVersion=" + Structure, "SurfaceVersion=2"};
  }
  int Count(const char *table) {
    return Row(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)))[0].toInt();
  }
  // Boxes collects the dialogs shown. Answers is used up in order, one per question; with none
  // prepared, the default button decides.
  std::shared_ptr<qxtest::TFakeDialogService> dialogs;
};

TEST_P(CheckDataBaseOn, AnEmptyDatabaseIsBuiltWithoutQuestions) {
  const TCheckDataBaseResult result = Check();
  EXPECT_TRUE(result.Ok);
  EXPECT_TRUE(result.Reorganised);
  EXPECT_TRUE(result.NewDatabase);
  EXPECT_FALSE(result.RestartRequired);
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_EQ(VersionValues(), Expected());
  // Two root groups and the sample card.
  EXPECT_EQ(Count("Cards"), 3);
  EXPECT_EQ(Count("Settings"), 1);
  // A successful login shows that the security tables were created and filled as well, not just
  // the application tables.
  EXPECT_TRUE(ProgramUserSecurity(Db(), TPasswordCost::Minimum())
                  .Login(QStringLiteral("master"), QStringLiteral("Tamvik58")));
}

TEST_P(CheckDataBaseOn, TheTraceNamesTheDatabaseItOpens) {
  const auto sink = std::make_shared<TQXMemoryLogSink>();
  AddLogSink(sink);
  // The logger is shared by the whole process, so its former state is put back and the sink
  // removed before the next test runs.
  const bool enabled = GeneralLogger()->Enabled();
  GeneralLogger()->SetEnabled(true);
  Check();
  GeneralLogger()->SetEnabled(enabled);
  RemoveLogSink(sink);
  // SQLite is named by its absolute file path, PostgreSQL as "name on server host". An empty host
  // reads "(local)", and the port is appended only if set: host db with port 5432 gives "db:5432".
  const QString database = !IsPostgreSQL()
                               ? QFileInfo(Db().databaseName()).absoluteFilePath()
                               : Db().databaseName() + " on server " +
                                     (Db().hostName().isEmpty() ? "(local)" : Db().hostName()) +
                                     (Db().port() > 0 ? ":" + QString::number(Db().port()) : QString());
  EXPECT_EQ(sink->Lines().filter(QStringLiteral("open database")),
            QStringList({"QX_CodeSite: [TDMDB.CheckDataBase] open database " + database}));
}

// Another program's database: the question says which tables it found, and its
// default answer, as any answer but yes, leaves the database as it is.
TEST_P(CheckDataBaseOn, ADatabaseWithTablesOfItsOwnIsBuiltIntoOnlyAfterConsent) {
  ExecSQL(Db(), QStringLiteral("CREATE TABLE \"Kunden\" (\"Nr\" INTEGER, \"Name\" VARCHAR(40))"));
  ExecSQL(Db(), QStringLiteral("INSERT INTO \"Kunden\" VALUES (1, 'Muster')"));
  ExecSQL(Db(), QStringLiteral("CREATE VIEW \"Namen\" AS SELECT \"Name\" FROM \"Kunden\""));
  // The hash of the file would reveal any write, even one that leaves the tables alike. It is
  // taken for SQLite only, since a PostgreSQL database is not a single local file.
  const QByteArray before = IsPostgreSQL() ? QByteArray() : qxtest::FileSha256(Db().databaseName());

  // Forcing the reorganisation does not skip this question. No answer is prepared, so the default,
  // no, applies.
  TCheckDataBaseResult result = Check(true);
  EXPECT_FALSE(result.Ok);
  EXPECT_FALSE(result.Reorganised);
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Type, mtConfirmation);
  EXPECT_EQ(dialogs->Boxes[0].Buttons, TMsgDlgButtons({mbYes, mbNo}));
  EXPECT_EQ(dialogs->Boxes[0].DefaultButton, mbNo);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            "Die Datenbank daten.sqlite enthält Tabellen, aber keine Versionsangaben dieses Programms; sie "
            "gehört vermutlich zu einem anderen Programm (Kunden, Namen).\n\nSollen die Tabellen dieses "
            "Programms trotzdem darin angelegt werden? Legen Sie davor eine Datensicherung an.");
  EXPECT_FALSE(TableExists(TableDatabaseVersion, Db()));
  EXPECT_FALSE(TableExists(TableCards, Db()));
  if (!IsPostgreSQL()) {
    EXPECT_EQ(qxtest::FileSha256(Db().databaseName()), before);
  }

  dialogs->Boxes.clear();
  // Consent builds the tables beside the foreign ones; the view is read at the end to show that
  // both it and its table still work.
  dialogs->Answers = {mrYes};
  result = Check();
  EXPECT_TRUE(result.Ok);
  EXPECT_TRUE(result.NewDatabase);
  EXPECT_EQ(dialogs->Boxes.size(), 1u) << "the reports are written without a further question";
  EXPECT_EQ(VersionValues(), Expected());
  EXPECT_EQ(Row(QStringLiteral("SELECT \"Name\" FROM \"Namen\"")), QVariantList{QStringLiteral("Muster")});
}

TEST_P(CheckDataBaseOn, ACurrentDatabaseStartsWithoutReorganising) {
  Existing();
  const TCheckDataBaseResult result = Check();
  EXPECT_TRUE(result.Ok);
  EXPECT_FALSE(result.Reorganised);
  EXPECT_FALSE(result.NewDatabase);
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_EQ(VersionValues(), Expected());
}

TEST_P(CheckDataBaseOn, TheListsTreeAndReportsFindTheirIndexesOnNewAndExistingDatabases) {
  // Returns "table: columns" for each index, so the comparison does not depend on index names.
  // PostgreSQL cuts the columns out of the definition with a pattern, leaving out primary keys and
  // the security tables. SQLite takes what follows the first bracket, less the closing one: in
  // CREATE INDEX "i" ON "t" ("c"), 29 characters with the bracket at 25, that is 29 - 25 - 1 = 3
  // characters from 26, "c" with its quotes. Its automatic indexes have no SQL text and drop out.
  const auto indexes = [&] {
    QSqlQuery query = ExecSQL(
        Db(), IsPostgreSQL()
                  ? QStringLiteral(
                        "SELECT tablename || ': ' || substring(indexdef from '\\((.*)\\)') FROM pg_indexes "
                        "WHERE schemaname = current_schema() AND indexname NOT LIKE '%\\_PK' "
                        "AND tablename NOT LIKE 'UCS%' ORDER BY 1")
                  : QStringLiteral("SELECT tbl_name || ': ' || substr(sql, instr(sql, '(') + 1, "
                                   "length(sql) - instr(sql, '(') - 1) FROM sqlite_master "
                                   "WHERE type = 'index' AND sql IS NOT NULL ORDER BY 1"));
    QStringList found;
    while (query.next())
      found << query.value(0).toString();
    return found;
  };
  const QStringList expected = {R"(CardActions: "Card")", R"(CardActions: "DateStamp", "PK")",
                                R"(Cards: "Parent", "Type")", R"(UserActions: "DateStamp", "PK")",
                                R"(UserActions: "User")"};
  Existing();
  EXPECT_EQ(indexes(), expected);
  // A database of this structure made before the indexes gains them at the next
  // start; one with the former time indexes has them replaced.
  InsertRow(ApplicationTable(TableUserActions), {{"Type", 7}}, Db());
  for (const char *name : {"Cards_Parent_Type", "CardActions_DateStamp_Order", "CardActions_Card",
                           "UserActions_User", "UserActions_DateStamp_Order"})
    ExecSQL(Db(), QStringLiteral("DROP INDEX \"%1\"").arg(QLatin1String(name)));
  EXPECT_TRUE(indexes().isEmpty());
  // The former time index covers DateStamp alone. If it were left in place, it would appear as an
  // additional entry and the comparison below would fail.
  for (const char *table : {"CardActions", "UserActions"})
    ExecSQL(
        Db(),
        QStringLiteral("CREATE INDEX \"%1_DateStamp\" ON \"%1\" (\"DateStamp\")").arg(QLatin1String(table)));
  // The structure version still matches, so this is an ordinary start without question or
  // reorganisation, yet the indexes are put right. The single UserActions row must survive that.
  const TCheckDataBaseResult result = Check();
  EXPECT_TRUE(result.Ok);
  EXPECT_FALSE(result.Reorganised);
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_EQ(indexes(), expected);
  EXPECT_EQ(Count("UserActions"), 1);
}

TEST_P(CheckDataBaseOn, AnOlderOrUnmarkedStructureIsReorganisedAfterConfirmation) {
  // An older number, the 0 that marks a structure as invalid, a null, text that is no number, and
  // a missing row must all lead to the same question.
  const struct {
    const char *Value;
    bool Delete;
  } cases[] = {{"2009120100", false}, {"0", false}, {nullptr, false}, {"kaputt", false}, {nullptr, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Value ? c.Value : (c.Delete ? "deleted" : "null"));
    // All cases share one database. From the second round on, this call finds it current, because
    // the round before reorganised it.
    Existing();
    if (c.Delete)
      ExecSQL(Db(),
              QStringLiteral("DELETE FROM \"DatabaseVersion\" WHERE \"VersionType\" = 'StructureVersion'"));
    else
      SetVersion("StructureVersion", c.Value);
    // Only the sample card remains, so a count of 3 at the end proves that the reorganisation
    // filled in rows and did not merely write the versions.
    ExecSQL(Db(), QStringLiteral("DELETE FROM \"Cards\" WHERE \"Type\" = 2"));
    dialogs->Answers = {mrYes};
    const TCheckDataBaseResult result = Check();
    EXPECT_TRUE(result.Ok);
    EXPECT_TRUE(result.Reorganised);
    ASSERT_EQ(dialogs->Boxes.size(), 1u);
    EXPECT_EQ(dialogs->Boxes[0].Type, mtConfirmation);
    EXPECT_EQ(dialogs->Boxes[0].DefaultButton, mbNo);
    // The question shows the DatabaseName from the options, not the path of the connection.
    EXPECT_TRUE(dialogs->Boxes[0].Text.contains(QLatin1String("\n\ndaten.sqlite\n\nWollen Sie fortfahren?")));
    EXPECT_EQ(VersionValues(), Expected());
    EXPECT_EQ(Count("Cards"), 3); // the sample card and both root groups again
  }
}

TEST_P(CheckDataBaseOn, TheSwitchForcesTheReorganisationAndNoKeepsTheDatabase) {
  Existing();
  // The rows include the time of the last change, so rewriting the same values at a later time
  // would show as well.
  const QStringList before = VersionRows();
  dialogs->Answers = {mrNo};
  EXPECT_FALSE(Check(true).Ok);
  EXPECT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(VersionRows(), before);

  dialogs->Answers = {mrYes};
  const TCheckDataBaseResult result = Check(true);
  EXPECT_TRUE(result.Ok);
  EXPECT_TRUE(result.Reorganised);
  // Reorganising a database that already has the tables does not count as building a new one.
  EXPECT_FALSE(result.NewDatabase);
}

TEST_P(CheckDataBaseOn, AReorganisationRestoresTheReportsWhenTheOperatorAgrees) {
  int restored = 0;
  TCheckDataBaseOptions options;
  options.PasswordCost = TPasswordCost::Minimum();
  // Counts the calls; the callback stands in for writing the report files.
  options.RestoreReportFiles = [&] { ++restored; };
  ASSERT_TRUE(Check(options).Ok); // a new database: no question
  EXPECT_EQ(restored, 1);
  EXPECT_TRUE(dialogs->Boxes.empty());

  ASSERT_TRUE(Check(options).Ok); // nothing to reorganise
  EXPECT_EQ(restored, 1);

  options.ForceReorganise = true;
  // The first answer accepts the reorganisation, the second declines the reports. Declining them
  // still counts as success and leaves the counter at 1.
  dialogs->Answers = {mrYes, mrNo};
  ASSERT_TRUE(Check(options).Ok);
  EXPECT_EQ(restored, 1);
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[1].Text, "Sollen alle Berichte und Auswertungen wiederhergestellt "
                                    "werden? Dadurch gehen allfällige Änderungen verloren!");
  // The boxes are not cleared here, so only the counter is checked: it rises from 1 to 2.
  dialogs->Answers = {mrYes, mrYes};
  ASSERT_TRUE(Check(options).Ok);
  EXPECT_EQ(restored, 2);
}

TEST_P(CheckDataBaseOn, ANewerDatabaseIsRefusedAndLeftUntouched) {
  Existing();
  // A structure number above the program's own marks the database as newer.
  SetVersion("StructureVersion", "2010050301");
  SetVersion("SurfaceVersion", "1"); // would otherwise be raised
  const QStringList before = VersionRows();
  // Both a forced reorganisation and a different content version would normally cause writing. The
  // refusal must come before either, and before the surface version is raised.
  const TCheckDataBaseResult result = Check(true, QStringLiteral("2.9.0.0"));
  EXPECT_FALSE(result.Ok);
  EXPECT_FALSE(result.RestartRequired);
  EXPECT_FALSE(result.Reorganised);
  // The only box is the warning, so the operator was not asked about reorganising first.
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            "Die Datenbank ist mit einer neueren Programmversion erstellt worden! Führen Sie ein "
            "Update auf die neuste Version durch.");
  EXPECT_EQ(dialogs->Boxes[0].Type, mtWarning);
  EXPECT_EQ(dialogs->Boxes[0].Buttons, TMsgDlgButtons({mbCancel}));
  // Compares times too, and the surface version must still be 1.
  EXPECT_EQ(VersionRows(), before);
}

TEST_P(CheckDataBaseOn, AnOldSurfaceVersionIsRaisedAndTheProgramRestartsOnce) {
  // The cast gives both list elements the type const char *, without which the loop's list type
  // could not be deduced. The null stands for a missing row.
  for (const char *surface : {"1", static_cast<const char *>(nullptr)}) {
    Existing();
    if (surface)
      SetVersion("SurfaceVersion", surface);
    else
      ExecSQL(Db(),
              QStringLiteral("DELETE FROM \"DatabaseVersion\" WHERE \"VersionType\" = 'SurfaceVersion'"));
    // The version is already raised in this call, but the result is not Ok, so that the caller
    // restarts instead of going on. The next check then finds the raised value and passes, which
    // prevents an endless series of restarts.
    const TCheckDataBaseResult first = Check();
    EXPECT_FALSE(first.Ok);
    EXPECT_TRUE(first.RestartRequired);
    EXPECT_EQ(VersionValues(), Expected());
    const TCheckDataBaseResult second = Check();
    EXPECT_TRUE(second.Ok);
    EXPECT_FALSE(second.RestartRequired);
    EXPECT_TRUE(dialogs->Boxes.empty());
  }
}

TEST_P(CheckDataBaseOn, AnUpdatedProgramChangesOnlyTheContentVersion) {
  Existing();
  const TCheckDataBaseResult result = Check(false, QStringLiteral("3.1.0.0"));
  EXPECT_TRUE(result.Ok);
  EXPECT_FALSE(result.Reorganised);
  // The content version is text of its own and follows the program without a question; structure
  // and surface keep their values.
  EXPECT_EQ(VersionValues(), Expected(QStringLiteral("3.1.0.0")));
}

TEST_P(CheckDataBaseOn, AFailedReorganisationIsRolledBackAndMarkedForANewAttempt) {
  Existing();
  SetVersion("StructureVersion", "2009120100");
  ExecSQL(Db(), QStringLiteral("DELETE FROM \"Cards\" WHERE \"Type\" = 2"));
  // Users comes before UserActions in the creation order. It is therefore created again before the
  // view stops the run, and its absence afterwards proves the rollback.
  ExecSQL(Db(), QStringLiteral("DROP TABLE \"Users\""));
  ExecSQL(Db(), QStringLiteral("DROP TABLE \"UserActions\""));
  ExecSQL(Db(), QStringLiteral("CREATE VIEW \"UserActions\" AS SELECT 1 AS \"PK\""));
  dialogs->Answers = {mrYes};

  const TCheckDataBaseResult result = Check();
  EXPECT_FALSE(result.Ok);
  // First the confirmation, then the warning that names the table that failed.
  ASSERT_EQ(dialogs->Boxes.size(), 2u);
  EXPECT_EQ(dialogs->Boxes[1].Type, mtWarning);
  EXPECT_TRUE(dialogs->Boxes[1].Text.contains(QLatin1String("Tabelle UserActions")))
      << dialogs->Boxes[1].Text.toStdString();
  EXPECT_FALSE(TableExists(TableUsers, Db()));
  EXPECT_EQ(Count("Cards"), 1); // the root groups were not added
  // The 0 must outlive the rollback. It is lower than any real structure version, so the next
  // start asks for the reorganisation again.
  EXPECT_EQ(Row(QStringLiteral("SELECT \"Value\" FROM \"DatabaseVersion\" WHERE \"VersionType\" = "
                               "'StructureVersion'")),
            QVariantList{QStringLiteral("0")});
}

TEST_P(CheckDataBaseOn, AFailedFirstBuildLeavesTheDatabaseEmpty) {
  // The view alone makes the database count as one with content, so the consent question appears
  // and needs a yes. The second box reports the failure.
  ExecSQL(Db(), QStringLiteral("CREATE VIEW \"UserActions\" AS SELECT 1 AS \"PK\""));
  dialogs->Answers = {mrYes}; // build into the database that holds the view
  EXPECT_FALSE(Check().Ok);
  EXPECT_EQ(dialogs->Boxes.size(), 2u);
  for (const TSQLTable &table : ApplicationTables()) {
    // This name belongs to the view created above, so it says nothing about the rollback.
    if (table.Name != TableUserActions) {
      EXPECT_FALSE(TableExists(table.Name, Db())) << table.Name.toStdString();
    }
  }
  EXPECT_FALSE(TableExists(QStringLiteral("UCS_USERS"), Db()));
}

TEST_P(CheckDataBaseOn, SaveVersionReplacesAllRows) {
  Existing();
  // A row of an unknown type, which must be gone after SaveVersion(): the three known rows are all
  // that is left.
  ExecSQL(Db(), QStringLiteral("INSERT INTO \"DatabaseVersion\" (\"VersionType\") VALUES ('Other')"));
  SaveVersion(Db(), QStringLiteral("4.0.0.0"));
  EXPECT_EQ(VersionValues(), Expected(QStringLiteral("4.0.0.0")));
  // Despite its name it removes no row: it sets the structure version to 0 and leaves the other
  // two as they are.
  DeleteVersion(Db());
  EXPECT_EQ(VersionValues(),
            QStringList({"ContentVersion=4.0.0.0", "StructureVersion=0", "SurfaceVersion=2"}));
}

// Needs no working database and so does without the fixture, which means installing the fake
// dialogs itself.
TEST(DataBaseVersion, AnUnreachableDatabaseIsNamedToTheOperator) {
  auto dialogs = qxtest::InstallFakeDialogService();
  // A connection name of its own keeps the default connection untouched. SQLite creates a missing
  // file but not a missing folder, so this path cannot be opened.
  QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gone"));
  connection.setDatabaseName(QStringLiteral("/nonexistent/folder/daten.sqlite"));
  TCheckDataBaseOptions options;
  options.DatabaseName = QStringLiteral("daten.sqlite");
  EXPECT_FALSE(CheckDataBase(connection, options).Ok);
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Type, mtError);
  EXPECT_EQ(dialogs->Boxes[0].Text,
            "Auf die daten.sqlite konnte nicht zugegriffen werden. Wenden Sie sich an den "
            "Administrator, falls der Fehler wieder auftritt.\n\nDer Ordner \"/nonexistent/folder\" "
            "existiert nicht.");
}

TEST(DataBaseVersion, TheContentVersionIsTheProgramsFileVersion) {
  EXPECT_EQ(ProgramContentVersion(), QStringLiteral(QX_VERSION_FILE_VERSION));
  // Options created without further settings already carry the program's own version; the fixture
  // replaces it with a fixed one.
  EXPECT_EQ(TCheckDataBaseOptions().ContentVersion, ProgramContentVersion());
}

QX_INSTANTIATE_DATABASE_TEST(CheckDataBaseOn);

} // namespace
