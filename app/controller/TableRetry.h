#pragma once

// Statements that another workstation's lock may refuse for a moment: run
// again until they succeed or the time-out has passed.
#include "library/core/QXLogging.h"
#include "library/core/QXTiming.h"
#include "library/database/QXDBError.h"

#include <QString>

#include <cstdint>

// Rows are written within this time, retried while the database refuses them.
constexpr uint64_t TableTimeOutMs = 5000;
constexpr uint64_t TableRetryPauseMs = 100;

// Runs `operation` until it succeeds or the time-out has passed; false then,
// with the database's last refusal logged under `what`.
template <class F> bool WithinTimeOut(const QString &what, F operation) {
  const uint64_t start = GetTickCount();
  for (;;) {
    try {
      operation();
      return true;
    } catch (const EQXDatabaseError &e) {
      if (TimeElapsed(start, TableTimeOutMs)) {
        GeneralLogger()->SendError(what + QLatin1String(": ") + e.Message() + QLatin1Char(' ') +
                                       e.DatabaseText(),
                                   QStringLiteral("TDM"));
        return false;
      }
    }
    WaitMs(TableRetryPauseMs);
  }
}
