#pragma once

// The least bare C client of the card administration's tree, on libsqlite3 or
// libpq directly: one statement for the entries of the filter, every row
// copied once into the node array, the hierarchy built in memory (below each
// entry its root groups, groups and value cards, each in the statement's order
// of description and key). And a value card's row read by its key, as a fresh
// statement.
#include <cstdint>
#include <deque>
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

struct TBareCardTree {
  std::deque<TBareCardRow> Nodes; // node 0 is the top, the others in the statement's order; never moved
  // The children of node n: Children[First[n] .. First[n + 1]), in the order shown.
  std::vector<uint32_t> First;
  std::vector<uint32_t> Children;
};

// The keys of the nodes in the order they are shown.
std::vector<int64_t> ShownKeys(const TBareCardTree &tree);

class TBareClient {
public:
  virtual ~TBareClient() = default;
  // The tree of the active entries, one statement.
  virtual TBareCardTree Load() = 0;
  // The row of that key; false when there is none.
  virtual bool ReadRow(int64_t pk, TBareCardRow &row) = 0;
};

// An open SQLite file.
class TBareSQLite : public TBareClient {
public:
  explicit TBareSQLite(const std::string &file);
  ~TBareSQLite() override;
  TBareCardTree Load() override;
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
  bool ReadRow(int64_t pk, TBareCardRow &row) override;

private:
  pg_conn *m_conn = nullptr;
};

// The statement of the whole tree, active entries.
extern const char *const kBareTreeSQL;
