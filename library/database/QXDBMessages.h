#pragma once

// Messages of the database layer to the operator: through the dialog service,
// or on standard error in a program without one.
#include "library/core/QXDialogService.h"

// The modal result of the button pressed; without a dialog service the default
// button's result.
TModalResult DBMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons = {mbOK},
                       TMsgDlgBtn defaultButton = mbOK);
