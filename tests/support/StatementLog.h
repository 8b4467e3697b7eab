#pragma once

// The statements a SQLite connection runs while the log lives, as the
// database expands them (bound values in place). Tests of what an operation
// asks of the database use it; on a PostgreSQL connection it records nothing
// and Available() answers false.
#include <QSqlDatabase>
#include <QStringList>

namespace qxtest {

class TStatementLog {
public:
  explicit TStatementLog(const QSqlDatabase &connection);
  ~TStatementLog();
  TStatementLog(const TStatementLog &) = delete;
  TStatementLog &operator=(const TStatementLog &) = delete;

  bool Available() const { return m_Handle != nullptr; }
  const QStringList &Statements() const { return m_Statements; }
  // The statements that contain the text.
  QStringList Matching(const QString &text) const { return m_Statements.filter(text); }
  void Clear() { m_Statements.clear(); }

private:
  static int Traced(unsigned type, void *context, void *statement, void *);

  void *m_Handle = nullptr;
  QStringList m_Statements;
};

// How often the SQLite connection's prepared statement of that text (with "?"
// marks) ran since it was prepared; 0 when the connection holds none (or is no
// SQLite one).
int PreparedRuns(const QSqlDatabase &connection, const QString &sql);

} // namespace qxtest
