#include "app/database/DataBaseMessages.h"

#include "library/core/QXLogging.h"
#include "library/database/QXDBError.h"

#include <QTextStream>

TModalResult DataBaseMessage(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                             TMsgDlgBtn defaultButton) {
  if (const std::shared_ptr<IQXDialogService> service = DialogService())
    return service->MessageBox(text, QString(), type, buttons, defaultButton);
  QTextStream(stderr) << text << Qt::endl;
  return ModalResultOf(defaultButton);
}

void ReportDatabaseError(const Exception &error) {
  const auto *databaseError = dynamic_cast<const EQXDatabaseError *>(&error);
  if (databaseError && !databaseError->DatabaseText().isEmpty())
    GeneralLogger()->SendError(error.Message() + QLatin1String(": ") + databaseError->DatabaseText());
  DataBaseMessage(error.Message(), mtError);
}
