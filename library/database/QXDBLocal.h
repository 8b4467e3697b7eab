#pragma once

// The rows of a SQLite statement that Qt's driver prepared, stepped here on
// SQLite's own statement: values are bound and read as Qt's driver binds and
// reads them, without a QVariant made of every value of every row.
#include "library/database/QXDBRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <functional>
#include <memory>

// Runs the prepared query's statement with the values and answers its rows;
// `done` runs when the rows are no longer read, and keeps the query until
// then. Null, with the error, when the statement fails before its first row,
// or when the query holds no SQLite statement of the connection.
std::unique_ptr<TQXRowSource> StepLocalRows(const QSqlDatabase &connection, QSqlQuery &prepared,
                                            const QVariantList &values, std::function<void()> done,
                                            QSqlError &error);
