/*
 * Plays an FTDI driver in memory, with one mutex around both the test's side and the driver's
 * side. Driver calls go through Note, which logs them, checks the handle and gives the scripted
 * status that decides whether they succeed. Received bytes, pending events and modem lines are
 * shared by all handles, not kept per device. Receive, SetModem, a responder's answer and Close
 * wake WaitForEvent, while GetStatus is what clears the pending events.
 */
#include "tests/readers/transport/fake/FakeFtdiApi.h"

#include <chrono>

using namespace ftdi;

namespace ftdifake {

// Open handles keep the index they were opened with, so a new list doesn't change the number a
// responder gets for them.
void FakeFtdiApi::SetDevices(std::vector<TDeviceInfo> devices) {
  std::lock_guard lock(m_Mutex);
  m_Devices = std::move(devices);
}

// Needs no open handle: the bytes stay queued until Read takes them or Purge drops them. Data and
// event bit change under one lock, so a woken waiter finds both.
void FakeFtdiApi::Receive(const QByteArray &data) {
  std::lock_guard lock(m_Mutex);
  m_Received += data;
  m_Pending |= FT_EVENT_RXCHAR;
  m_Changed.notify_all();
}

// Raises the event even if the status is the same as before.
void FakeFtdiApi::SetModem(uint32_t modemStatus) {
  std::lock_guard lock(m_Mutex);
  m_Modem = modemStatus;
  m_Pending |= FT_EVENT_MODEM_STATUS;
  m_Changed.notify_all();
}

QByteArray FakeFtdiApi::Sent() const {
  std::lock_guard lock(m_Mutex);
  return m_Sent;
}

QStringList FakeFtdiApi::Calls() const {
  std::lock_guard lock(m_Mutex);
  return m_Calls;
}

int FakeFtdiApi::CallCount(const QString &name) const {
  std::lock_guard lock(m_Mutex);
  int count = 0;
  // Compares the text before the bracket, so "SetDtr(1)" counts for "SetDtr". Calls that Note
  // leaves out of the log count as 0.
  for (const QString &call : m_Calls)
    count += call.section(QLatin1Char('('), 0, 0) == name;
  return count;
}

bool FakeFtdiApi::UsedAfterClose() const {
  std::lock_guard lock(m_Mutex);
  return m_UsedAfterClose;
}

// The key is the bare call name, without arguments. The status holds for every later call of that
// name until it is set again; FT_OK restores success.
void FakeFtdiApi::SetResult(const QString &call, FT_STATUS status) {
  std::lock_guard lock(m_Mutex);
  m_Results[call] = status;
}

bool FakeFtdiApi::EventsPending() const {
  std::lock_guard lock(m_Mutex);
  return m_Pending != 0;
}

// Write runs the responder with m_Mutex held, and the mutex isn't recursive: a responder that
// calls back into this object would deadlock.
void FakeFtdiApi::SetResponder(TResponder responder) {
  std::lock_guard lock(m_Mutex);
  m_Responder = std::move(responder);
}

// The caller holds m_Mutex. Handle 0 stands for a call without a handle and skips both handle
// checks.
FT_STATUS FakeFtdiApi::Note(const QString &call, FT_HANDLE handle, const QString &arguments) {
  // Waits and status polls are too many to keep.
  if (call != QStringLiteral("WaitForEvent") && call != QStringLiteral("GetStatus") &&
      call != QStringLiteral("GetQueueStatus"))
    m_Calls.append(call + QLatin1Char('(') + arguments + QLatin1Char(')'));
  // Checked for the unlogged polls too, and a second Close of a handle also counts as use after
  // close.
  if (handle != 0 && m_Closed.count(handle))
    m_UsedAfterClose = true;
  // Comes before the scripted results, so a handle that isn't open fails even where the test
  // scripted another status.
  if (handle != 0 && !m_Open.count(handle))
    return FT_INVALID_HANDLE;
  const auto found = m_Results.find(call);
  return found == m_Results.end() ? FT_OK : found->second;
}

FT_STATUS FakeFtdiApi::CreateDeviceInfoList(uint32_t &count) {
  std::lock_guard lock(m_Mutex);
  count = static_cast<uint32_t>(m_Devices.size());
  return Note(QStringLiteral("CreateDeviceInfoList"), 0);
}

FT_STATUS FakeFtdiApi::GetDeviceInfoList(std::vector<TDeviceInfo> &list) {
  std::lock_guard lock(m_Mutex);
  list = m_Devices;
  return Note(QStringLiteral("GetDeviceInfoList"), 0);
}

// The caller holds m_Mutex. On a bad index the handle is left untouched. Numbers count up from
// 0x100 and aren't reused, so a closed handle can't come to mean a newer opening.
FT_STATUS FakeFtdiApi::Opened(int index, FT_HANDLE &handle) {
  if (index < 0 || index >= static_cast<int>(m_Devices.size()))
    return FT_DEVICE_NOT_FOUND;
  handle = m_NextHandle++;
  m_Open[handle] = index;
  return FT_OK;
}

FT_STATUS FakeFtdiApi::Open(int index, FT_HANDLE &handle) {
  std::lock_guard lock(m_Mutex);
  const FT_STATUS status = Note(QStringLiteral("Open"), 0, QString::number(index));
  return status == FT_OK ? Opened(index, handle) : status;
}

// The log shows a location in hex, 0x21 as "OpenEx(21)", and a serial number or description as
// text. If several devices match, the first in the list is opened.
FT_STATUS FakeFtdiApi::OpenEx(TOpenBy by, const QByteArray &text, uint32_t location, FT_HANDLE &handle) {
  std::lock_guard lock(m_Mutex);
  const FT_STATUS status =
      Note(QStringLiteral("OpenEx"), 0,
           by == TOpenBy::Location ? QString::number(location, 16) : QString::fromLatin1(text));
  if (status != FT_OK)
    return status;
  for (int i = 0; i < static_cast<int>(m_Devices.size()); ++i)
    if ((by == TOpenBy::SerialNumber && m_Devices[i].SerialNumber == text) ||
        (by == TOpenBy::Description && m_Devices[i].Description == text) ||
        (by == TOpenBy::Location && m_Devices[i].LocId == location))
      return Opened(i, handle);
  return FT_DEVICE_NOT_FOUND;
}

FT_STATUS FakeFtdiApi::Close(FT_HANDLE handle) {
  std::lock_guard lock(m_Mutex);
  // Note must run before the handle moves from m_Open to m_Closed; otherwise a proper first Close
  // would return FT_INVALID_HANDLE and count as use after close. The move happens even if the
  // scripted status is a failure.
  const FT_STATUS status = Note(QStringLiteral("Close"), handle);
  m_Open.erase(handle);
  m_Closed.insert(handle);
  // Wakes a WaitForEvent on this handle, which then ends without waiting out its time.
  m_Changed.notify_all();
  return status;
}

FT_STATUS FakeFtdiApi::SetBaudRate(FT_HANDLE handle, uint32_t baudrate) {
  std::lock_guard lock(m_Mutex);
  return Note(QStringLiteral("SetBaudRate"), handle, QString::number(baudrate));
}

FT_STATUS FakeFtdiApi::SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits,
                                              uint8_t parity) {
  std::lock_guard lock(m_Mutex);
  return Note(QStringLiteral("SetDataCharacteristics"), handle,
              QStringLiteral("%1,%2,%3").arg(wordLength).arg(stopBits).arg(parity));
}

