/*
 * Opens, configures and drives one serial line through termios and ioctl calls on a non-blocking
 * handle. Construction probes the ports; ReopenPort then opens the chosen one, raises DTR and RTS,
 * applies the settings and starts the event thread, whose callbacks are built in StartEvents.
 * ClosePort undoes this in reverse, stopping the thread before the handle goes. Reads and writes
 * try the line first and wait in WaitReady only when it has nothing to give or take. Setters store
 * their value even while the port is closed, and the next open applies it.
 */
#include "readers/transport/Serial3.h"

#include "library/core/QXApplication.h"
#include "library/core/QXTiming.h"
#include "readers/transport/SerialEventThread.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The rates SetBaudrate accepts. 14400, 56000, 128000 and 256000 have no case in SpeedConstant and
// are set through SetCustomBaudrate instead.
constexpr int BaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                             19200, 38400, 56000, 57600, 115200, 128000, 256000};

// B0 marks a rate without a constant. It must not reach the line as a speed, since termios takes
// B0 as a request to hang up.
speed_t SpeedConstant(int baudrate) {
  switch (baudrate) {
  case 110:
    return B110;
  case 300:
    return B300;
  case 600:
    return B600;
  case 1200:
    return B1200;
  case 2400:
    return B2400;
  case 4800:
    return B4800;
  case 9600:
    return B9600;
  case 19200:
    return B19200;
  case 38400:
    return B38400;
  case 57600:
    return B57600;
  case 115200:
    return B115200;
  default:
    return B0;
  }
}

// Waits until `fd` is ready for `events`, at most until `deadline` (a tick
// count of the installed clock); false on time-out or failure.
bool WaitReady(int fd, short events, uint64_t deadline) {
  // A signal can interrupt poll early; the loop then works out the remaining time afresh, so
  // interruptions do not extend the deadline.
  for (;;) {
    const uint64_t now = Clock().TickCount();
    if (now >= deadline)
      return false;
    pollfd pfd{fd, events, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(std::min<uint64_t>(deadline - now, 60000)));
    // A hang-up or error also wakes poll, but counts as ready only if a requested event is set
    // too.
    if (ready > 0)
      return (pfd.revents & events) != 0;
    if (ready == 0 || errno != EINTR)
      return false;
  }
}

} // namespace

TCustomSerial::TCustomSerial(TQXComponent *owner, std::shared_ptr<ISerialPortList> ports)
    : TQXComponent(owner), m_Ports(ports ? std::move(ports) : std::make_shared<TSysfsSerialPortList>()) {
  // Virtual calls made during construction reach this class's versions, so an override of
  // ScanPorts or OpenPortHandle in a derived class is not used for this first scan.
  ScanPorts();
}

TCustomSerial::~TCustomSerial() {
  // Callbacks already queued test this pointer before they touch the component, so it has to go
  // before the port is closed.
  m_Alive.reset();
  ReopenPort(false);
}

bool TCustomSerial::IsValidBaudrate(int value) {
  return std::find(std::begin(BaudRates), std::end(BaudRates), value) != std::end(BaudRates);
}

// An open port whose event thread has been terminated counts as inactive, although m_Open is still
// set.
bool TCustomSerial::GetActive() const {
  return m_Open && m_Thread && !m_Thread->Terminated();
}

void TCustomSerial::SetActive(bool Value) {
  ReopenPort(Value);
}

void TCustomSerial::SetPort(int Value) {
  if (Value == m_Port)
    return;
  // ClosePort clears m_Open, so the old state is kept for the reopening. Closing comes before the
  // new number is stored because ClosePort logs m_Port.
  const bool open = m_Open;
  if (open)
    ClosePort();
  m_Port = Value;
  ReopenPort(open);
}

void TCustomSerial::SetBaudrate(int Value) {
  if (Value == m_Baudrate)
    return;
  if (!IsValidBaudrate(Value)) {
    LogError(0, QStringLiteral("Baudrate is not valid!"), QStringLiteral("SetBaudrate"));
    return;
  }
  m_Baudrate = Value;
  // A new rate closes and reopens an open line, unlike the other settings, which are applied in
  // place. With the port closed this call does nothing.
  ReopenPort(m_Open);
}

