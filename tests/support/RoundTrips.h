#pragma once

// The round trips a PostgreSQL connection makes to its server while the count
// lives, as the client's protocol trace shows them: each answer the server
// ends with "ready for query" (a statement sent whole, a prepare, a run of a
// prepared statement, a BEGIN or a COMMIT). On a connection of another
// database nothing is counted and Available() answers false.
#include <QSqlDatabase>
#include <QString>

#include <cstdio>

namespace qxtest {

class TRoundTrips {
public:
  explicit TRoundTrips(const QSqlDatabase &connection);
  ~TRoundTrips();
  TRoundTrips(const TRoundTrips &) = delete;
  TRoundTrips &operator=(const TRoundTrips &) = delete;

  bool Available() const { return m_Handle != nullptr; }
  // Since the count began or was last cleared.
  int Count();
  // What the client sent since then, one message a line, for failure messages.
  QString Sent();
  void Clear();

private:
  QByteArray Traced();

  void *m_Handle = nullptr;
  FILE *m_File = nullptr;
  char *m_Buffer = nullptr;
  size_t m_Size = 0;
  size_t m_From = 0;
};

} // namespace qxtest
