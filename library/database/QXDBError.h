#pragma once

// The error of the database layer: the operator's text, the database's own
// text for the log, and why the database refused, where it says so.
#include "library/core/QXExceptions.h"

// Why a database refused a statement or a connection.
enum class TDBFailure {
  Other,
  Locked,         // another workstation or program holds a lock longer than the wait allows
  ReadOnly,       // the database file, its folder or the server's database cannot be written
  NotADatabase,   // the file is no database this program can read
  Damaged,        // the database's pages or indexes are damaged
  DiskFull,       // the disk of the database file or of the server is full
  InputOutput,    // the disk or the network drive failed to read or write
  OutOfMemory,    // the computer or the server has no memory left for the statement
  ServerBusy,     // the server takes no further connection
  ConnectionLost, // the server cannot be reached (any more)
};

class EQXDatabaseError : public EQXException {
public:
  explicit EQXDatabaseError(QString message, QString databaseText = QString(),
                            TDBFailure failure = TDBFailure::Other)
      : EQXException(std::move(message)), m_DatabaseText(std::move(databaseText)), m_Failure(failure) {}

  // The driver's or server's message, empty when the error is our own.
  const QString &DatabaseText() const { return m_DatabaseText; }
  TDBFailure Failure() const { return m_Failure; }
  // The database cannot be used at all as it stands (locked, read-only, no
  // database, unreachable), as opposed to a statement that failed.
  bool AccessFailure() const { return m_Failure != TDBFailure::Other; }

private:
  QString m_DatabaseText;
  TDBFailure m_Failure;
};
