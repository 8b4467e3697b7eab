#pragma once

// The operator texts of the Omnikey reader's results and statuses.
#include "library/core/QXDialogService.h"

#include <QString>

#include <cstdint>

struct TOKMessage {
  QString Text;
  TMsgDlgType Type;
};

// The text and dialog kind of a failure code (not 0).
TOKMessage OKMessage(uint32_t Code);
// True for 0; otherwise, when ShowError, shows the code's text with an OK button.
bool OKCheckResult(uint32_t Code, bool ShowError);
