// The memory size of an I2C card: an I2C chip ignores the address bits beyond
// its size, so its memory shows again past its end. The content decides
// wherever it can: a memory whose start reads the same at a candidate size
// mirrors there, one that reads otherwise goes on. Only a card whose content
// cannot tell (a blank card, say) is written to: one byte at the end of a
// candidate size, restored right after the probe, and never a byte of the
// card header.
#include "library/core/QXApplication.h"
#include "readers/omnikey/OKReaders.h"

#include <algorithm>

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

// The bytes compared at the start of the memory and at a candidate size.
constexpr int Window = 32;

bool Uniform(const QByteArray &bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [&](char byte) { return byte == bytes.front(); });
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

bool TOKCardReader::ReadI2C(quint32 Address, int Count, QByteArray &Data) {
  QXApplication()->ProcessMessagesEvery(ProcessMessagesIntervalMs, -1);
  return Run([&](syncapi::SyncCardApi &api) {
           return api.SCardI2CReadData(Data, Address, quint32(Count));
         }) == 0 &&
         Data.size() == Count;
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

// Whether, addressed as Type, the chip answers and keeps its last byte apart
// from its first.
bool TOKCardReader::WrapTest(TSmartCardType Type) {
  const quint32 size = ChipMemorySize(Type);
  if (size <= 1)
    return false;
  const int window = qMin<int>(Window, int(size / 2));
  QByteArray start, end;
  if (!ReadI2C(0, window, start) || !ReadI2C(size - quint32(window), window, end))
    return false;
  if (start != end)
    return true;
  // The ends read alike: the last byte is changed for a moment to tell them apart.
  const quint32 last = size - 1;
  const auto kept = static_cast<quint8>(end.back());
  const auto probe = static_cast<quint8>(~kept);
  quint8 atLast = 0, atFirst = 0;
  const bool passes = WriteI2CByte(last, probe) && ReadI2CByte(last, atLast) && ReadI2CByte(0, atFirst) &&
                      atLast == probe && atFirst == static_cast<quint8>(start.front());
  WriteI2CByte(last, kept);
  return passes;
}

// Whether, addressed as the type after Type, the memory shows its start again
// at the size of Type: then that is its size.
bool TOKCardReader::MirrorTest(TSmartCardType Type) {
  const quint32 size = ChipMemorySize(Type);
  const int window = qMin<int>(Window, int(size));
  QByteArray start, beyond;
  if (!ReadI2C(0, window, start) || !ReadI2C(size, window, beyond) || start != beyond)
    return false;
  if (!Uniform(start))
    return true;
  // A blank card: a byte changed for a moment at the end of Type's size must
  // show at the end of the next size.
  const quint32 a = size - 1;
  const quint32 b = ChipMemorySize(Next(Type)) - 1;
  quint8 atA = 0, atB = 0;
  if (!ReadI2CByte(a, atA) || !ReadI2CByte(b, atB) || atA != atB)
    return false;
  const auto probe = static_cast<quint8>(~atA);
  quint8 seen = 0;
  const bool mirrors = WriteI2CByte(a, probe) && ReadI2CByte(b, seen) && seen == probe;
  WriteI2CByte(a, atA);
  return mirrors;
}
