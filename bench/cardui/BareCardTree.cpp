#include "bench/cardui/BareCardTree.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <unordered_map>

const char *const kBareTreeSQL =
    R"(SELECT "PK", "CardNumber", "Status", "Parent", "Type", "Description", "Series" FROM "Cards" WHERE "Status" IN (0) ORDER BY "Description", "PK")";

namespace {

const char *const kBareLevelSQLite =
    R"(SELECT * FROM "Cards" WHERE (("Status" IN (0)) AND ("Parent" = ?) AND ("Type" = ?)) ORDER BY "Description", "PK")";
const char *const kBareLevelPostgreSQL =
    R"(SELECT * FROM "Cards" WHERE (("Status" IN (0)) AND ("Parent" = $1) AND ("Type" = $2)) ORDER BY "Description", "PK")";
const char *const kBareRowSQLite = R"(SELECT * FROM "Cards" WHERE "PK" = ?)";
const char *const kBareRowPostgreSQL = R"(SELECT * FROM "Cards" WHERE "PK" = $1)";

// Root groups, groups, value cards: the order below each entry.
constexpr std::array<int, 3> kKinds = {2, 0, 1};

using TLevelReader = std::function<std::vector<TBareCardRow>(size_t kind, int64_t parent)>;

void AddChildren(TBareCardTree &tree, size_t parent, const TLevelReader &read) {
  for (size_t kind = 0; kind < kKinds.size(); ++kind) {
    std::vector<TBareCardRow> rows = read(kind, tree.Nodes[parent].Row.PK);
    ++tree.Queries;
    const size_t first = tree.Nodes.size();
    for (TBareCardRow &row : rows) {
      tree.Nodes[parent].Children.push_back(tree.Nodes.size());
      tree.Nodes.push_back({std::move(row), {}});
    }
    if (kKinds[kind] != 1)
      for (size_t node = first; node < first + rows.size(); ++node)
        AddChildren(tree, node, read);
  }
}

TBareCardTree BuildTree(const TLevelReader &read) {
  TBareCardTree tree;
  tree.Nodes.push_back({});
  tree.Nodes[0].Row.Description = "Kartenverwaltung";
  tree.Nodes[0].Row.Type = 255;
  AddChildren(tree, 0, read);
  return tree;
}

// The tree from the rows of the whole table in the statement's order.
TBareCardTree BuildTree(std::vector<TBareCardRow> rows) {
  TBareCardTree tree;
  tree.Queries = 1;
  // The rows below each parent, per kind, in order.
  std::unordered_map<int64_t, std::array<std::vector<size_t>, 3>> below;
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t kind = 0; kind < kKinds.size(); ++kind)
      if (rows[row].Type == kKinds[kind])
        below[rows[row].Parent][kind].push_back(row);
  tree.Nodes.push_back({});
  tree.Nodes[0].Row.Description = "Kartenverwaltung";
  tree.Nodes[0].Row.Type = 255;
  std::vector<std::pair<size_t, size_t>> pending{{0, 0}}; // node, next kind
  while (!pending.empty()) {
    auto [node, kind] = pending.back();
    if (kind == kKinds.size()) {
      pending.pop_back();
      continue;
    }
    ++pending.back().second;
    const auto found = below.find(tree.Nodes[node].Row.PK);
    if (found == below.end())
      continue;
    const std::vector<size_t> children = std::move(found->second[kind]);
    const size_t first = tree.Nodes.size();
    for (size_t row : children) {
      tree.Nodes[node].Children.push_back(tree.Nodes.size());
      tree.Nodes.push_back({std::move(rows[row]), {}});
    }
    if (kKinds[kind] != 1)
      for (size_t child = tree.Nodes.size(); child-- > first;)
        pending.push_back({child, 0});
  }
  return tree;
}

std::string Text(const unsigned char *text) {
  return text ? std::string(reinterpret_cast<const char *>(text)) : std::string();
}

} // namespace

std::vector<int64_t> ShownKeys(const TBareCardTree &tree) {
  std::vector<int64_t> keys;
  std::vector<size_t> pending{0};
  while (!pending.empty()) {
    const size_t node = pending.back();
    pending.pop_back();
    keys.push_back(tree.Nodes[node].Row.PK);
    const auto &children = tree.Nodes[node].Children;
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return keys;
}

// --- SQLite

TBareSQLite::TBareSQLite(const std::string &file) {
  if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("sqlite3_open_v2: " + std::string(sqlite3_errmsg(m_db)));
}

TBareSQLite::~TBareSQLite() {
  sqlite3_close(m_db);
}

namespace {

TBareCardRow SQLiteRow(sqlite3_stmt *statement) {
  return {sqlite3_column_int64(statement, 0), sqlite3_column_int(statement, 1),
          sqlite3_column_int(statement, 2),   sqlite3_column_int64(statement, 3),
          sqlite3_column_int(statement, 4),   Text(sqlite3_column_text(statement, 5)),
          sqlite3_column_int(statement, 6),   Text(sqlite3_column_text(statement, 7))};
}

} // namespace

TBareCardTree TBareSQLite::Load() {
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(m_db, kBareTreeSQL, -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error("sqlite3_prepare_v2: " + std::string(sqlite3_errmsg(m_db)));
  std::vector<TBareCardRow> rows;
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW)
    rows.push_back(SQLiteRow(statement));
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE)
    throw std::runtime_error("sqlite3_step: " + std::string(sqlite3_errmsg(m_db)));
  return BuildTree(std::move(rows));
}

