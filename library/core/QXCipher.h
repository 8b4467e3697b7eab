#pragma once

// The block cipher shared by the enciphered card stream and the enciphered
// database password: AES-256 (Rijndael with a 32-byte key and 16-byte blocks)
// in the cipher pack's default chaining mode with no initialisation vector and
// the filler 0xFF, plus the SHA-256 digest that guards the card stream.
//
// The mode, fixed by the files and passwords existing installations stored:
//   K          the 32 key bytes, E/D the AES-256 block functions under K
//   F          the feedback state, at the start E(FF FF ... FF) (16 filler bytes)
//   full block C = E(P XOR F), then F := F XOR C   (P = D(C) XOR F when decoding)
//   tail       the bytes after the last full block one by one: B = E(F),
//              c = p XOR B[0], then F := F[1..15] followed by F[15] XOR c
//              (decoding XORs the same way and shifts in the cipher byte),
//              so the cipher text is exactly as long as the plain text.
// Every call starts again from E(FF ... FF) (the cipher is reset after each use).
//
// Consequences a reader of stored data can rely on: changing a plain byte
// changes its cipher block (or tail byte) and every byte after it; changing
// byte k of a full cipher block garbles that plain block, flips the same bits
// in every later full block and garbles the first k + 1 tail bytes; changing a
// tail byte flips the same bits of that plain byte and garbles the tail bytes
// after it.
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

// The start state E(16 filler bytes) under the key.
QByteArray RijndaelInitVector(const TRijndaelKey &key);

// Enciphers or deciphers any number of bytes (0 included) in the mode above.
QByteArray RijndaelEncode(const TRijndaelKey &key, const QByteArray &plain);
QByteArray RijndaelDecode(const TRijndaelKey &key, const QByteArray &cipher);

inline constexpr int SHA256DigestSize = 32;

// The SHA-256 digest of the bytes (32 bytes).
QByteArray SHA256Digest(const QByteArray &data);
