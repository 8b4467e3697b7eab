/*
 * Shows the value of the card in the reader and offers rows to load an amount or delete the card.
 * Refresh adapts titles, limits and amounts to the settings and the selected entry, but does not
 * read the card; ReadCard does that and fills the value label. The two share m_ShownCard, the
 * generation of the card the label speaks of, by which Refresh tells whether the displayed value
 * still belongs to the card in the reader. Writing and deleting go through the controller, which
 * the rows share.
 */
#include "app/cardui/ValueCard.h"

#include "app/cardui/SimpleVorlan.h"
#include "app/cardui/ValueCardController.h"
#include "app/controller/ControllerPorts.h"
#include "app/database/GlobalSettings.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/ui/QXDialogsEx.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QX_RESOURCESTRING(SNoCard, "ValueCard", "Keine Karte gefunden. Bitte Karte einstecken.");
QX_RESOURCESTRING(SCardNotShown, "ValueCard",
                  "Eine Karte steckt im Kartenleser. Stecken Sie sie neu ein, um sie anzuzeigen.");
QX_RESOURCESTRING(SCardNotRead, "ValueCard", "Die Karte im Kartenleser konnte nicht gelesen werden.");
QX_RESOURCESTRING(SNoValueCard, "ValueCard", "Die Karte im Kartenleser ist keine Wertkarte.");
QX_RESOURCESTRING(SCurrentValue, "ValueCard", "Aktueller %s auf der Karte");
QX_RESOURCESTRING(SWriteValue, "ValueCard", "%s schreiben");
QX_RESOURCESTRING(SActions, "ValueCard", "Auswahl der Lade- und Löschaktionen");
QX_RESOURCESTRING(SDeleteCard, "ValueCard", "Karte löschen");
QX_RESOURCESTRING(SDeleteCardHint, "ValueCard", "Karte löschen / entladen");
QX_RESOURCESTRING(SConfirmDelete, "ValueCard",
                  "Sind Sie sicher, dass Sie die Daten auf der Karte endgültig löschen wollen?");
QX_RESOURCESTRING(
    SCardChangedDuringQuestion, "ValueCard",
    "Die Karte wurde während der Rückfrage gewechselt oder entfernt. Es wurde nichts gelöscht.");

// A card whose value copies disagree has no value to show.
QX_RESOURCESTRING(SInconsistentCard, "ValueCard", "Karte uneinheitlich (%u)");

// Series 1 machines take value cards of 1.00 to 650.00, the others up to 65000.
Currency MaxAmount(quint8 series) {
  // The series passed is 0 when no value card is selected, which gives the larger limit of 65000.
  return Currency::FromUnits(series == 1 ? 650 : 65000);
}

} // namespace

TFValueCard::TFValueCard(IValueCardController &controller, ICardAdministration &administration,
                         QWidget *parent)
    : QWidget(parent), m_Controller(controller), m_Administration(administration) {
  setObjectName(QStringLiteral("FValueCard"));

  GBCardValue = new QGroupBox(this);
  GBCardValue->setObjectName(QStringLiteral("GBCardValue"));
  PCardValue = new QLabel(SNoCard.Load(), GBCardValue);
  PCardValue->setObjectName(QStringLiteral("PCardValue"));
  PCardValue->setAlignment(Qt::AlignCenter);
  PCardValue->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  PCardValue->setMinimumHeight(48);
  PCardValue->setWordWrap(true);
  QFont big = PCardValue->font();
  big.setBold(true);
  // Half as large again as the default font, for example 13.5 points instead of 9.
  big.setPointSizeF(big.pointSizeF() * 1.5);
  PCardValue->setFont(big);
  auto *valueLayout = new QVBoxLayout(GBCardValue);
  valueLayout->addWidget(PCardValue);

  GBWriteCard = new QGroupBox(this);
  GBWriteCard->setObjectName(QStringLiteral("GBWriteCard"));
  GBWriteCard->setToolTip(SActions.Load());
  SBWriteCard = new QScrollArea(GBWriteCard);
  SBWriteCard->setObjectName(QStringLiteral("SBWriteCard"));
  SBWriteCard->setWidgetResizable(true);
  SBWriteCard->setFrameShape(QFrame::NoFrame);
  // Created without a parent, as the scroll area takes ownership in setWidget below.
  auto *rows = new QWidget;
  auto *rowLayout = new QVBoxLayout(rows);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);

  PDeleteValue = new QWidget(rows);
  PDeleteValue->setObjectName(QStringLiteral("PDeleteValue"));
  // The same height as the amount rows, so the delete button lines up with their buttons in the
  // list.
  PDeleteValue->setFixedHeight(TFSimpleVorlan::RowHeight);
  ASBDeleteCard = new TSingleClickButton(SDeleteCard.Load(), PDeleteValue);
  ASBDeleteCard->setObjectName(QStringLiteral("ASBDeleteCard"));
  ASBDeleteCard->setToolTip(SDeleteCardHint.Load());
  ASBDeleteCard->setMinimumWidth(180);
  auto *deleteLayout = new QHBoxLayout(PDeleteValue);
  deleteLayout->setContentsMargins(4, 4, 4, 4);
  deleteLayout->addStretch(1);
  deleteLayout->addWidget(ASBDeleteCard);
  rowLayout->addWidget(PDeleteValue);

  FSCCustom = new TFSimpleVorlan(controller, rows);
  FSCCustom->setObjectName(QStringLiteral("FSCCustom"));
  rowLayout->addWidget(FSCCustom);
  // Creates all rows for predefined amounts up front. Refresh later shows or hides them, so rows
  // are not added or removed when the settings change.
  for (int i = 0; i < PredefinedRows; ++i) {
    FSCValue[size_t(i)] = new TFSimpleVorlan(controller, rows);
    FSCValue[size_t(i)]->setObjectName(QStringLiteral("FSCValue%1").arg(i));
    rowLayout->addWidget(FSCValue[size_t(i)]);
  }
  // Takes up the spare height, so the rows stay together at the top when few are visible.
  rowLayout->addStretch(1);
  SBWriteCard->setWidget(rows);
  auto *writeLayout = new QVBoxLayout(GBWriteCard);
  writeLayout->addWidget(SBWriteCard);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GBCardValue);
  layout->addWidget(GBWriteCard, 1);

  connect(ASBDeleteCard, &QPushButton::clicked, this, [this] { ASBDeleteCardClick(); });
}

