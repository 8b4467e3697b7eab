/*
 * Gives out the PIN command with the protocol's own result code, and drops the remembered card
 * codes before each request for them while card events are off.
 */
#include "readers/uslb/QXUSLB.h"

quint8 TUSLB::DoPresentPIN(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) {
  return Protocol().PresentPIN(Kind, B1, B2, B3);
}

quint16 TUSLB::GetCardTypeCode() {
  if (!EnableEventOnCard())
    ForgetCardCodes();
  return TCustomUSLB::GetCardTypeCode();
}

quint16 TUSLB::GetCardUserCode() {
  if (!EnableEventOnCard())
    ForgetCardCodes();
  return TCustomUSLB::GetCardUserCode();
}

void RegisterUSLB() {
  RegisterCardReader(TUSLB::ClassInfo());
  RegisterClass(TUSLBSettings::ClassInfo());
}
