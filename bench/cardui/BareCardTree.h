#pragma once

// The card administration's tree read by a bare C client: the same statement
// per node kind, prepared once per read, every row copied out into plain
// structures, on libsqlite3 or libpq directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct pg_conn;

struct TBareCardRow {
  int64_t PK = 0;
  int CardNumber = 0;
  int Status = 0;
  int64_t Parent = 0;
  int Type = 0;
  std::string Description;
  int Series = 0;
  std::string Notes;
};

struct TBareCardNode {
  TBareCardRow Row;
  std::vector<size_t> Children;
};

struct TBareCardTree {
  std::vector<TBareCardNode> Nodes; // node 0 is the top
  int Queries = 0;
};

// The keys of the nodes in the order they are shown.
std::vector<int64_t> ShownKeys(const TBareCardTree &tree);

class TBareClient {
public:
  virtual ~TBareClient() = default;
  // The tree of the active entries.
  virtual TBareCardTree Load() = 0;
};

// An open SQLite file.
class TBareSQLite : public TBareClient {
public:
  explicit TBareSQLite(const std::string &file);
  ~TBareSQLite() override;
  TBareCardTree Load() override;

private:
  sqlite3 *m_db = nullptr;
};

// An open PostgreSQL connection.
class TBarePostgreSQL : public TBareClient {
public:
  explicit TBarePostgreSQL(const std::string &connectionInfo);
  ~TBarePostgreSQL() override;
  TBareCardTree Load() override;

private:
  pg_conn *m_conn = nullptr;
};

// The statement of one level, active entries, with SQLite's '?' or
// PostgreSQL's '$n' placeholders.
extern const char *const kBareLevelSQLite;
extern const char *const kBareLevelPostgreSQL;
