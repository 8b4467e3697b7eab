#include "tests/support/RoundTrips.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

#include <cstdlib>

namespace qxtest {

TRoundTrips::TRoundTrips(const QSqlDatabase &connection) {
  const QVariant handle = connection.driver()->handle();
  const QByteArrayView type(handle.typeName());
  if (connection.driverName() != QLatin1String("QPSQL") || (type != "PGconn*" && type != "pg_conn*"))
    return;
  m_File = open_memstream(&m_Buffer, &m_Size);
  if (!m_File)
    return;
  m_Handle = *static_cast<PGconn *const *>(handle.constData());
  PQtrace(static_cast<PGconn *>(m_Handle), m_File);
  PQsetTraceFlags(static_cast<PGconn *>(m_Handle), PQTRACE_SUPPRESS_TIMESTAMPS);
}

TRoundTrips::~TRoundTrips() {
  if (m_Handle)
    PQuntrace(static_cast<PGconn *>(m_Handle));
  if (m_File)
    std::fclose(m_File);
  std::free(m_Buffer);
}

QByteArray TRoundTrips::Traced() {
  if (!m_File)
    return {};
  std::fflush(m_File);
  return QByteArray(m_Buffer + m_From, qsizetype(m_Size - m_From));
}

int TRoundTrips::Count() {
  return int(Traced().count("B\t5\tReadyForQuery"));
}

QString TRoundTrips::Sent() {
  QStringList sent;
  for (const QByteArray &line : Traced().split('\n'))
    if (line.startsWith("F\t"))
      sent << QString::fromUtf8(line);
  return sent.join(QLatin1Char('\n'));
}

void TRoundTrips::Clear() {
  if (!m_File)
    return;
  std::fflush(m_File);
  m_From = m_Size;
}

} // namespace qxtest
