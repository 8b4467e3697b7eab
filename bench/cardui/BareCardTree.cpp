/*
 * Reads the card table directly through the C interfaces of SQLite and PostgreSQL, as a whole tree
 * or one row at a time. Both Load methods run the same statement, append the rows behind an
 * artificial root at index 0 and let Link build the child lists. These lie in one array, Children,
 * where First[n] to First[n + 1] bounds the children of node n. ShownKeys then walks the lists
 * from the root. Database errors surface as std::runtime_error.
 */
#include "bench/cardui/BareCardTree.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

// Both loaders read the columns by position, so their order here is part of the contract. "PK"
// settles equal descriptions, which keeps the order of siblings repeatable.
const char *const kBareTreeSQL =
    R"(SELECT "PK", "CardNumber", "Status", "Parent", "Type", "Description", "Series" FROM "Cards" WHERE "Status" IN (0) ORDER BY "Description", "PK")";

namespace {

// With SELECT * the positions come from the table itself: its first seven columns must match
// kBareTreeSQL, and an eighth is read as well.
const char *const kBareRowSQLite = R"(SELECT * FROM "Cards" WHERE "PK" = ?)";
const char *const kBareRowPostgreSQL = R"(SELECT * FROM "Cards" WHERE "PK" = $1)";
constexpr int kValueCard = 1;

// Root groups, groups, value cards: the order below each entry; -1 for a kind not shown.
int KindRank(int type) {
  return type == 2 ? 0 : type == 0 ? 1 : type == kValueCard ? 2 : -1;
}

// The root must be the first node, because Link files entries with Parent 0 under index 0.
TBareCardTree NewTree() {
  TBareCardTree tree;
  tree.Nodes.push_back({});
  tree.Nodes[0].Description = "Kartenverwaltung";
  tree.Nodes[0].Type = 255;
  return tree;
}

// Lists the children of every node, per parent and kind in the statement's order.
void Link(TBareCardTree &tree) {
  // A counting sort: count the entries per parent and kind, turn the counts into offsets, then
  // place the nodes. It keeps the statement's order within each kind without sorting again.
  const size_t nodes = tree.Nodes.size();
  std::unordered_map<int64_t, uint32_t> byKey;
  byKey.reserve(nodes);
  for (uint32_t node = 1; node < nodes; ++node)
    byKey.emplace(tree.Nodes[node].PK, node);
  // The place of each node among its parent's: parent * 3 + kind.
  std::vector<uint32_t> place(nodes, UINT32_MAX);
  // Counts go one slot higher, so that the sums become start offsets. With a root group as node 1
  // and a value card under it as node 2, the places are 0 and 5, Children becomes 1, 2 and First
  // becomes 0, 1, 2, 2.
  std::vector<uint32_t> start(nodes * 3 + 1, 0);
  for (uint32_t node = 1; node < nodes; ++node) {
    const TBareCardRow &row = tree.Nodes[node];
    const int rank = KindRank(row.Type);
    const auto parent = row.Parent == 0 ? byKey.end() : byKey.find(row.Parent);
    // A kind not shown or a parent that was not loaded leaves the node out of every list. Its own
    // children are still filed under it, but no walk from the root reaches them.
    if (rank < 0 || (row.Parent != 0 && parent == byKey.end()))
      continue;
    place[node] = (row.Parent == 0 ? 0 : parent->second) * 3 + uint32_t(rank);
    ++start[place[node] + 1];
  }
  for (size_t i = 1; i < start.size(); ++i)
    start[i] += start[i - 1];
  tree.Children.resize(start.back());
  // The cursors advance while placing, so they are a copy; First still needs the original offsets.
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (uint32_t node = 1; node < nodes; ++node)
    if (place[node] != UINT32_MAX)
      tree.Children[next[place[node]]++] = node;
  tree.First.resize(nodes + 1);
  // Each node owns three slots, one per kind, so every third offset starts a node. The extra entry
  // at the end closes the last node's range.
  for (size_t node = 0; node <= nodes; ++node)
    tree.First[node] = start[node * 3];
}

// SQLite returns a null pointer for NULL, which std::string must not be given.
std::string Text(const unsigned char *text) {
  return text ? std::string(reinterpret_cast<const char *>(text)) : std::string();
}

} // namespace

// Lists the keys depth first, each parent before its children and the root's own key in front.
std::vector<int64_t> ShownKeys(const TBareCardTree &tree) {
  std::vector<int64_t> keys;
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const uint32_t node = pending.back();
    pending.pop_back();
    keys.push_back(tree.Nodes[node].PK);
    if (tree.Nodes[node].Type == kValueCard) // value cards hold no entries
      continue;
    // Pushed backwards, so the first child is popped first. The test compares before it
    // decrements, so an empty range ends at once even at index 0.
    for (uint32_t i = tree.First[node + 1]; i-- > tree.First[node];)
      pending.push_back(tree.Children[i]);
  }
  return keys;
}

