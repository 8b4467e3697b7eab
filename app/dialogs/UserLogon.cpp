/*
 * Obtains a login either from a typed name and password or from a key card in the reader. Execute
 * resets the card state, shows the dialog unless a card already answers, and copies the outcome
 * into the request. CardInserted works both before the dialog is shown and while it is open,
 * leaving its result in m_KeyCard and m_CardUserID. LoggedIn takes the finished request and passes
 * on the card's user ID.
 */
#include "app/dialogs/UserLogon.h"

#include "app/cardui/DialogButtons.h"
#include "app/dialogs/KeyCards.h"
#include "cards/manager/QXCardManager.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXResourceString.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *Unit = "UserLogon";

QX_RESOURCESTRING(SCaption, Unit, "Benutzeranmeldung");
QX_RESOURCESTRING(SUser, Unit, "Benutzername:");
QX_RESOURCESTRING(SPassword, Unit, "Kennwort:");
QX_RESOURCESTRING(SHint, Unit,
                  "Anmeldung mit Benutzername und Kennwort oder stecken Sie Ihre Key Card in die Station.");
QX_RESOURCESTRING(SNoUser, Unit, "Dieser Key Card ist kein Benutzer zugeordnet!");

constexpr int UserNameWidth = 30;

} // namespace

TFUserLogon::TFUserLogon(TDM &dm, TDMDB &database, QWidget *parent)
    : QDialog(parent), m_DM(dm), m_Database(database) {
  setObjectName(QStringLiteral("FUserLogon"));
  setWindowTitle(SCaption.Load());
  EUser = new QLineEdit(this);
  EUser->setObjectName(QStringLiteral("EUser"));
  EUser->setMaxLength(UserNameWidth);
  EPassword = new QLineEdit(this);
  EPassword->setObjectName(QStringLiteral("EPassword"));
  EPassword->setEchoMode(QLineEdit::Password);
  LHint = new QLabel(SHint.Load(), this);
  LHint->setObjectName(QStringLiteral("LHint"));
  LHint->setWordWrap(true);

  auto *form = new QFormLayout;
  form->addRow(SUser.Load(), EUser);
  form->addRow(SPassword.Load(), EPassword);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(LHint);
  layout->addWidget(OkCancelButtons(this, BOK, BCancel));
  const int width = fontMetrics().averageCharWidth() * 50;
  LHint->setMinimumWidth(width);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TFUserLogon::Execute(TLoginRequest &request) {
  m_KeyCard = false;
  m_CardUserID.reset();
  EUser->setText(request.UserName);
  EPassword->clear();
  // Only the first attempt uses a card already inserted. Otherwise a key card whose login was
  // refused would answer each retry without the dialog ever appearing.
  if (request.Attempt == 0 && CardManager()->CardPresent())
    CardInserted();
  const bool confirmed = m_KeyCard || exec() == QDialog::Accepted;
  request.UserName = EUser->text();
  // A key card login carries no password; the KeyCard flag tells the receiver so.
  request.Password = m_KeyCard ? QString() : EPassword->text();
  request.KeyCard = m_KeyCard;
  request.CardUserID = confirmed ? m_CardUserID : std::nullopt;
  EPassword->clear();
  return confirmed ? mrOk : mrCancel;
}

void TFUserLogon::LoggedIn(const TLoginRequest &request) {
  if (request.CardUserID)
    m_DM.SetUserID(*request.CardUserID);
}

// A name kept from the request puts the focus on the password, so after a failed attempt only that
// has to be typed.
void TFUserLogon::showEvent(QShowEvent *event) {
  (EUser->text().isEmpty() ? EUser : EPassword)->setFocus();
  ArmAutoLogoff(m_DM);
  QDialog::showEvent(event);
}

void TFUserLogon::accept() {
  if (!m_KeyCard) {
    if (EUser->text().isEmpty()) {
      EUser->setFocus();
      return;
    }
    if (EPassword->text().isEmpty()) {
      EPassword->setFocus();
      return;
    }
  }
  QDialog::accept();
}

void TFUserLogon::CardInserted() {
  // The card is checked only when the reader is active.
  if (!m_DM.ReaderActive() || !m_DM.CheckCard(true))
    return;
  if (!HasSLEHeaderChip(CardManager()->ChipType())) {
    ShowWrongCard(QStringLiteral("!SLE4442"));
    return;
  }
  const std::optional<TLogonCard> card = ReadLogonCard(m_Database);
  if (!card)
    return;
  if (card->Administration) {
    m_CardUserID = 0;
    if (isVisible())
      accept();
    return;
  }
  const TKeyCardRow &row = card->KeyCard;
  // Refused before any state changes, so the operator can still log in by typing.
  if (row.UserName.isEmpty()) {
    ShowOperatorMessage(SNoUser.Load(), mtInformation);
    return;
  }
  // The fields and members are set before closing, because Execute reads them after exec. Before
  // the dialog is visible there is nothing to close; m_KeyCard then makes Execute skip exec.
  EUser->setText(row.UserName);
  EPassword->clear();
  m_KeyCard = true;
  m_CardUserID = row.PK;
  if (isVisible())
    QDialog::accept();
}