FT_STATUS FakeFtdiApi::SetFlowControl(FT_HANDLE handle, uint16_t flowControl, uint8_t xon, uint8_t xoff) {
  std::lock_guard lock(m_Mutex);
  return Note(QStringLiteral("SetFlowControl"), handle,
              QStringLiteral("%1,%2,%3").arg(flowControl, 0, 16).arg(xon).arg(xoff));
}

FT_STATUS FakeFtdiApi::SetDtr(FT_HANDLE handle, bool state) {
  std::lock_guard lock(m_Mutex);
  return Note(QStringLiteral("SetDtr"), handle, QString::number(state));
}

FT_STATUS FakeFtdiApi::SetRts(FT_HANDLE handle, bool state) {
  std::lock_guard lock(m_Mutex);
  return Note(QStringLiteral("SetRts"), handle, QString::number(state));
}

FT_STATUS FakeFtdiApi::Purge(FT_HANDLE handle, uint32_t mask) {
  std::lock_guard lock(m_Mutex);
  const FT_STATUS status = Note(QStringLiteral("Purge"), handle, QString::number(mask));
  // Drops just the unread bytes. m_Pending stays, so a wait can still report FT_EVENT_RXCHAR with
  // an empty queue.
  if (status == FT_OK && (mask & FT_PURGE_RX))
    m_Received.clear();
  return status;
}

