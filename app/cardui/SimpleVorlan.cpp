/*
 * Implements one row for loading an amount onto a value card: a number edit and a button that
 * writes its content. Setup is called whenever settings or card limits may have changed; it
 * restyles the row only if something other than the amount differs, but resets the amount each
 * time. A click first asks the edit whether the typed text breaks a rule, shows the matching
 * message if so, and otherwise passes the amount to the controller.
 */
#include "app/cardui/SimpleVorlan.h"

#include "app/cardui/ValueCardController.h"
#include "app/controller/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/ui/QXDialogsEx.h"
#include "library/core/ui/QXNumEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

QX_RESOURCESTRING(SWriteAmount, "SimpleVorlan", "Eingestellten Betrag auf die Karte schreiben");
QX_RESOURCESTRING(SWriteToCard, "SimpleVorlan", "%s auf Karte schreiben");
QX_RESOURCESTRING(SInvalidAmount, "SimpleVorlan", "Der eingestellte Ladebetrag ist ungültig!");
QX_RESOURCESTRING(SAmountNoNumber, "SimpleVorlan", "Der eingestellte Ladebetrag %s ist keine gültige Zahl.");
QX_RESOURCESTRING(SAmountNotWhole, "SimpleVorlan",
                  "Der eingestellte Ladebetrag %s ist ungültig: Es können nur ganze Beträge geladen werden.");
// The numbered placeholders follow the argument list in Refusal: 0 the typed text, 1 the minimum,
// 2 the maximum, 3 the unit. Both limit messages share that list.
QX_RESOURCESTRING(SAmountBelowMin, "SimpleVorlan",
                  "Der eingestellte Ladebetrag %0:s ist zu klein: Der Ladebetrag muss zwischen %1:f und %2:f "
                  "%3:s liegen.");
QX_RESOURCESTRING(SAmountAboveMax, "SimpleVorlan",
                  "Der eingestellte Ladebetrag %0:s ist zu gross: Der Ladebetrag muss zwischen %1:f und %2:f "
                  "%3:s liegen.");

} // namespace

void TSingleClickButton::mouseDoubleClickEvent(QMouseEvent *event) {
  // QWidget's default handling would treat the double click as another press, and its release
  // would emit clicked again. Accepting the event without calling the base class leaves the button
  // up.
  event->accept(); // the press of the second click: no second click
}

TFSimpleVorlan::TFSimpleVorlan(IValueCardController &controller, QWidget *parent)
    : QFrame(parent), m_Controller(controller) {
  setObjectName(QStringLiteral("FSimpleVorlan"));
  setFixedHeight(RowHeight);
  NEVorlanValue = new TQXNumEdit(this);
  NEVorlanValue->setObjectName(QStringLiteral("NEVorlanValue"));
  // What was typed is what is loaded, or the load is refused with the rule it breaks.
  NEVorlanValue->SetKeepRefusedInput(true);
  NEVorlanValue->SetFormatSettings(RegionalFormatSettings());
  ASBWriteCard = new TSingleClickButton(this);
  ASBWriteCard->setObjectName(QStringLiteral("ASBWriteCard"));
  ASBWriteCard->setToolTip(SWriteAmount.Load());
  ASBWriteCard->setMinimumWidth(180);

  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(NEVorlanValue, 1);
  layout->addWidget(ASBWriteCard);

  connect(ASBWriteCard, &QPushButton::clicked, this, [this] { ASBWriteCardClick(); });
  connect(NEVorlanValue, &TQXNumEdit::entered, this, [this] { NEVorlanValueEnter(); });
}

// Gathers the texts in one value, so a caller with several rows reads the settings once and hands
// the same texts to each row's Setup.
TFSimpleVorlan::TSettingsTexts TFSimpleVorlan::SettingsTexts() {
  return {ShownSettingWord(GlobalSettings().CardValueDescription()), SWriteToCard.Load(),
          RegionalFormatSettings()};
}

void TFSimpleVorlan::Setup(const TSettingsTexts &texts, bool Visible, const QString &Unit, Currency Max,
                           Currency Min, bool ReadOnly, int Decimals, bool IntegersOnly, Currency Value) {
  // The palette's cache key is part of the look, so a changed application palette also leads to a
  // new Apply, which derives the edit's colours from it.
  TLook look{Visible,      Unit,     Max,
             Min,          ReadOnly, Decimals,
             IntegersOnly, texts,    QApplication::palette(NEVorlanValue).cacheKey()};
  // m_Look is empty before the first Setup, so the first call applies in any case. It is stored
  // only after Apply has returned; if Apply raises, the next call tries again.
  if (look != m_Look) {
    Apply(look);
    m_Look = std::move(look);
  }
  // Done even when the look is unchanged, so whatever the operator had typed is replaced. Zero
  // means no amount and clears the edit.
  if (Value != Currency())
    NEVorlanValue->SetValue(Value);
  else
    NEVorlanValue->ClearValue();
}

