/*
 * Asks for a card and turns it into a user number in the controller. A card reaches CardInserted
 * either from ShowModal, for one already inserted, or from outside while the dialog is open;
 * ReadLogonCard judges it and LogOn passes the user on. m_LoggedOn carries the result when no
 * dialog is showing, accept does so otherwise.
 */
#include "app/dialogs/CardLogon.h"

#include "app/database/GlobalSettings.h"
#include "app/dialogs/KeyCards.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXResourceString.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *Unit = "CardLogon";

QX_RESOURCESTRING(SCaption, Unit, "Benutzeranmeldung");
QX_RESOURCESTRING(SInsertAdministrationCard, Unit, "Stecken Sie die Verwaltungskarte in den Kartenleser...");
QX_RESOURCESTRING(SInsertKeyCard, Unit,
                  "Stecken Sie Ihre Key Card oder Verwaltungskarte in den Kartenleser...");
QX_RESOURCESTRING(SCancel, Unit, "Abbrechen");

// The space the text leaves to the window's edges.
constexpr int TextMargin = 44;

} // namespace

TFCardLogon::TFCardLogon(TDM &dm, TDMDB &database, QWidget *parent)
    : QDialog(parent), m_DM(dm), m_Database(database) {
  setObjectName(QStringLiteral("FCardLogon"));
  setWindowTitle(SCaption.Load());
  LIdentity = new QLabel(this);
  LIdentity->setObjectName(QStringLiteral("LIdentity"));
  LIdentity->setAlignment(Qt::AlignCenter);
  SBCancel = new QPushButton(SCancel.Load(), this);
  SBCancel->setObjectName(QStringLiteral("SBCancel"));
  connect(SBCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(LIdentity);
  layout->addWidget(SBCancel);
}

int TFCardLogon::ShowModal() {
  m_LoggedOn = false;
  if (CardManager()->CardPresent())
    CardInserted();
  // Comes after the first attempt, so that a card event does not cut into it, and before exec,
  // which waits for such an event.
  m_DM.SetIgnoreCardEvents(false);
  if (m_LoggedOn)
    return mrOk;
  return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TFCardLogon::showEvent(QShowEvent *event) {
  const bool administrationCard = GlobalSettings().SecurityMode() == TSecurityMode::smMasterCard;
  LIdentity->setText((administrationCard ? SInsertAdministrationCard : SInsertKeyCard).Load());
  // Measured in the label's font after the text is set: 300 pixels of text give a window of 344,
  // and the two widgets fill it between the layout margins.
  const int width = LIdentity->fontMetrics().horizontalAdvance(LIdentity->text()) + TextMargin;
  setFixedWidth(width);
  const int inner = width - layout()->contentsMargins().left() - layout()->contentsMargins().right();
  LIdentity->setFixedWidth(inner);
  SBCancel->setFixedWidth(inner);
  ArmAutoLogoff(m_DM);
  QDialog::showEvent(event);
}

void TFCardLogon::LogOn(int userID) {
  m_DM.SetUserID(userID);
  m_LoggedOn = true;
  // Before exec there is no dialog to close; ShowModal then sees m_LoggedOn and returns mrOk.
  if (isVisible())
    accept();
}

void TFCardLogon::CardInserted() {
  if (!m_DM.ReaderActive() || !m_DM.CheckCard(true))
    return;
  if (const std::optional<TLogonCard> card = ReadLogonCard(m_Database))
    LogOn(card->Administration ? 0 : card->KeyCard.PK);
}
