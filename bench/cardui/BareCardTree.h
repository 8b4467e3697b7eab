#pragma once

// The card administration's tree read by bare C clients on libsqlite3 or
// libpq directly, every row copied out into plain structures:
//   - the least client: one statement for the whole table, the hierarchy
//     built in memory (below each entry its root groups, groups and value
//     cards, each in the statement's order of description and key);
//   - the former road: one statement per shown entry and node kind.
// And a value card's row read by its key, as a fresh statement.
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
  // The tree of the active entries, one statement.
  virtual TBareCardTree Load() = 0;
  // The same tree, one statement per entry and kind.
  virtual TBareCardTree LoadByLevel() = 0;
  // The row of that key; false when there is none.
  virtual bool ReadRow(int64_t pk, TBareCardRow &row) = 0;
};

// An open SQLite file.
class TBareSQLite : public TBareClient {
public:
  explicit TBareSQLite(const std::string &file);
  ~TBareSQLite() override;
  TBareCardTree Load() override;
  TBareCardTree LoadByLevel() override;
  bool ReadRow(int64_t pk, TBareCardRow &row) override;

private:
  sqlite3 *m_db = nullptr;
};

// An open PostgreSQL connection.
class TBarePostgreSQL : public TBareClient {
public:
  explicit TBarePostgreSQL(const std::string &connectionInfo);
  ~TBarePostgreSQL() override;
  TBareCardTree Load() override;
  TBareCardTree LoadByLevel() override;
  bool ReadRow(int64_t pk, TBareCardRow &row) override;

private:
  pg_conn *m_conn = nullptr;
};

// The statement of the whole tree, active entries.
extern const char *const kBareTreeSQL;
