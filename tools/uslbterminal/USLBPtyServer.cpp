/*
 * Plays a terminal on a pseudo-terminal at the pace of a serial line. Start opens both ends and a
 * thread that feeds what the program writes, byte by byte, to the terminal model and sends its
 * answers back. The card methods change the same model and send the resulting event over the same
 * line. One mutex guards the model, another the outgoing bytes.
 */
#include "tools/uslbterminal/USLBPtyServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int BitsPerByte = 10;
constexpr int PollMs = 20;

// At 9600 baud a byte takes 10 * 1,000,000,000 / 9600 = 1,041,666 ns. A rate of zero or less gives
// a zero duration, which turns pacing off.
std::chrono::steady_clock::duration ByteTime(int baudrate) {
  if (baudrate <= 0)
    return {};
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::nanoseconds(std::chrono::nanoseconds::rep(1'000'000'000LL * BitsPerByte / baudrate)));
}

void MakeRaw(int fd) {
  termios raw{};
  if (tcgetattr(fd, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
  }
}

} // namespace

TUSLBPtyServer::TUSLBPtyServer(int baudrate) : m_ByteTime(ByteTime(baudrate)) {}

TUSLBPtyServer::~TUSLBPtyServer() {
  // The thread must have ended before the descriptors it uses are closed.
  m_Stop = true;
  if (m_Thread.joinable())
    m_Thread.join();
  if (m_Slave >= 0)
    ::close(m_Slave);
  if (m_Master >= 0)
    ::close(m_Master);
}

// After a failure the descriptors opened so far stay with the object, and the destructor closes
// them.
bool TUSLBPtyServer::Start(QString &error) {
  m_Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m_Master < 0 || grantpt(m_Master) != 0 || unlockpt(m_Master) != 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  m_SlaveName = QString::fromLocal8Bit(ptsname(m_Master));
  // Held open so that the line stays up (and raw) while the program opens and closes it.
  m_Slave = ::open(ptsname(m_Master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m_Slave < 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  // Without raw mode the line discipline could echo bytes, translate line ends and hold input back
  // until a line is complete.
  MakeRaw(m_Master);
  MakeRaw(m_Slave);
  m_Thread = std::thread([this] { Serve(); });
  return true;
}

void TUSLBPtyServer::WithTerminal(const std::function<void(TUSLBTerminal &)> &call) {
  std::lock_guard lock(m_Mutex);
  call(m_Terminal);
}

// The event is sent after the model's lock is released, so slow pacing does not block other users
// of the model.
void TUSLBPtyServer::InsertCard(quint8 code) {
  QByteArray event;
  WithTerminal([&](TUSLBTerminal &terminal) { event = terminal.PutBlankCard(code); });
  Send(event);
}

void TUSLBPtyServer::RemoveCard() {
  QByteArray event;
  WithTerminal([&](TUSLBTerminal &terminal) { event = terminal.PullCard(); });
  Send(event);
}

void TUSLBPtyServer::ReinsertCard() {
  QByteArray event;
  WithTerminal([&](TUSLBTerminal &terminal) { event = terminal.PutCardBack(); });
  Send(event);
}

void TUSLBPtyServer::SetSilent(bool value) {
  m_Silent = value;
}

// A busy line goes on from the end of its last byte; an idle one starts now, so idle time earns no
// burst.
TUSLBPtyServer::Clock::time_point TUSLBPtyServer::LineStart(Clock::time_point free) const {
  return std::max(free, Clock::now());
}

void TUSLBPtyServer::Pace(Clock::time_point &free) {
  if (m_ByteTime == Clock::duration())
    return;
  // The line's own clock: a late wake-up of this thread does not slow the line down.
  free += m_ByteTime;
  std::this_thread::sleep_until(free);
}

// Holding the lock for the whole block keeps a card event from landing in the middle of an answer.
void TUSLBPtyServer::Send(const QByteArray &bytes) {
  std::lock_guard lock(m_Sending);
  m_OutFree = LineStart(m_OutFree);
  for (const char byte : bytes) {
    Pace(m_OutFree);
    while (::write(m_Master, &byte, 1) < 0 && errno == EINTR)
      ;
    ++m_Sent;
  }
}

void TUSLBPtyServer::Serve() {
  char buffer[256];
  while (!m_Stop) {
    // The timeout lets the loop notice m_Stop even when no input arrives.
    pollfd pfd{m_Master, POLLIN, 0};
    if (poll(&pfd, 1, PollMs) <= 0 || !(pfd.revents & POLLIN))
      continue;
    const ssize_t count = ::read(m_Master, buffer, sizeof buffer);
    if (count <= 0)
      continue;
    m_InFree = LineStart(m_InFree);
    for (ssize_t i = 0; i < count && !m_Stop; ++i) {
      Pace(m_InFree);
      ++m_Received;
      // A silent terminal still takes bytes off the line and counts them, but the model never sees
      // them.
      if (m_Silent)
        continue;
      QByteArray answer;
      WithTerminal([&](TUSLBTerminal &terminal) { answer = terminal.Feed(QByteArray(1, buffer[i])); });
      Send(answer);
    }
  }
}
