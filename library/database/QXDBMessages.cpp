/*
 * Hands text, type and buttons unchanged to ShowOperatorMessage and returns its result.
 */
#include "library/database/QXDBMessages.h"

TModalResult DBMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                       TMsgDlgBtn defaultButton) {
  return ShowOperatorMessage(text, type, buttons, defaultButton);
}
