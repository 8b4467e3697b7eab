#pragma once

// The value cards of the demonstration and of the whole-program tests.
#include "library/core/QXCurrency.h"

#include <QByteArray>

// The image of a Schulthess value card on an SLE 4442 chip with `number` and `value`.
QByteArray SchulthessValueCardImage(int number, Currency value);
