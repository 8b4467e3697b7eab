#pragma once

// Errors of the card model.
#include "library/core/QXExceptions.h"

class ESmartCardError : public EQXException {
public:
  using EQXException::EQXException;
};

class EMemoryCardError : public ESmartCardError {
public:
  using ESmartCardError::ESmartCardError;
};
