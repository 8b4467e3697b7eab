#pragma once

// The block cipher shared by the enciphered card stream and the enciphered
// database password: AES-256 (Rijndael with a 32-byte key and 16-byte blocks)
// in the chained mode "CTSx" with no initialisation vector and the filler 0xFF,
// plus the SHA-256 digest that guards the card stream.
//
// The mode, fixed once (stored files and passwords depend on it):
//   K          the 32 key bytes, E/D the AES-256 block functions under K
//   X0         = E(FF FF ... FF)            the start state (16 filler bytes)
//   full block Ci = E(Pi XOR Xi-1), Xi = Ci  (Pi = D(Ci) XOR Xi-1 when decoding)
//   last part  a final block of r < 16 bytes is Pn XOR the first r bytes of
//              E(Xn-1), the encryption of the last state; decoding is the same
//              XOR, so the cipher text is exactly as long as the plain text.
// Every call starts again from X0 (the cipher is reset after each use).
//
// Consequences a reader of stored data can rely on: changing a plain byte
// changes its cipher block and every byte after it; changing a cipher byte of a
// full block garbles that plain block, flips the same bit in the next block (or
// garbles the final partial block when it is the next one); changing a byte of
// the final partial block flips only that plain byte.
#include <QByteArray>

#include <array>
#include <cstdint>

inline constexpr int RijndaelBlockSize = 16;
inline constexpr int RijndaelKeySize = 32;
inline constexpr uint8_t RijndaelFiller = 0xFF;

using TRijndaelKey = std::array<uint8_t, RijndaelKeySize>;

// A key whose bytes are the characters of a 32-character text.
constexpr TRijndaelKey RijndaelKeyFromText(const char (&text)[RijndaelKeySize + 1]) {
  TRijndaelKey key{};
  for (int i = 0; i < RijndaelKeySize; ++i)
    key[i] = static_cast<uint8_t>(text[i]);
  return key;
}

// A key given as 64 hexadecimal digits.
constexpr TRijndaelKey RijndaelKeyFromHex(const char (&hex)[2 * RijndaelKeySize + 1]) {
  auto nibble = [](char c) -> uint8_t {
    if (c >= '0' && c <= '9')
      return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f')
      return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
      return uint8_t(c - 'A' + 10);
    throw "not a hexadecimal digit"; // rejected at compile time
  };
  TRijndaelKey key{};
  for (int i = 0; i < RijndaelKeySize; ++i)
    key[i] = uint8_t(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
  return key;
}

// Key of the enciphered card stream (*.qxscdf).
inline constexpr char CardStreamKeyText[] = "K7mPqrs-W3Z8v_a4#$%b6NQ+!RT&*Hx?";
inline constexpr TRijndaelKey CardStreamKey = RijndaelKeyFromText(CardStreamKeyText);

// Key of the enciphered database password ("EPassword").
inline constexpr char DatabasePasswordKeyHex[] =
    "5e1f09c7a2d84b36f0e9c13a7b5d2e8f46a0c9b1d37e5f28094b6a1ce3d7f50b";
inline constexpr TRijndaelKey DatabasePasswordKey = RijndaelKeyFromHex(DatabasePasswordKeyHex);

// The start state X0 = E(16 filler bytes) under the key.
QByteArray RijndaelInitVector(const TRijndaelKey &key);

// Enciphers or deciphers any number of bytes (0 included) in the mode above.
QByteArray RijndaelEncode(const TRijndaelKey &key, const QByteArray &plain);
QByteArray RijndaelDecode(const TRijndaelKey &key, const QByteArray &cipher);

inline constexpr int SHA256DigestSize = 32;

// The SHA-256 digest of the bytes (32 bytes).
QByteArray SHA256Digest(const QByteArray &data);
