#pragma once

// The USLB reader class the facade creates.
#include "readers/uslb/USLB.h"

class TUSLB : public TCustomUSLB {
  QX_DECLARE_CLASS(TUSLB, TCustomUSLB)
public:
  using TCustomUSLB::TCustomUSLB;
  TUSLB() = default;

  // The terminal's PIN command; its result code.
  quint8 DoPresentPIN(quint8 Kind, quint8 B1, quint8 B2, quint8 B3);

  // Without card events a card may change unseen: the codes are read from the card each time.
  quint16 GetCardTypeCode() override;
  quint16 GetCardUserCode() override;
};

// Unit start: registers TUSLB as a reader class and TUSLBSettings with the class registry.
void RegisterUSLB();