// Each setter ignores an unchanged value. ApplySettings returns at once on a closed port, so the
// value then waits for the next open.
#define QX_SERIAL_SETTER(Name, Type, Member)                                                                 \
  void TCustomSerial::Set##Name(Type Value) {                                                                \
    if (Value == Member)                                                                                     \
      return;                                                                                                \
    Member = Value;                                                                                          \
    ApplySettings();                                                                                         \
  }
QX_SERIAL_SETTER(Parity, eParity, m_Parity)
QX_SERIAL_SETTER(DataBits, eDataBits, m_DataBits)
QX_SERIAL_SETTER(StopBits, eStopBits, m_StopBits)
QX_SERIAL_SETTER(FlowMode, eFlowControl, m_FlowMode)
QX_SERIAL_SETTER(CheckParity, bool, m_CheckParity)
#undef QX_SERIAL_SETTER

void TCustomSerial::SetRxQueueSize(uint16_t Value) {
  m_RxQueueSize = Value;
  ApplySettings();
}

void TCustomSerial::SetTxQueueSize(uint16_t Value) {
  m_TxQueueSize = Value;
  ApplySettings();
}

int TCustomSerial::GetRxWaiting() {
  if (!m_Open)
    return 0;
  // Asking for the queue length also refreshes m_ErrorCode; GetTxWaiting does the same.
  UpdateStatus();
  int count = 0;
  return ioctl(m_Handle, TIOCINQ, &count) == 0 ? count : 0;
}

int TCustomSerial::GetTxWaiting() {
  if (!m_Open)
    return 0;
  UpdateStatus();
  int count = 0;
  return ioctl(m_Handle, TIOCOUTQ, &count) == 0 ? count : 0;
}

void TCustomSerial::UpdateStatus() {
  // The error flags are the line's error counters that rose since the last
  // status; a line without counters (a pseudo-terminal) reports none.
  serial_icounter_struct counts{};
  if (m_Handle < 0 || ioctl(m_Handle, TIOCGICOUNT, &counts) != 0) {
    m_ErrorCode = 0;
    return;
  }
  const std::array<int, 5> now{counts.buf_overrun, counts.overrun, counts.parity, counts.frame, counts.brk};
  // Same order as the counters in `now`, because the loop pairs the two by index. A parity counter
  // going from 2 to 3 sets CE_RXPARITY alone.
  const uint32_t flags[] = {CE_RXOVER, CE_OVERRUN, CE_RXPARITY, CE_FRAME, CE_BREAK};
  // The flags are rebuilt on each call, so an error shows until the next status and is then gone
  // unless its counter moved again.
  m_ErrorCode = 0;
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i] != m_ErrorCounts[i])
      m_ErrorCode |= flags[i];
  m_ErrorCounts = now;
}

void TCustomSerial::WaitTxEmpty(uint64_t limitMs) {
  const uint64_t start = Clock().TickCount();
  // GetTxWaiting returns 0 for a closed port or a failed query, which ends the loop as well.
  while (GetTxWaiting() > 0 && !TimeElapsed(start, limitMs))
    Clock().Sleep(10);
}

void TCustomSerial::ApplySettings() {
  if (!m_Open)
    return;
  // A line held up by flow control does not hold the program for ever.
  WaitTxEmpty(10000);
  Clock().Sleep(100);
  termios tio{};
  if (tcgetattr(m_Handle, &tio) != 0) {
    LogError(errno, QStringLiteral("Cannot set comm state"), QStringLiteral("ApplySettings"));
    return;
  }
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  // The structure starts from the line's present settings, so the old size, parity, stop bit and
  // handshake bits are cleared before the chosen ones are added.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= m_DataBits == d7bit ? CS7 : CS8;
  switch (m_Parity) {
  case paNone:
    break;
  case paOdd:
    tio.c_cflag |= PARENB | PARODD;
    break;
  case paEven:
    tio.c_cflag |= PARENB;
    break;
  // CMSPAR makes the parity bit constant: with PARODD it is always 1 (mark), without it always 0
  // (space).
  case paMark:
    tio.c_cflag |= PARENB | CMSPAR | PARODD;
    break;
  case paSpace:
    tio.c_cflag |= PARENB | CMSPAR;
    break;
  }
  if (m_CheckParity && m_Parity != paNone)
    tio.c_iflag |= INPCK;
  // termios knows one and two stop bits; one and a half is sent as two.
  if (m_StopBits != st1bit)
    tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  switch (m_FlowMode) {
  case fcNone:
    break;
  case fcRTS_CTS:
    tio.c_cflag |= CRTSCTS;
    break;
  case fcDTR_DSR:
    // termios has no DTR/DSR handshake: the line runs without flow control.
    LogError(0, QStringLiteral("DTR/DSR flow control is not supported"), QStringLiteral("ApplySettings"));
    break;
  case fcXON_XOF:
    tio.c_iflag |= IXON | IXOFF;
    break;
  }
  // 17 and 19 are the ASCII control characters XON (DC1) and XOFF (DC3).
  tio.c_cc[VSTART] = 17;
  tio.c_cc[VSTOP] = 19;
  // Reads return at once with what has arrived.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  const speed_t speed = SpeedConstant(m_Baudrate);
  if (speed != B0) {
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
  }
  // For a rate without a constant, tcsetattr sets everything but the speed, and SetCustomBaudrate
  // follows only if that succeeded.
  if (tcsetattr(m_Handle, TCSANOW, &tio) != 0 || (speed == B0 && !SetCustomBaudrate(m_Handle, m_Baudrate)))
    LogError(errno, QStringLiteral("Cannot set comm state"), QStringLiteral("ApplySettings"));
}