void TFSimpleVorlan::Apply(const TLook &look) {
  setVisible(look.Visible);
  // The same template serves twice: the button names the unit, its tooltip the description of the
  // value.
  ASBWriteCard->setText(Format(look.Texts.WriteToCard, {look.Unit}));
  ASBWriteCard->setToolTip(Format(look.Texts.WriteToCard, {look.Texts.ValueDescription}));
  NEVorlanValue->SetIntegersOnly(look.IntegersOnly);
  NEVorlanValue->SetFormatSettings(look.Texts.FormatSettings);
  NEVorlanValue->SetDisplayFormat(TDM::ValueDisplayFormat(look.Decimals));
  NEVorlanValue->SetMinValue(look.Min);
  NEVorlanValue->SetMaxValue(look.Max);
  NEVorlanValue->setToolTip(look.Texts.ValueDescription);
  NEVorlanValue->setReadOnly(look.ReadOnly);
  // Only a visible read-only row is disabled, which keeps the focus out of its edit while its
  // button stays usable.
  NEVorlanValue->setEnabled(!(look.ReadOnly && look.Visible));
  // A fixed amount sits on the button face, an amount to enter on the window colour.
  QPalette palette = QApplication::palette(NEVorlanValue);
  // The palette starts from the application's, not the edit's own, so a row that turns from fixed
  // to free loses the button colour again.
  if (look.ReadOnly) {
    palette.setBrush(QPalette::Base, palette.brush(QPalette::Button));
    // Disabled, yet its amount reads as clearly as the free one.
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
  }
  NEVorlanValue->setPalette(palette);
}

void TFSimpleVorlan::ASBWriteCardClick() {
  // A message box or the write may process events, and a click arriving then would start a second
  // load. The guard lifts the lock on every way out, exceptions included.
  if (m_Clicked)
    return;
  m_Clicked = true;
  const auto guard = qScopeGuard([this] { m_Clicked = false; });
  if (const QString refusal = Refusal(); !refusal.isEmpty()) {
    ServiceMessageBox(refusal, QString(), mtWarning);
  } else if (NEVorlanValue->HasValue() && NEVorlanValue->Value() != Currency()) {
    // `false` means write; the card view passes `true` with a zero amount to delete. The event
    // push is started only once the write has returned without raising.
    m_Controller.WriteValueCard(false, NEVorlanValue->Value());
    m_Controller.StartCardEventPush();
  } else {
    ServiceMessageBox(SInvalidAmount.Load(), QString(), mtWarning);
  }
}

// Translates the edit's reason for refusing into a message that quotes the text as typed, not a
// parsed amount. An empty result lets ASBWriteCardClick go on to its own check for an empty or
// zero amount.
QString TFSimpleVorlan::Refusal() const {
  const QString typed = NEVorlanValue->text();
  // Shared by the two limit messages; the limits come from the edit, so they are the ones the last
  // Apply has set.
  const auto limits = [&](const TResourceString &text) {
    return Format(text.Load(),
                  {typed, NEVorlanValue->MinValue(), NEVorlanValue->MaxValue(),
                   ShownSettingWord(GlobalSettings().CardUnit())},
                  RegionalFormatSettings());
  };
  switch (NEVorlanValue->Refusal()) {
  case TNumEditRefusal::nrNone:
    return QString();
  case TNumEditRefusal::nrNoNumber:
    return Format(SAmountNoNumber.Load(), {typed});
  case TNumEditRefusal::nrWholeUnits:
    return Format(SAmountNotWhole.Load(), {typed});
  case TNumEditRefusal::nrBelowMin:
    return limits(SAmountBelowMin);
  case TNumEditRefusal::nrAboveMax:
    return limits(SAmountAboveMax);
  }
  return QString();
}

// A zero timer runs once the current event is handled; selecting at once would be undone by the
// mouse click. With the edit as context object the call is dropped if the edit is destroyed first.
void TFSimpleVorlan::NEVorlanValueEnter() {
  // After the click that gave the focus has placed the cursor.
  QTimer::singleShot(0, NEVorlanValue, [edit = NEVorlanValue] { edit->selectAll(); });
}
