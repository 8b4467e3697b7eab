/*
 * Shows a modal dialog in which the user picks all data or a span of days. Execute copies the
 * filter into the widgets, runs the dialog and writes the widgets back into the filter. The date
 * edits can be used only while the restricted choice is on.
 */
#include "app/reports/RangeSelection.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QDateEdit *NewDateEdit(const QString &name, QWidget *parent) {
  auto *edit = new QDateEdit(parent);
  edit->setObjectName(name);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  return edit;
}

} // namespace

TFReportRangeSelection::TFReportRangeSelection(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FReportRangeSelection"));
  setWindowTitle(QStringLiteral("Bereichsauswahl"));

  auto *group = new QGroupBox(QStringLiteral("Auswahl"), this);
  group->setObjectName(QStringLiteral("RGRange"));
  // Both radio buttons have the group box as parent, which makes them exclusive: checking one
  // clears the other.
  m_All = new QRadioButton(QStringLiteral("Alles"), group);
  m_All->setObjectName(QStringLiteral("RBAll"));
  m_Restricted = new QRadioButton(QStringLiteral("Eingeschränkt:"), group);
  m_Restricted->setObjectName(QStringLiteral("RBRestricted"));
  m_From = NewDateEdit(QStringLiteral("DEFrom"), group);
  m_To = NewDateEdit(QStringLiteral("DETo"), group);

  auto *dates = new QHBoxLayout;
  dates->addSpacing(20);
  dates->addWidget(m_From);
  dates->addWidget(new QLabel(QStringLiteral(" bis "), group));
  dates->addWidget(m_To);
  dates->addStretch();
  auto *groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(m_All);
  groupLayout->addWidget(m_Restricted);
  groupLayout->addLayout(dates);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // Ties the dialog to the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // One connection is enough, since toggled fires when this button is switched on and when the
  // other one switches it off.
  connect(m_Restricted, &QRadioButton::toggled, this, &TFReportRangeSelection::RGRangeChanging);
}

void TFReportRangeSelection::RGRangeChanging() {
  const bool restricted = m_Restricted->isChecked();
  m_From->setEnabled(restricted);
  m_To->setEnabled(restricted);
}

void TFReportRangeSelection::Load(const TReportRangeFilter &Filter) {
  // Filter.Active is not read, so the dialog opens on "Alles" even if the last choice was
  // restricted.
  m_All->setChecked(true);
  m_From->setDate(Filter.From);
  m_To->setDate(Filter.To);
  // Needed because toggled fires only on a change: on a new dialog the restricted button is
  // already off, and the date edits would stay enabled.
  RGRangeChanging();
}

// The dates are stored even when everything is chosen, so the next Load shows them again.
void TFReportRangeSelection::Store(TReportRangeFilter &Filter) const {
  Filter.Active = m_Restricted->isChecked();
  Filter.From = m_From->date();
  Filter.To = m_To->date();
}

int TFReportRangeSelection::Execute(TReportRangeFilter &Filter) {
  Load(Filter);
  const int result = exec();
  // Runs for either result, so Filter changes on Cancel as well; the caller must look at the
  // returned result.
  Store(Filter);
  return result;
}
