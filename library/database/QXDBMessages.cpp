#include "library/database/QXDBMessages.h"

#include <QTextStream>

TModalResult DBMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                       TMsgDlgBtn defaultButton) {
  if (const std::shared_ptr<IQXDialogService> service = DialogService())
    return service->MessageBox(text, QString(), type, buttons, defaultButton);
  QTextStream(stderr) << text << Qt::endl;
  return ModalResultOf(defaultButton);
}
