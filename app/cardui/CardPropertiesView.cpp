#include "app/cardui/CardPropertiesView.h"

#include "app/controller/ControllerPorts.h"
#include "app/database/DataBaseTables.h"
#include "app/database/DataModule.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFCardPropertiesView::TFCardPropertiesView(TDMDB &database, ICardAdministration &administration,
                                           QWidget *parent)
    : QWidget(parent), m_Database(database), m_Administration(administration) {
  setObjectName(QStringLiteral("FCardPropertiesView"));
  GBCardProperties = new QGroupBox(QStringLiteral("Karteneigenschaften"), this);
  GBCardProperties->setObjectName(QStringLiteral("GBCardProperties"));
  PCardDescription = new QLabel(GBCardProperties);
  PCardDescription->setObjectName(QStringLiteral("PCardDescription"));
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
  TQXADOTable &cards = m_Database.Table(TableCards);
  const bool wasOpen = cards.Active();
  bool shown = false;
  if (cards.OpenTable(0, false)) {
    try {
      TCardProperties *card = m_Administration.SelectedCard(
          {TCardNodeType::ntGroup, TCardNodeType::ntValueCard, TCardNodeType::ntRootGroup});
      shown = card && card->Locate();
      if (shown) {
        PCardDescription->setText(card->Description());
        MNotes->setPlainText(card->Notes());
      }
    } catch (const Exception &) {
      shown = false; // nothing to show when the row cannot be read
    }
  }
  if (!wasOpen)
    cards.Close();
  GBCardProperties->setVisible(shown);
}
