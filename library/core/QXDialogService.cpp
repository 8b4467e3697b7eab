#include "library/core/QXDialogService.h"

#include <QTextStream>

#include <mutex>

namespace {

struct TServiceSlot {
  std::mutex Mutex;
  std::shared_ptr<IQXDialogService> Service;
};

TServiceSlot &Slot() {
  static TServiceSlot *slot = new TServiceSlot;
  return *slot;
}

} // namespace

std::shared_ptr<IQXDialogService> DialogService() {
  std::lock_guard lock(Slot().Mutex);
  return Slot().Service;
}

std::shared_ptr<IQXDialogService> SetDialogService(std::shared_ptr<IQXDialogService> service) {
  std::lock_guard lock(Slot().Mutex);
  return std::exchange(Slot().Service, std::move(service));
}

TModalResult ShowOperatorMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 TMsgDlgBtn defaultButton) {
  if (const std::shared_ptr<IQXDialogService> service = DialogService())
    return service->MessageBox(text, QString(), type, buttons, defaultButton);
  QTextStream(stderr) << text << Qt::endl;
  return ModalResultOf(defaultButton);
}
