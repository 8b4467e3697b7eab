#pragma once

// The database module's messages to the operator: through the dialog service,
// or on standard error in a console program.
#include "library/core/QXDialogService.h"

class Exception;

// The modal result of the button pressed; in a console program the default
// button's result.
TModalResult DataBaseMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons = {mbOK},
                             TMsgDlgBtn defaultButton = mbOK);

// Shows the failure's text as an error; the database's own text of an
// EQXDatabaseError goes to the general logger.
void ReportDatabaseError(const Exception &error);
