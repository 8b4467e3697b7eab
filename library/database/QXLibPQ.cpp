// The functions of libpq this library calls, each loading libpq when first
// called: a program that works on SQLite does not carry libpq and what it
// brings (Kerberos, LDAP, TLS) at every start. A PostgreSQL connection of Qt's
// driver has libpq loaded already, and its handle is what these calls get.
#include "library/core/QXLazyLibrary.h"

#include <QtGlobal>

#include <libpq-fe.h>

namespace {

// The library's soname: the interface libpq-fe.h describes, unchanged since PostgreSQL 8.
constexpr const char *LibPQName = "libpq.so.5";

TQXLazyLibrary &LibPQ() {
  static TQXLazyLibrary library{LibPQName};
  return library;
}

template <class Function> Function Resolve(const char *name) {
  QString error;
  void *function = LibPQ().Symbol(name, &error);
  // Only a PostgreSQL connection leads here, and its driver has loaded libpq.
  if (!function)
    qFatal("%s: %s cannot be loaded: %s", LibPQName, name, qPrintable(error));
  return reinterpret_cast<Function>(function);
}

} // namespace

// Defines libpq's function `name`, which passes its arguments on to the library's.
#define QX_LIBPQ_FORWARD(Result, name, Parameters, Arguments)                                                \
  Result name Parameters {                                                                                   \
    static const auto libpq = Resolve<decltype(&::name)>(#name);                                             \
    return libpq Arguments;                                                                                  \
  }

extern "C" {

QX_LIBPQ_FORWARD(int, PQbackendPID, (const PGconn *conn), (conn))
QX_LIBPQ_FORWARD(void, PQclear, (PGresult * res), (res))
QX_LIBPQ_FORWARD(char *, PQcmdTuples, (PGresult * res), (res))
QX_LIBPQ_FORWARD(char *, PQerrorMessage, (const PGconn *conn), (conn))
QX_LIBPQ_FORWARD(PGresult *, PQexec, (PGconn * conn, const char *query), (conn, query))
QX_LIBPQ_FORWARD(PGresult *, PQexecPrepared,
                 (PGconn * conn, const char *stmtName, int nParams, const char *const *paramValues,
                  const int *paramLengths, const int *paramFormats, int resultFormat),
                 (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
QX_LIBPQ_FORWARD(int, PQfmod, (const PGresult *res, int field_num), (res, field_num))
QX_LIBPQ_FORWARD(char *, PQfname, (const PGresult *res, int field_num), (res, field_num))
QX_LIBPQ_FORWARD(void, PQfreemem, (void *ptr), (ptr))
QX_LIBPQ_FORWARD(int, PQfsize, (const PGresult *res, int field_num), (res, field_num))
QX_LIBPQ_FORWARD(Oid, PQftype, (const PGresult *res, int field_num), (res, field_num))
QX_LIBPQ_FORWARD(PGresult *, PQgetResult, (PGconn * conn), (conn))
QX_LIBPQ_FORWARD(int, PQgetisnull, (const PGresult *res, int tup_num, int field_num),
                 (res, tup_num, field_num))
QX_LIBPQ_FORWARD(int, PQgetlength, (const PGresult *res, int tup_num, int field_num),
                 (res, tup_num, field_num))
QX_LIBPQ_FORWARD(char *, PQgetvalue, (const PGresult *res, int tup_num, int field_num),
                 (res, tup_num, field_num))
QX_LIBPQ_FORWARD(int, PQnfields, (const PGresult *res), (res))
QX_LIBPQ_FORWARD(int, PQntuples, (const PGresult *res), (res))
QX_LIBPQ_FORWARD(Oid, PQoidValue, (const PGresult *res), (res))
QX_LIBPQ_FORWARD(PGresult *, PQprepare,
                 (PGconn * conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes),
                 (conn, stmtName, query, nParams, paramTypes))
QX_LIBPQ_FORWARD(char *, PQresultErrorField, (const PGresult *res, int fieldcode), (res, fieldcode))
QX_LIBPQ_FORWARD(char *, PQresultErrorMessage, (const PGresult *res), (res))
QX_LIBPQ_FORWARD(ExecStatusType, PQresultStatus, (const PGresult *res), (res))
QX_LIBPQ_FORWARD(int, PQsendQueryPrepared,
                 (PGconn * conn, const char *stmtName, int nParams, const char *const *paramValues,
                  const int *paramLengths, const int *paramFormats, int resultFormat),
                 (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
QX_LIBPQ_FORWARD(int, PQsetSingleRowMode, (PGconn * conn), (conn))
QX_LIBPQ_FORWARD(ConnStatusType, PQstatus, (const PGconn *conn), (conn))
QX_LIBPQ_FORWARD(PGTransactionStatusType, PQtransactionStatus, (const PGconn *conn), (conn))
QX_LIBPQ_FORWARD(unsigned char *, PQunescapeBytea, (const unsigned char *strtext, size_t *retbuflen),
                 (strtext, retbuflen))

} // extern "C"
