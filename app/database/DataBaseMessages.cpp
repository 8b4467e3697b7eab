/*
 * Forwards operator messages to DBMessage and reports failures in two steps, first the log entry,
 * then the dialog.
 */
#include "app/database/DataBaseMessages.h"

#include "library/core/QXLogging.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBMessages.h"

TModalResult DataBaseMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                             TMsgDlgBtn defaultButton) {
  return DBMessage(text, type, buttons, defaultButton);
}

void ReportDatabaseError(const Exception &error) {
  // The pointer cast yields null for other exceptions, so those are shown but not logged here.
  const auto *databaseError = dynamic_cast<const EQXDatabaseError *>(&error);
  if (databaseError && !databaseError->DatabaseText().isEmpty())
    GeneralLogger()->SendError(error.Message() + QLatin1String(": ") + databaseError->DatabaseText());
  DataBaseMessage(error.Message(), mtError);
}
