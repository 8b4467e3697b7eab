/*
 * Passes each question of the value-card frames on to the card manager or to the TDM. The TDM is
 * held by reference, so it must outlive this controller.
 */
#include "app/cardui/ValueCardController.h"

#include "app/controller/DataModule.h"
#include "cards/manager/QXCardManager.h"

bool TDMValueCardController::CardPresent() {
  return CardManager()->CardPresent();
}

bool TDMValueCardController::ValueCardPresent() {
  quint16 code = 0;
  // The && stops a code that could not be read from being looked up as 0.
  return m_DM.ReadTypeCode(code) && TDM::CardKindFromTypeCode(code) == TQXCardType::qxValueCard;
}

quint64 TDMValueCardController::CardGeneration() {
  return CardManager()->CardGeneration();
}

bool TDMValueCardController::ReadValueCard(Currency &value, int &number, bool &inconsistent) {
  return m_DM.ReadValueCard(value, number, inconsistent);
}

void TDMValueCardController::WriteValueCard(bool Delete, Currency amount) {
  m_DM.WriteValueCard(Delete, amount);
}

void TDMValueCardController::StartCardEventPush() {
  m_DM.TCardEventPush().Start();
}