void TCustomSerial::ReopenPort(bool Open) {
  if (m_Open)
    ClosePort();
  // The range is tested before m_Present is indexed. A port the scan did not find is left closed
  // without a log entry.
  if (!Open || m_Port < 1 || m_Port > MaxPort || !m_Present[m_Port])
    return;
  int handle = OpenPortHandle(m_Port);
  const uint64_t start = Clock().TickCount();
  // A line that is still held or not yet accessible is retried for up to a second, with messages
  // processed between attempts. Other errors, such as ENOENT, end the attempt at once.
  while (handle < 0 && (errno == EBUSY || errno == EACCES) && !TimeElapsed(start, 1000)) {
    QXApplication()->ProcessMessages();
    Clock().Sleep(10);
    handle = OpenPortHandle(m_Port);
  }
  if (handle < 0) {
    LogError(errno, Format("Cannot open port %d", {m_Port}), QStringLiteral("ReopenPort"));
    return;
  }
  m_Handle = handle;
  LogError(0, Format("Port opened %d", {m_Port}), QStringLiteral("ReopenPort"));
  SetLine(1, true);
  SetLine(0, true);
  // Set before the next two calls: ApplySettings does nothing on a closed port, and the callbacks
  // from StartEvents drop events while m_Open is false.
  m_Open = true;
  ApplySettings();
  StartEvents();
}

void TCustomSerial::ClosePort() {
  // Raised first, so that callbacks of this session still queued no longer match and are dropped.
  ++m_Session;
  // The thread works on m_Handle and must have ended before the handle is closed; the system may
  // give the same number to the next file opened.
  if (m_Thread) {
    m_Thread->Shutdown();
    m_Thread.reset();
  }
  // Discards output not yet sent, so that closing does not wait for a line held up by flow
  // control.
  tcflush(m_Handle, TCIOFLUSH);
  SetLine(1, false);
  SetLine(0, false);
  m_Open = false;
  if (::close(m_Handle) == 0)
    LogError(0, Format("Handle closed Port %d", {m_Port}), QStringLiteral("ReopenPort"));
  else
    LogError(errno, Format("Cannot close handle Port %d", {m_Port}), QStringLiteral("ReopenPort"));
  m_Handle = -1;
}

