/*
 * Gives code below the user interface access to the dialog service held by the library's services,
 * which are looked up on each call.
 */
#include "library/core/QXDialogService.h"

#include "library/core/QXLibraryServices.h"

#include <QTextStream>

std::shared_ptr<IQXDialogService> DialogService() {
  const TQXLibraryServices *scope = QXService<TQXLibraryServices>();
  return scope ? scope->DialogService() : nullptr;
}

std::shared_ptr<IQXDialogService> SetDialogService(std::shared_ptr<IQXDialogService> service) {
  TQXLibraryServices *scope = QXService<TQXLibraryServices>();
  return scope ? scope->SetDialogService(std::move(service)) : nullptr;
}

TModalResult ShowOperatorMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 TMsgDlgBtn defaultButton) {
  if (const std::shared_ptr<IQXDialogService> service = DialogService())
    return service->MessageBox(text, QString(), type, buttons, defaultButton);
  // With nobody to ask, the default button counts as the answer, so callers should choose a
  // harmless default.
  QTextStream(stderr) << text << Qt::endl;
  return ModalResultOf(defaultButton);
}
