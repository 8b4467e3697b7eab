/*
 * A dialog of fixed size around one amount field; each Execute sets the field up afresh, runs the
 * dialog modally and hands the amount back only when it was accepted.
 */
#include "app/cardui/VorlanValue.h"

#include "app/cardui/DialogButtons.h"
#include "app/controller/DataModule.h"
#include "library/core/QXDialogService.h"
#include "library/core/ui/QXNumEdit.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// In whole currency units, so the field ends at 650.00.
constexpr int MaxValue = 650;
}

TFVorlanValue::TFVorlanValue(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FVorlanValue"));
  setWindowTitle(QStringLiteral("Ladebetrag"));
  NEValue = new TQXNumEdit(this);
  NEValue->setObjectName(QStringLiteral("NEValue"));
  NEValue->SetMaxValue(Currency::FromUnits(MaxValue));

  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("&Betrag:"), NEValue);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(OkCancelButtons(this, BBOK, BBCancel));
  // Taken after the layout is filled, as sizeHint depends on it.
  setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

int TFVorlanValue::Execute(Currency &value, bool IntegersOnly, int Decimals) {
  NEValue->SetIntegersOnly(IntegersOnly);
  NEValue->SetFormatSettings(RegionalFormatSettings());
  NEValue->SetDisplayFormat(TDM::ValueDisplayFormat(Decimals));
  NEValue->SetValue(value);
  NEValue->setFocus();
  // With everything selected, the first digit typed replaces the old amount.
  NEValue->selectAll();
  const int result = exec() == QDialog::Accepted ? mrOk : mrCancel;
  // After a cancel the caller's amount stays as it was passed in.
  if (result == mrOk)
    value = NEValue->Value();
  return result;
}