void TCustomSerial::StartEvents() {
  const uint64_t session = m_Session;
  const std::weak_ptr<int> alive = m_Alive;
  // The test for a freed component comes first because the other two read members through `this`.
  const auto current = [this, alive, session] { return !alive.expired() && session == m_Session && m_Open; };
  auto dispatch = [this, current](TEventThread::TEvent event, bool state) {
    if (!current())
      return;
    switch (event) {
    case TEventThread::evCTS:
    case TEventThread::evDSR:
    case TEventThread::evRLSD: {
      // The array index and the cast below both need evCTS, evDSR and evRLSD to be numbered 0, 1
      // and 2, in the order of eModemInSignal.
      static const char *const texts[] = {"CTS Event", "DSR Event", "RLSD Event"};
      LogEvent(texts[event]);
      // The handler is copied before the call, so it may replace the stored one while it runs.
      if (const TSignalChangeEvent handler = m_OnSignalChange)
        handler(this, static_cast<eModemInSignal>(event), state);
      break;
    }
    case TEventThread::evTxEmpty:
      LogEvent("TX Event");
      if (const TNotifyEvent handler = m_OnTxEmpty)
        handler(this);
      break;
    case TEventThread::evBreak:
      LogEvent("Break event");
      if (const TNotifyEvent handler = m_OnBreak)
        handler(this);
      break;
    case TEventThread::evRing:
      LogEvent("Ring Event");
      if (const TNotifyEvent handler = m_OnRing)
        handler(this);
      break;
    case TEventThread::evRxChar:
      // The bytes may have been read since the event was raised; the handler is then not called
      // for an empty queue.
      if (GetRxWaiting() > 0) {
        LogEvent("RX Event");
        if (const TNotifyEvent handler = m_OnRxData)
          handler(this);
      }
      break;
    }
  };
  TEventThread::TMessage message;
  // Mode, handler and framing are looked at here, once per opening. Switching to message mode on
  // an open port therefore takes effect only after it is reopened.
  if (m_RxEventMode == rxMessage && m_OnMessage)
    message = [this, current](const QByteArray &text) {
      if (!current())
        return;
      LogEvent("Msg Event");
      if (const TRxMessageEvent handler = m_OnMessage)
        handler(this, text);
    };
  const TRxMessageAssembler assembler = MessageAssembler();
  m_Thread = std::make_unique<TEventThread>(m_Handle, assembler, std::move(dispatch), std::move(message),
                                            m_BytesRead);
  m_Thread->Start();
}

// Returns the handle, or -1 with the reason in errno, which ReopenPort and ScanPorts both use to
// tell a busy port from a missing one.
int TCustomSerial::OpenPortHandle(int port) {
  const QString device = m_Ports->DeviceName(port);
  if (device.isEmpty()) {
    errno = ENOENT;
    return -1;
  }
  // O_NONBLOCK keeps the open from waiting for a carrier and lets reads and writes return at once;
  // O_NOCTTY keeps the line from becoming the controlling terminal.
  const int handle = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0)
    return -1;
  // No sharing: a second open of the line fails with EBUSY. The lock also
  // holds against processes that may bypass the exclusive mode.
  if (flock(handle, LOCK_EX | LOCK_NB) != 0 || ioctl(handle, TIOCEXCL) != 0) {
    // The code is saved because close may overwrite errno. A lock held elsewhere gives
    // EWOULDBLOCK, reported as EBUSY so that the port counts as present and the open is retried.
    const int error = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(handle);
    errno = error;
    return -1;
  }
  return handle;
}

void TCustomSerial::ScanPorts() {
  for (int port = 1; port <= MaxPort; ++port) {
    const int handle = OpenPortHandle(port);
    m_Free[port] = handle >= 0;
    // A port in use or without access rights exists but is not free. Index 0 stays unused, as
    // ports are numbered from 1.
    m_Present[port] = handle >= 0 || errno == EBUSY || errno == EACCES;
    if (handle >= 0)
      ::close(handle);
    m_FTDI[port] = m_Ports->FTDIInfo(port);
  }
}

void TCustomSerial::WriteBytes(const QByteArray &data, uint64_t timeoutMs, const char *failText,
                               const char *timeoutText, const char *asyncText) {
  if (!m_Open)
    return;
  // Without buffering, earlier output has to leave first. The deadline is taken after this wait,
  // so the whole call can last about twice timeoutMs.
  if (!m_EnableBuffer)
    WaitTxEmpty(timeoutMs);
  const uint64_t deadline = Clock().TickCount() + timeoutMs;
  qsizetype done = 0;
  while (done < data.size()) {
    // The line may take only part of the data; `done` marks where the next write goes on.
    const ssize_t count = ::write(m_Handle, data.constData() + done, static_cast<size_t>(data.size() - done));
    if (count > 0) {
      done += count;
      continue;
    }
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0 && errno != EAGAIN) {
      LogError(errno, QString::fromLatin1(asyncText), QStringLiteral("Write"));
      return;
    }
    // A full queue leads here. The log text then tells a passed deadline from a wait that failed
    // earlier.
    if (!WaitReady(m_Handle, POLLOUT, deadline)) {
      LogError(0, QString::fromLatin1(Clock().TickCount() >= deadline ? timeoutText : failText),
               QStringLiteral("Write"));
      return;
    }
  }
}

void TCustomSerial::WriteChar(uint8_t Byte) {
  WriteBytes(QByteArray(1, static_cast<char>(Byte)), 1000, "Cannot send data", "Timeout while sending data",
             "Cannot send data asynchronous");
}