bool TBareSQLite::ReadRow(int64_t pk, TBareCardRow &row) {
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(m_db, kBareRowSQLite, -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error("sqlite3_prepare_v2: " + std::string(sqlite3_errmsg(m_db)));
  sqlite3_bind_int64(statement, 1, pk);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  if (found)
    row = SQLiteRow(statement);
  sqlite3_finalize(statement);
  return found;
}

TBareCardTree TBareSQLite::LoadByLevel() {
  std::array<sqlite3_stmt *, 3> statements{};
  for (size_t kind = 0; kind < kKinds.size(); ++kind) {
    if (sqlite3_prepare_v2(m_db, kBareLevelSQLite, -1, &statements[kind], nullptr) != SQLITE_OK)
      throw std::runtime_error("sqlite3_prepare_v2: " + std::string(sqlite3_errmsg(m_db)));
    sqlite3_bind_int(statements[kind], 2, kKinds[kind]);
  }
  TBareCardTree tree = BuildTree([&](size_t kind, int64_t parent) {
    sqlite3_stmt *statement = statements[kind];
    sqlite3_bind_int64(statement, 1, parent);
    std::vector<TBareCardRow> rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
      rows.push_back(SQLiteRow(statement));
    if (step != SQLITE_DONE)
      throw std::runtime_error("sqlite3_step: " + std::string(sqlite3_errmsg(m_db)));
    sqlite3_reset(statement);
    return rows;
  });
  for (sqlite3_stmt *statement : statements)
    sqlite3_finalize(statement);
  return tree;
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

std::vector<TBareCardRow> PostgreSQLRows(PGresult *result) {
  const int count = PQntuples(result);
  std::vector<TBareCardRow> rows;
  rows.reserve(size_t(count));
  const auto number = [&](int row, int column) {
    return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
  };
  for (int row = 0; row < count; ++row)
    rows.push_back({number(row, 0), int(number(row, 1)), int(number(row, 2)), number(row, 3),
                    int(number(row, 4)), PQgetvalue(result, row, 5), int(number(row, 6)),
                    PQnfields(result) > 7 ? PQgetvalue(result, row, 7) : ""});
  return rows;
}

PGresult *Checked(PGresult *result, pg_conn *connection, const char *what) {
  if (PQresultStatus(result) == PGRES_TUPLES_OK)
    return result;
  PQclear(result);
  throw std::runtime_error(std::string(what) + ": " + PQerrorMessage(connection));
}

} // namespace

TBareCardTree TBarePostgreSQL::Load() {
  PGresult *result = Checked(PQexec(m_conn, kBareTreeSQL), m_conn, "PQexec");
  std::vector<TBareCardRow> rows = PostgreSQLRows(result);
  PQclear(result);
  return BuildTree(std::move(rows));
}

bool TBarePostgreSQL::ReadRow(int64_t pk, TBareCardRow &row) {
  const std::string key = std::to_string(pk);
  const char *values[] = {key.c_str()};
  PGresult *result =
      Checked(PQexecParams(m_conn, kBareRowPostgreSQL, 1, nullptr, values, nullptr, nullptr, 0), m_conn,
              "PQexecParams");
  std::vector<TBareCardRow> rows = PostgreSQLRows(result);
  PQclear(result);
  if (rows.empty())
    return false;
  row = std::move(rows.front());
  return true;
}

TBareCardTree TBarePostgreSQL::LoadByLevel() {
  static const char *const names[] = {"bare_level_root", "bare_level_group", "bare_level_card"};
  for (const char *name : names) {
    PGresult *prepared = PQprepare(m_conn, name, kBareLevelPostgreSQL, 2, nullptr);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
    if (!ok)
      throw std::runtime_error("PQprepare: " + std::string(PQerrorMessage(m_conn)));
  }
  TBareCardTree tree = BuildTree([&](size_t kind, int64_t parent) {
    const std::string parentText = std::to_string(parent);
    const std::string typeText = std::to_string(kKinds[kind]);
    const char *values[] = {parentText.c_str(), typeText.c_str()};
    PGresult *result = Checked(PQexecPrepared(m_conn, names[kind], 2, values, nullptr, nullptr, 0), m_conn,
                               "PQexecPrepared");
    std::vector<TBareCardRow> rows = PostgreSQLRows(result);
    PQclear(result);
    return rows;
  });
  for (const char *name : names) {
    const std::string deallocate = std::string("DEALLOCATE ") + name;
    PQclear(PQexec(m_conn, deallocate.c_str()));
  }
  return tree;
}
