/*
 * Lets the user clear the operator number, ignore it or overwrite it with a new one. Execute
 * preselects the choice that matches the number passed in, runs the dialog and turns the checked
 * button back into a number. The button ids equal the TMode values, so the checked id alone
 * carries the choice from the constructor through RGModeChanged to the result. Cancel leaves the
 * caller's number untouched.
 */
#include "app/dialogs/OperatorNo.h"

#include "app/cardui/DialogButtons.h"
#include "app/database/GlobalSettings.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXResourceString.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr const char *Unit = "OperatorNo";

QX_RESOURCESTRING(SCaption, Unit, "Betreibernummer");
QX_RESOURCESTRING(SFunction, Unit, "Funktion");
QX_RESOURCESTRING(SDelete, Unit, "Löschen");
QX_RESOURCESTRING(SIgnore, Unit, "Ignorieren");
QX_RESOURCESTRING(SOverwrite, Unit, "Überschreiben mit");

} // namespace

TFOperatorNo::TFOperatorNo(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FOperatorNo"));
  setWindowTitle(SCaption.Load());
  auto *group = new QGroupBox(SFunction.Load(), this);
  group->setObjectName(QStringLiteral("GBMode"));
  RGMode = new QButtonGroup(this);
  auto *modes = new QVBoxLayout(group);
  // The captions stand in the order of TMode, because the loop index becomes the button's id,
  // which Execute and RGModeChanged compare with omDelete, omIgnore and omOverwrite.
  const TResourceString *captions[] = {&SDelete, &SIgnore, &SOverwrite};
  for (int i = 0; i < 3; ++i) {
    RBMode[i] = new QRadioButton(captions[i]->Load(), group);
    RGMode->addButton(RBMode[i], i);
    modes->addWidget(RBMode[i]);
  }
  NEOperatorNo = new QSpinBox(group);
  NEOperatorNo->setObjectName(QStringLiteral("NEOperatorNo"));
  NEOperatorNo->setRange(MinNumber, MaxNumber);
  auto *number = new QHBoxLayout;
  number->addSpacing(fontMetrics().averageCharWidth() * 3);
  number->addWidget(NEOperatorNo);
  number->addStretch();
  modes->addLayout(number);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(OkCancelButtons(this, BBOK, BBCancel));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // idClicked comes only from a click and not from setChecked, so Execute has to call
  // RGModeChanged itself after preselecting a button.
  connect(RGMode, &QButtonGroup::idClicked, this, &TFOperatorNo::RGModeChanged);
}

int TFOperatorNo::Execute(quint16 &operatorNo) {
  m_EnergyUser = GlobalSettings().User() == TQXCardUser::uUser8;
  // The energy cards need a number: below 1000 it is raised to 1000.
  NEOperatorNo->setValue(m_EnergyUser ? std::max<int>(operatorNo, MinNumber) : operatorNo);
  // With energy cards the mode stays omOverwrite whatever the number is. Otherwise 0 selects
  // omDelete, 99 selects omIgnore and 1234 stays with omOverwrite. For 0 and 99 the spin box has
  // already clamped its value to 1000, which is what a switch to overwriting starts from.
  TMode mode = omOverwrite;
  if (!m_EnergyUser && operatorNo == Deleted)
    mode = omDelete;
  else if (!m_EnergyUser && operatorNo == Ignored)
    mode = omIgnore;
  RBMode[omDelete]->setEnabled(!m_EnergyUser);
  RBMode[omIgnore]->setEnabled(!m_EnergyUser);
  RBMode[mode]->setChecked(true);
  RGModeChanged();
  if (exec() != QDialog::Accepted)
    return mrCancel;
  switch (RGMode->checkedId()) {
  case omDelete:
    operatorNo = Deleted;
    break;
  case omIgnore:
    operatorNo = Ignored;
    break;
  // The spin box keeps the value within 1000 to 9999, so the cast to quint16 loses nothing.
  default:
    operatorNo = quint16(NEOperatorNo->value());
  }
  return mrOk;
}

void TFOperatorNo::RGModeChanged() {
  const bool overwrite = RGMode->checkedId() == omOverwrite;
  NEOperatorNo->setEnabled(overwrite);
  if (overwrite)
    NEOperatorNo->setFocus();
}
