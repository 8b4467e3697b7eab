#pragma once

// The cards of the demonstration and of the whole-program tests.
#include "library/core/QXCurrency.h"

#include <QByteArray>

// The image of a Schulthess value card on an SLE 4442 chip with `number` and `value`.
QByteArray SchulthessValueCardImage(int number, Currency value);

// The main memory of an administration card on an SLE 4442 chip: the type
// word 1300 (word 6), the rest blank.
QByteArray AdministrationCardImage();

// The main memory of a key card on an SLE 4442 chip: the type word 5119 and
// the key-card number a * 1000 + b in the words a (4) and b (5), the rest blank.
QByteArray KeyCardImage(int number);
