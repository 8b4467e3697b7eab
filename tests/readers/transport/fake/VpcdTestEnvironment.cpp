#include "tests/readers/transport/fake/VpcdTestEnvironment.h"

#include "tests/readers/transport/fake/ProcessEvents.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

namespace pcscfake {

namespace {

DWORD EventCount(DWORD state) {
  return state >> 16;
}

bool Empty(DWORD state) {
  return (state & SCARD_STATE_EMPTY) != 0 && (state & SCARD_STATE_PRESENT) == 0;
}

bool Present(DWORD state) {
  return (state & SCARD_STATE_PRESENT) != 0;
}

// The reader's state as pcscd shows it once `wanted` holds for it (and, given
// an event count, pcscd's event counter has moved on from it), or nothing when
// that does not happen within the wait limit.
std::optional<DWORD> AwaitReaderState(const QString &reader, bool (*wanted)(DWORD),
                                      std::optional<DWORD> since = std::nullopt) {
  SCARDCONTEXT context = 0;
  if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
    return std::nullopt;
  const QByteArray name = reader.toLocal8Bit();
  SCARD_READERSTATE state{};
  state.szReader = name.constData();
  state.dwCurrentState = SCARD_STATE_UNAWARE;
  std::optional<DWORD> seen;
  const QDeadlineTimer deadline(EventWaitLimitMs);
  while (!seen && !deadline.hasExpired()) {
    const LONG result = SCardGetStatusChange(context, 100, &state, 1);
    if (result == SCARD_E_TIMEOUT)
      continue;
    if (result != SCARD_S_SUCCESS)
      break;
    state.dwCurrentState = state.dwEventState & ~DWORD(SCARD_STATE_CHANGED);
    if (wanted(state.dwCurrentState) && EventCount(state.dwCurrentState) != since)
      seen = state.dwCurrentState;
  }
  SCardReleaseContext(context);
  return seen;
}

} // namespace

QString VpcdTestEnvironment::Missing() {
  if (qEnvironmentVariableIsEmpty("PCSCLITE_CSOCK_NAME") || qEnvironmentVariableIsEmpty("QX_VPCD_PORT") ||
      qEnvironmentVariableIsEmpty("QX_VPCD_READER"))
    return QStringLiteral(
        "no private pcscd with the virtual reader: scripts/test starts one "
        "(scripts/pcscd-start) and sets PCSCLITE_CSOCK_NAME, QX_VPCD_PORT and QX_VPCD_READER");
  return {};
}

VpcdTestEnvironment VpcdTestEnvironment::Get() {
  const QString name = qEnvironmentVariable("QX_VPCD_READER");
  const auto port = static_cast<uint16_t>(qEnvironmentVariableIntValue("QX_VPCD_PORT"));
  return {name + QStringLiteral(" 00 00"), port, name + QStringLiteral(" 00 01"),
          static_cast<uint16_t>(port + 1)};
}

LentCard::LentCard(virtualcard::VirtualCard &card, const QString &reader, uint16_t port) : m_Reader(reader) {
  std::optional<DWORD> empty = AwaitReaderState(m_Reader, Empty);
  if (!empty)
    throw std::runtime_error("pcscd still shows a card in " + reader.toStdString() +
                             ": a card of an earlier test or process was not taken out");
  // Shown empty while pcscd's watch still held a card, the reader took this
  // card in that card's place unseen: it is taken out and lent again once
  // pcscd's watch has seen the reader empty.
  for (int attempt = 0; attempt < 2 && empty; ++attempt) {
    const DWORD count = EventCount(*empty);
    m_Connection = std::make_unique<virtualcard::VpcdConnection>(card, port);
    if (const std::optional<DWORD> present = AwaitReaderState(m_Reader, Present, count)) {
      m_PresentCount = EventCount(*present);
      return;
    }
    m_Connection->Close();
    empty = AwaitReaderState(m_Reader, Empty, count);
  }
  throw std::runtime_error("pcscd does not see the card lent to " + reader.toStdString());
}

bool LentCard::Close() {
  if (m_Closed)
    return true;
  m_Closed = true;
  m_Connection->Close();
  return AwaitReaderState(m_Reader, Empty, m_PresentCount).has_value();
}

} // namespace pcscfake