FT_STATUS FakeFtdiApi::GetQueueStatus(FT_HANDLE handle, uint32_t &rxBytes) {
  std::lock_guard lock(m_Mutex);
  rxBytes = static_cast<uint32_t>(m_Received.size());
  return Note(QStringLiteral("GetQueueStatus"), handle);
}

FT_STATUS FakeFtdiApi::GetStatus(FT_HANDLE handle, uint32_t &rxBytes, uint32_t &txBytes,
                                 uint32_t &eventStatus) {
  std::lock_guard lock(m_Mutex);
  rxBytes = static_cast<uint32_t>(m_Received.size());
  // Write takes its data at once, so nothing is left to send.
  txBytes = 0;
  // Hands over the events and clears them in one step. This comes before the status is known, so a
  // failing call uses them up as well.
  eventStatus = std::exchange(m_Pending, 0);
  return Note(QStringLiteral("GetStatus"), handle);
}

FT_STATUS FakeFtdiApi::GetModemStatus(FT_HANDLE handle, uint32_t &modemStatus) {
  std::lock_guard lock(m_Mutex);
  modemStatus = m_Modem;
  return Note(QStringLiteral("GetModemStatus"), handle);
}

// Doesn't wait for more: asked for 10 bytes with 3 queued, it returns the 3 and FT_OK, and with
// none queued an empty array.
FT_STATUS FakeFtdiApi::Read(FT_HANDLE handle, QByteArray &data, uint32_t count) {
  std::lock_guard lock(m_Mutex);
  const FT_STATUS status = Note(QStringLiteral("Read"), handle, QString::number(count));
  if (status != FT_OK)
    return status;
  data = m_Received.left(count);
  m_Received.remove(0, data.size());
  return FT_OK;
}

FT_STATUS FakeFtdiApi::Write(FT_HANDLE handle, const QByteArray &data, uint32_t &written) {
  std::lock_guard lock(m_Mutex);
  const FT_STATUS status = Note(QStringLiteral("Write"), handle, QString::fromLatin1(data.toHex()));
  // All or nothing: either the whole block counts as written or none of it.
  written = status == FT_OK ? static_cast<uint32_t>(data.size()) : 0;
  if (status != FT_OK)
    return status;
  m_Sent += data;
  if (m_Responder) {
    // The answer is queued before Write returns, so a queue query right after it sees the bytes.
    // An empty answer raises no event.
    const QByteArray answer = m_Responder(m_Open[handle], data);
    if (!answer.isEmpty()) {
      m_Received += answer;
      m_Pending |= FT_EVENT_RXCHAR;
      m_Changed.notify_all();
    }
  }
  return FT_OK;
}

// Returns FT_OK for an event, a timeout and a Close during the wait alike; signalled tells them
// apart. If Note fails, signalled isn't set.
FT_STATUS FakeFtdiApi::WaitForEvent(FT_HANDLE handle, uint32_t mask, int timeoutMs, bool &signalled) {
  std::unique_lock lock(m_Mutex);
  const FT_STATUS status = Note(QStringLiteral("WaitForEvent"), handle);
  if (status != FT_OK)
    return status;
  // The condition is tested before sleeping, so an event raised earlier isn't missed, and the
  // mutex is free during the sleep. Events outside the mask don't end the wait. Pending bits
  // aren't cleared here, so waits return at once until GetStatus is called.
  signalled = m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return (m_Pending & mask) != 0 || !m_Open.count(handle);
  }) && (m_Pending & mask) != 0;
  return FT_OK;
}

} // namespace ftdifake
