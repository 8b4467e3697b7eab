#pragma once

// The buttons "&OK" (the default) and "&Abbrechen" of the card dialogs.
#include <QDialogButtonBox>
#include <QPushButton>

// A button box of the dialog that accepts and rejects it; `ok` and `cancel`
// receive the buttons, named BBOK and BBCancel.
inline QDialogButtonBox *OkCancelButtons(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel) {
  auto *buttons = new QDialogButtonBox(dialog);
  ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("BBOK"));
  ok->setDefault(true);
  cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BBCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}