// Brings the view up to date without reading the card. The texts are fetched once and passed to
// all rows.
void TFValueCard::Refresh() {
  m_Clicked = false;
  const TGlobalSettings &settings = GlobalSettings();
  const TFSimpleVorlan::TSettingsTexts texts = TFSimpleVorlan::SettingsTexts();
  const QString &valueDescription = texts.ValueDescription;
  GBCardValue->setTitle(valueDescription);
  if (const QString tip = Format(SCurrentValue.Load(), {valueDescription}); GBCardValue->toolTip() != tip)
    GBCardValue->setToolTip(tip);
  // The cases go from no card, through a card that is no value card, to a value card other than
  // the one last read. If none applies, the label keeps what ReadCard has put there.
  if (!m_Controller.CardPresent()) {
    PCardValue->setText(SNoCard.Load());
    m_ShownCard.reset();
  } else if (!m_Controller.ValueCardPresent()) {
    PCardValue->setText(SNoValueCard.Load());
    m_ShownCard.reset();
  } else if (m_ShownCard != m_Controller.CardGeneration()) {
    PCardValue->setText(SCardNotShown.Load());
    m_ShownCard.reset();
  }
  GBWriteCard->setTitle(Format(SWriteValue.Load(), {valueDescription}));

  const std::optional<TCardEntry> card = m_Administration.SelectedStoredEntry({TCardNodeType::ntValueCard});
  // The limits follow the series of the selected entry's root group, not the card in the reader:
  // series 1 gives 1 to 650.
  const Currency max = MaxAmount(card ? card->RootSeries : 0);
  const Currency min = Currency::FromUnits(1);
  const QString unit = ShownSettingWord(settings.CardUnit());
  const int decimals = settings.CardDecimals();
  // The free row: always visible, editable and empty after each Refresh. Setup takes the maximum
  // before the minimum, and as both are of type Currency the compiler would not notice a swap.
  FSCCustom->Setup(texts, true, unit, max, min, false, decimals, true, Currency());
  for (int i = 0; i < PredefinedRows; ++i) {
    // An amount of zero or less marks an unused place, and its row is hidden. The remaining rows
    // are read-only and offer exactly the configured amount.
    const Currency amount = settings.PredefinedCardValues().GetValue(i);
    FSCValue[size_t(i)]->Setup(texts, amount > Currency(), unit, max, min, true, decimals, true, amount);
  }
}

// Reads the card and shows its value, or the reason why there is none.
void TFValueCard::ReadCard() {
  Currency value;
  int number = 0;
  bool inconsistent = false;
  const quint64 card = m_Controller.CardGeneration();
  // The generation is taken before the read. If the card is changed meanwhile, the noted number no
  // longer matches and the next Refresh discards the text instead of showing it for the wrong
  // card.
  m_ShownCard = card;
  if (m_Controller.ReadValueCard(value, number, inconsistent)) {
    // Copies that disagree yield no amount, only the number. Otherwise the placeholders reorder
    // the arguments: the unit is passed first, but the amount is shown first, then the unit and
    // the number in brackets.
    if (inconsistent)
      PCardValue->setText(Format(SInconsistentCard.Load(), {unsigned(number)}));
    else
      PCardValue->setText(Format("%1:f %0:s (%2:u)",
                                 {ShownSettingWord(GlobalSettings().CardUnit()), value, unsigned(number)},
                                 RegionalFormatSettings()));
  } else if (m_Controller.CardPresent()) {
    PCardValue->setText(SCardNotRead.Load());
  } else {
    PCardValue->setText(SNoCard.Load());
    m_ShownCard.reset();
  }
}

// Asks before deleting and acts only if the reader still holds the card the question was about.
void TFValueCard::ASBDeleteCardClick() {
  if (m_Clicked)
    return;
  // The question runs its own event loop, so a further click could arrive while it is open. The
  // guard lifts the lock on each return and on an exception.
  m_Clicked = true;
  const auto guard = qScopeGuard([this] { m_Clicked = false; });
  // The answer is for the card in the reader when the question was asked.
  const quint64 card = m_Controller.CardGeneration();
  // Only a clear yes goes on; any other result of the box leaves the card as it is.
  if (ServiceMessageBox(SConfirmDelete.Load(), QString(), mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
    return;
  // If the generation was 4 when the question appeared and is 5 now, the yes was meant for another
  // card, and nothing is written.
  if (m_Controller.CardGeneration() != card) {
    ServiceMessageBox(SCardChangedDuringQuestion.Load(), QString(), mtWarning);
    return;
  }
  // `true` selects deletion, for which the amount passed is zero. The event push follows only when
  // the call has returned without raising, as after loading an amount.
  m_Controller.WriteValueCard(true, Currency());
  m_Controller.StartCardEventPush();
}
