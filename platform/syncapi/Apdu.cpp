/*
 * Converts command and response APDUs between their structs and the bytes on the wire. Encode
 * writes the fields as they stand without checking them, while Decode checks lengths before it
 * reads and returns nothing for bytes that do not fit the short format.
 */
#include "platform/syncapi/Apdu.h"

namespace syncapi {

namespace {

uint8_t ByteAt(const QByteArray &bytes, qsizetype index) {
  return static_cast<uint8_t>(bytes.at(index));
}

} // namespace

QByteArray CommandApdu::Encode() const {
  QByteArray bytes;
  bytes.append(static_cast<char>(Cla)).append(static_cast<char>(Ins));
  bytes.append(static_cast<char>(P1)).append(static_cast<char>(P2));
  // Without data the Lc byte is left out too, so a following Le is the only body byte, the form
  // Decode recognises as body == 1.
  if (!Data.isEmpty()) {
    bytes.append(static_cast<char>(Data.size()));
    bytes.append(Data);
  }
  if (Le >= 0)
    bytes.append(static_cast<char>(Le & 0xFF)); // 256 travels as 00
  return bytes;
}

std::optional<CommandApdu> CommandApdu::Decode(const QByteArray &bytes) {
  if (bytes.size() < 4)
    return std::nullopt;
  CommandApdu apdu{ByteAt(bytes, 0), ByteAt(bytes, 1), ByteAt(bytes, 2), ByteAt(bytes, 3), {}, -1};
  const qsizetype body = bytes.size() - 4;
  if (body == 0)
    return apdu;
  const int first = ByteAt(bytes, 4);
  if (body == 1) {
    apdu.Le = first == 0 ? 256 : first;
    return apdu;
  }
  // The body is Lc, the data and perhaps Le: with Lc 3 it has 4 bytes, or 5 with Le. An Lc of 0 is
  // refused.
  if (first == 0 || (body != first + 1 && body != first + 2))
    return std::nullopt;
  apdu.Data = bytes.mid(5, first);
  if (body == first + 2) {
    const int le = ByteAt(bytes, 5 + first);
    apdu.Le = le == 0 ? 256 : le;
  }
  return apdu;
}

QByteArray ResponseApdu::Encode() const {
  QByteArray bytes = Data;
  bytes.append(static_cast<char>(Sw >> 8)).append(static_cast<char>(Sw & 0xFF));
  return bytes;
}

std::optional<ResponseApdu> ResponseApdu::Decode(const QByteArray &bytes) {
  if (bytes.size() < 2)
    return std::nullopt;
  const qsizetype n = bytes.size();
  return ResponseApdu{bytes.left(n - 2),
                      static_cast<uint16_t>(ByteAt(bytes, n - 2) << 8 | ByteAt(bytes, n - 1))};
}

} // namespace syncapi
