// The memory size of an I2C card: an I2C chip ignores the address bits beyond
// its size, so writing at the last address of a larger type changes a byte
// the chip also shows at the last address of its own size.
#include "library/core/QXApplication.h"
#include "readers/omnikey/OKReaders.h"

namespace {

using enum TSmartCardType;

constexpr TSmartCardType FirstI2C = SCT_I2C_1K;
constexpr TSmartCardType LastI2C = SCT_I2CX_1024K;

TSmartCardType Next(TSmartCardType type) {
  return static_cast<TSmartCardType>(Ord(type) + 1);
}
TSmartCardType Previous(TSmartCardType type) {
  return static_cast<TSmartCardType>(Ord(type) - 1);
}

// The type after `type` is addressed differently (the largest type counts as such).
bool NextAddressedDifferently(TSmartCardType type) {
  return type == LastI2C || ChipAddressLength(Next(type)) != ChipAddressLength(type);
}

} // namespace

uint32_t TOKCardReader::DetectI2CSize() {
  FollowConnection();
  if (CachedSmartCardType() != SCT_UNKNOWN)
    return m_Status;
  // Card events wait until the detection is over: the chip type found must
  // not be forgotten half-way, and a card pulled meanwhile is still reported.
  m_NotDetecting = false;
  if (m_I2CForce != SCT_UNKNOWN) {
    SelectI2C(m_I2CForce);
  } else {
    bool passed = false;
    for (TSmartCardType type = FirstI2C; Ord(type) <= Ord(LastI2C); type = Next(type)) {
      if (!m_Connector->Open() || !m_Connector->Connect()) {
        m_Status = OKStatus::NoConnection;
        continue;
      }
      if (!passed && type != FirstI2C && ChipAddressLength(type) == ChipAddressLength(Previous(type)))
        continue;
      if (InitI2C(type) != 0)
        continue;
      if (!WrapTest(type)) {
        passed = false;
        continue;
      }
      if (NextAddressedDifferently(type)) {
        if (passed) {
          SelectI2C(type);
          break;
        }
        if (type == LastI2C)
          continue;
      }
      if (InitI2C(Next(type)) != 0)
        continue;
      if (MirrorTest(type)) {
        SelectI2C(type);
        break;
      }
      passed = true;
    }
  }
  QXApplication()->ProcessMessages();
  m_NotDetecting = true;
  const std::vector<TConnectorEvent> deferred = std::exchange(m_DeferredEvents, {});
  for (const TConnectorEvent event : deferred)
    ConnectorCardEvent(event);
  return m_Status;
}

void TOKCardReader::SelectI2C(TSmartCardType Type) {
  if (m_Connector->Open() && m_Connector->Connect() && InitI2C(Type) == 0)
    SetCachedSmartCardType(Type);
}

uint32_t TOKCardReader::InitI2C(TSmartCardType Type) {
  return Run([&](syncapi::SyncCardApi &api) { return api.SCardI2CInit(OKI2CCardCode(Type)); });
}

bool TOKCardReader::ReadI2CByte(quint32 Address, quint8 &Value) {
  QByteArray data;
  if (ReadChunked(TCardKind::I2C, Address, 1, data) != 0 || data.size() != 1)
    return false;
  Value = static_cast<quint8>(data.at(0));
  return true;
}

bool TOKCardReader::WriteI2CByte(quint32 Address, quint8 Value) {
  return WriteChunked(TCardKind::I2C, Address, QByteArray(1, static_cast<char>(Value))) == 0;
}

bool TOKCardReader::WrapTest(TSmartCardType Type) {
  const quint32 size = ChipMemorySize(Type);
  if (size <= 1)
    return false;
  const quint32 last = size - 1;
  quint8 atLast = 0, atFirst = 0;
  if (!ReadI2CByte(last, atLast) || !ReadI2CByte(0, atFirst))
    return false;
  const quint8 changed = static_cast<quint8>(~atLast);
  quint8 seen = 0;
  const bool passes = WriteI2CByte(last, changed) && WriteI2CByte(0, atLast) && ReadI2CByte(last, seen) &&
                      seen == changed && seen != atLast;
  WriteI2CByte(0, atFirst);
  WriteI2CByte(last, atLast);
  return passes;
}

bool TOKCardReader::MirrorTest(TSmartCardType Type) {
  const quint32 a = ChipMemorySize(Type) - 1;
  const quint32 b = ChipMemorySize(Next(Type)) - 1;
  quint8 atA = 0, atB = 0;
  if (!ReadI2CByte(a, atA) || !ReadI2CByte(b, atB) || atA != atB)
    return false;
  const quint8 changed = static_cast<quint8>(~atA);
  quint8 seen = 0;
  const bool mirrors = WriteI2CByte(a, changed) && ReadI2CByte(b, seen) && seen == changed;
  WriteI2CByte(a, atA);
  return mirrors;
}
