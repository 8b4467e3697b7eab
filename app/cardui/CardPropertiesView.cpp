/*
 * Builds a group box with a bold description label above a read-only notes field and fills both
 * from the entry selected in the card administration. The constructor leaves the box hidden;
 * Refresh fetches the stored entry, fills the fields and decides whether the box shows. No copy of
 * the entry is kept here, so Refresh has to be called again after the selection or the data
 * changed.
 */
#include "app/cardui/CardPropertiesView.h"

#include "app/controller/ControllerPorts.h"
#include "app/database/DataBaseRows.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFCardPropertiesView::TFCardPropertiesView(ICardAdministration &administration, QWidget *parent)
    : QWidget(parent), m_Administration(administration) {
  setObjectName(QStringLiteral("FCardPropertiesView"));
  GBCardProperties = new QGroupBox(QStringLiteral("Karteneigenschaften"), this);
  GBCardProperties->setObjectName(QStringLiteral("GBCardProperties"));
  PCardDescription = new QLabel(GBCardProperties);
  PCardDescription->setObjectName(QStringLiteral("PCardDescription"));
  PCardDescription->setTextFormat(Qt::PlainText); // a description is shown as typed
  PCardDescription->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  PCardDescription->setMargin(3);
  QFont bold = PCardDescription->font();
  bold.setBold(true);
  PCardDescription->setFont(bold);
  MNotes = new QPlainTextEdit(GBCardProperties);
  MNotes->setObjectName(QStringLiteral("MNotes"));
  MNotes->setReadOnly(true);

  auto *box = new QVBoxLayout(GBCardProperties);
  box->addWidget(PCardDescription);
  box->addWidget(MNotes, 1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GBCardProperties);
  GBCardProperties->setVisible(false);
}

void TFCardPropertiesView::Refresh() {
  const std::optional<TCardEntry> entry = m_Administration.SelectedStoredEntry(
      {TCardNodeType::ntGroup, TCardNodeType::ntValueCard, TCardNodeType::ntRootGroup});
  if (entry) {
    // An entry of any series but srSeries0 shows the fixed texts of its series, and its stored
    // description and notes are ignored.
    const bool rootTexts = entry->Series != TCardSeries::srSeries0;
    PCardDescription->setText(rootTexts ? RootGroupDescription(entry->Series) : entry->Description);
    // Laying the notes out again costs more than the read: only new notes are set.
    if (const QString &notes = rootTexts ? RootGroupNotes(entry->Series) : entry->Notes;
        notes != MNotes->toPlainText())
      MNotes->setPlainText(notes);
  }
  // Without an entry the previous texts stay in the fields, but are hidden along with the box.
  GBCardProperties->setVisible(entry.has_value());
}
