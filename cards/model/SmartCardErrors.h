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

// A chip type that an operation does not handle.
class EQXSmartCardTypeNotDefined : public EQXException {
public:
  using EQXException::EQXException;
};
