#pragma once

// The database a benchmark run works on: a new SQLite file in a temporary
// folder, or a new database of its own on a PostgreSQL server, dropped again at
// the end. Both are reached through the program's connection strings.
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

struct TServerAddress {
  QString Host;
  int Port = 5432;
  QString User;
};

// The server a run works on for --database KIND: "postgresql" asks for the
// server the test command names (QX_TEST_PGHOST, QX_TEST_PGPORT,
// QX_TEST_PGUSER), "sqlite" for none, no kind for that server where one is
// named. Raises EQXDatabaseError on another kind or a missing server.
std::optional<TServerAddress> BenchServer(const QString &kind);

class TBenchDatabase {
public:
  // A SQLite file in a new temporary folder.
  TBenchDatabase();
  // A new database on the server.
  explicit TBenchDatabase(const TServerAddress &server);
  ~TBenchDatabase();
  TBenchDatabase(const TBenchDatabase &) = delete;
  TBenchDatabase &operator=(const TBenchDatabase &) = delete;

  QSqlDatabase Connection() const;
  // The kind, version and place of the database, for the report.
  QString Description() const;

private:
  void Open(const QString &connectionString);

  std::unique_ptr<QTemporaryDir> m_folder;
  QString m_connectionName;
  QString m_adminConnectionName;
  QString m_serverDatabase;
  QString m_place;
};

// The memory the process holds now (VmRSS), in MB.
double ResidentMB();
// The heap the process has allocated and not freed now (malloc's count, also
// of what it maps), in MB: what an object held in the process takes.
double HeapMB();