void TCustomSerial::WriteString(const QByteArray &Text) {
  // Allows 20 bit times per byte, in whole milliseconds: at 9600 baud 2 ms, so 400 bytes get 800
  // ms, while 100 bytes get the minimum of 500. The divisor is not zero, since SetBaudrate accepts
  // only listed rates.
  const uint64_t perByte = 20000 / static_cast<uint64_t>(m_Baudrate);
  const uint64_t timeout = std::max<uint64_t>(static_cast<uint64_t>(Text.size()) * perByte, 500);
  WriteBytes(Text, timeout, "Cannot write data", "Timeout while writting data",
             "Cannot write data asynchronous");
}

int TCustomSerial::ReadChar(uint8_t &Byte) {
  if (!m_Open)
    return 0;
  const uint64_t deadline = Clock().TickCount() + 100;
  for (;;) {
    char byte = 0;
    const ssize_t count = ::read(m_Handle, &byte, 1);
    if (count == 1) {
      Byte = static_cast<uint8_t>(byte);
      // Counted so that the event thread can tell newly arrived bytes from ones left unread.
      ++m_BytesRead;
      return 1;
    }
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0 && errno != EAGAIN) {
      LogError(errno, QStringLiteral("Cannot read data asynchronous"), QStringLiteral("ReadChar"));
      return 0;
    }
    if (!WaitReady(m_Handle, POLLIN, deadline))
      return 0;
  }
}

bool TCustomSerial::WaitForRx(int Milliseconds) {
  if (!m_Open)
    return false;
  return WaitReady(m_Handle, POLLIN, Clock().TickCount() + uint64_t(std::max(Milliseconds, 0)));
}

int TCustomSerial::ReadString(QByteArray &Text) {
  Text.clear();
  uint8_t byte = 0;
  // Each ReadChar waits up to 100 ms, so a gap of that length ends the text.
  while (Text.size() <= m_RxQueueSize && ReadChar(byte) == 1)
    Text.append(static_cast<char>(byte));
  return static_cast<int>(Text.size());
}

void TCustomSerial::Purge(int queue, const char *name) {
  if (m_Handle >= 0 && tcflush(m_Handle, queue) != 0)
    LogError(errno, QStringLiteral("Cannot purge comm (%1)").arg(QLatin1String(name)),
             QStringLiteral("Purge"));
}

// Writes and reads finish before the calls return, so aborting a transfer is
// the same as clearing its queue.
void TCustomSerial::PurgeTxAbort() {
  Purge(TCOFLUSH, "PURGE_TXABORT");
}
void TCustomSerial::PurgeRxAbort() {
  Purge(TCIFLUSH, "PURGE_RXABORT");
}
void TCustomSerial::PurgeTxClear() {
  Purge(TCOFLUSH, "PURGE_TXCLEAR");
}
void TCustomSerial::PurgeRxClear() {
  Purge(TCIFLUSH, "PURGE_RXCLEAR");
}

// Holds the break condition for the whole time and blocks the caller meanwhile; a negative
// duration counts as 0.
void TCustomSerial::SendBreak(int Milliseconds) {
  if (m_Handle < 0)
    return;
  ioctl(m_Handle, TIOCSBRK);
  Clock().Sleep(static_cast<uint64_t>(std::max(Milliseconds, 0)));
  ioctl(m_Handle, TIOCCBRK);
}

void TCustomSerial::SetLine(int Line, bool State) {
  if (m_Handle < 0 || (Line != 0 && Line != 1))
    return;
  int bits = Line == 0 ? TIOCM_RTS : TIOCM_DTR;
  // These requests change only the bit given, so the other modem line keeps its state.
  ioctl(m_Handle, State ? TIOCMBIS : TIOCMBIC, &bits);
}

// Code 0 marks a plain notice; other codes go out as errors with the number appended, as in
// "ReopenPort - Cannot open port 3 (16)".
void TCustomSerial::LogError(int Code, const QString &Message, const QString &Context) const {
  const QString text = Context + QStringLiteral(" - ") + Message;
  if (Code != 0)
    GetDebugLog().SendError(Format("%s (%d)", {text, Code}));
  else
    GetDebugLog().Send(text);
}

void TCustomSerial::LogEvent(const char *text) const {
  if (m_LogEvents)
    GetDebugLog().Send(QString::fromLatin1(text));
}