// --- SQLite

TBareSQLite::TBareSQLite(const std::string &file) {
  // Opened read-only, a missing file is an error and is not created.
  if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("sqlite3_open_v2: " + std::string(sqlite3_errmsg(m_db)));
}

TBareSQLite::~TBareSQLite() {
  sqlite3_close(m_db);
}

TBareCardTree TBareSQLite::Load() {
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(m_db, kBareTreeSQL, -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error("sqlite3_prepare_v2: " + std::string(sqlite3_errmsg(m_db)));
  TBareCardTree tree = NewTree();
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW)
    tree.Nodes.push_back({sqlite3_column_int64(statement, 0),
                          sqlite3_column_int(statement, 1),
                          sqlite3_column_int(statement, 2),
                          sqlite3_column_int64(statement, 3),
                          sqlite3_column_int(statement, 4),
                          Text(sqlite3_column_text(statement, 5)),
                          sqlite3_column_int(statement, 6),
                          {}});
  // Finalized before the check, so the statement is also released when an error is thrown.
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE)
    throw std::runtime_error("sqlite3_step: " + std::string(sqlite3_errmsg(m_db)));
  Link(tree);
  return tree;
}

bool TBareSQLite::ReadRow(int64_t pk, TBareCardRow &row) {
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(m_db, kBareRowSQLite, -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error("sqlite3_prepare_v2: " + std::string(sqlite3_errmsg(m_db)));
  // Parameters count from 1, result columns from 0.
  sqlite3_bind_int64(statement, 1, pk);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  if (found)
    row = {sqlite3_column_int64(statement, 0), sqlite3_column_int(statement, 1),
           sqlite3_column_int(statement, 2),   sqlite3_column_int64(statement, 3),
           sqlite3_column_int(statement, 4),   Text(sqlite3_column_text(statement, 5)),
           sqlite3_column_int(statement, 6),   Text(sqlite3_column_text(statement, 7))};
  sqlite3_finalize(statement);
  return found;
}

// --- PostgreSQL

TBarePostgreSQL::TBarePostgreSQL(const std::string &connectionInfo)
    : m_conn(PQconnectdb(connectionInfo.c_str())) {
  if (PQstatus(m_conn) != CONNECTION_OK)
    throw std::runtime_error("PQconnectdb: " + std::string(PQerrorMessage(m_conn)));
}

TBarePostgreSQL::~TBarePostgreSQL() {
  PQfinish(m_conn);
}

namespace {

// Passes a good result on to the caller, who must clear it, and clears a bad one itself. The
// message comes from the connection and so survives PQclear; a null result counts as a failure.
PGresult *Checked(PGresult *result, pg_conn *connection, const char *what) {
  if (PQresultStatus(result) == PGRES_TUPLES_OK)
    return result;
  PQclear(result);
  throw std::runtime_error(std::string(what) + ": " + PQerrorMessage(connection));
}

TBareCardRow RowOf(const PGresult *result, int row) {
  // Values arrive as text. NULL reads as an empty string and becomes 0, so a card without a parent
  // lands under the root.
  const auto number = [&](int column) { return std::strtoll(PQgetvalue(result, row, column), nullptr, 10); };
  const auto text = [&](int column) {
    return std::string(PQgetvalue(result, row, column), size_t(PQgetlength(result, row, column)));
  };
  // The tree statement returns seven columns, so the eighth is read only for a SELECT * row.
  return {number(0),      int(number(1)), int(number(2)), number(3),
          int(number(4)), text(5),        int(number(6)), PQnfields(result) > 7 ? text(7) : std::string()};
}

} // namespace

TBareCardTree TBarePostgreSQL::Load() {
  PGresult *result = Checked(PQexec(m_conn, kBareTreeSQL), m_conn, "PQexec");
  TBareCardTree tree = NewTree();
  const int rows = PQntuples(result);
  for (int row = 0; row < rows; ++row)
    tree.Nodes.push_back(RowOf(result, row));
  PQclear(result);
  Link(tree);
  return tree;
}

bool TBarePostgreSQL::ReadRow(int64_t pk, TBareCardRow &row) {
  const std::string key = std::to_string(pk);
  const char *values[] = {key.c_str()};
  // The final 0 requests text results, which RowOf needs to parse the numbers.
  PGresult *result =
      Checked(PQexecParams(m_conn, kBareRowPostgreSQL, 1, nullptr, values, nullptr, nullptr, 0), m_conn,
              "PQexecParams");
  const bool found = PQntuples(result) > 0;
  if (found)
    row = RowOf(result, 0);
  PQclear(result);
  return found;
}
