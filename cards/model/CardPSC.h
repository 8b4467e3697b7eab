#pragma once

// The programmable security code (PSC) of SLE 4428 and 4442 chips.
#include <QByteArray>

#include <array>
#include <cstdint>

using TCardPSC = std::array<uint8_t, 3>;

// The code the chips carry when they leave their maker.
inline constexpr TCardPSC FactoryPSC{0xFF, 0xFF, 0xFF};

// The code a card of the system was formatted with, derived from six bytes of
// the chip's own header (image addresses 10 to 15) and the PSC kind; an image
// shorter than 32 bytes gives the factory code.
TCardPSC DeriveCardPSC(const QByteArray &image, int kind);
