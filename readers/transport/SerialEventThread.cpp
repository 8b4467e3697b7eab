#include "readers/transport/SerialEventThread.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

TEventThread::TEventThread(int fd, TRxMessageAssembler assembler, TDispatch dispatch, TMessage message,
                           const std::atomic<uint64_t> &bytesRead)
    : TQXThread(true), m_Fd(fd), m_Wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_Assembler(assembler),
      m_Dispatch(std::move(dispatch)), m_Message(std::move(message)), m_BytesRead(bytesRead) {}

TEventThread::~TEventThread() {
  Shutdown();
  if (m_Wake >= 0)
    ::close(m_Wake);
}

void TEventThread::Shutdown() {
  Terminate();
  m_HandOver.Stop();
  const uint64_t one = 1;
  if (m_Wake >= 0) [[maybe_unused]]
    const ssize_t written = ::write(m_Wake, &one, sizeof one);
  WaitFor();
}

void TEventThread::Execute() {
  int lines = 0;
  m_Lines = ioctl(m_Fd, TIOCMGET, &lines) == 0 ? lines : -1;
  serial_icounter_struct counts{};
  m_Breaks = ioctl(m_Fd, TIOCGICOUNT, &counts) == 0 ? counts.brk : -1;
  auto lastFailure = std::chrono::steady_clock::time_point();
  while (!Terminated() && !m_HandOver.Stopping()) {
    // Bytes a handler left do not raise the event again and again: the line
    // is then only sampled each pass, until more bytes have arrived than had
    // at the last event (bytes read plus bytes waiting).
    int inQueue = 0;
    const bool queued = ioctl(m_Fd, TIOCINQ, &inQueue) == 0 && inQueue > 0;
    const bool unread = queued && m_BytesRead.load() + uint64_t(inQueue) <= m_ArrivedAtEvent;
    pollfd fds[2] = {{m_Wake, POLLIN, 0}, {m_Fd, static_cast<short>(unread ? 0 : POLLIN), 0}};
    const int ready = poll(fds, 2, PassMs);
    if (Terminated() || m_HandOver.Stopping())
      break;
    if (ready < 0 && errno != EINTR) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastFailure >= std::chrono::seconds(1)) {
        lastFailure = now;
        GetDebugLog().SendError(QStringLiteral("Cannot wait comm event"));
      }
      continue;
    }
    SampleLines();
    if (fds[1].revents & (POLLHUP | POLLERR)) {
      // The other end went away: nothing arrives until it comes back.
      poll(fds, 1, PassMs);
      continue;
    }
    if (!(fds[1].revents & POLLIN))
      continue;
    if (m_Message) {
      ReadMessages();
      continue;
    }
    // Counted before the handler runs: what arrives meanwhile is new. A read
    // on the main thread between the two counts only makes the mark lower.
    const uint64_t read = m_BytesRead.load();
    m_ArrivedAtEvent = read + uint64_t(ioctl(m_Fd, TIOCINQ, &inQueue) == 0 ? inQueue : 0);
    Synchronize([this] { m_Dispatch(evRxChar, true); });
  }
}

void TEventThread::SampleLines() {
  int lines = 0;
  bool ring = false;
  if (m_Lines >= 0 && ioctl(m_Fd, TIOCMGET, &lines) == 0) {
    const int changed = lines ^ m_Lines;
    ring = (changed & lines & TIOCM_RNG) != 0;
    m_Lines = lines;
    for (const auto &[bit, event] : {std::pair{TIOCM_CTS, evCTS}, {TIOCM_DSR, evDSR}, {TIOCM_CAR, evRLSD}})
      if (changed & bit)
        Synchronize([this, event = event, state = (lines & bit) != 0] { m_Dispatch(event, state); });
  }
  int outQueue = 0;
  if (ioctl(m_Fd, TIOCOUTQ, &outQueue) == 0) {
    if (m_OutQueue > 0 && outQueue == 0)
      Synchronize([this] { m_Dispatch(evTxEmpty, true); });
    m_OutQueue = outQueue;
  }
  serial_icounter_struct counts{};
  if (m_Breaks >= 0 && ioctl(m_Fd, TIOCGICOUNT, &counts) == 0) {
    if (counts.brk != m_Breaks)
      Synchronize([this] { m_Dispatch(evBreak, true); });
    m_Breaks = counts.brk;
  }
  if (ring)
    Synchronize([this] { m_Dispatch(evRing, true); });
}

void TEventThread::ReadMessages() {
  char buffer[256];
  for (;;) {
    const ssize_t count = ::read(m_Fd, buffer, sizeof buffer);
    if (count <= 0)
      return;
    for (ssize_t i = 0; i < count; ++i)
      if (m_Assembler.Add(buffer[i]))
        Synchronize([this, message = m_Assembler.Message()] { m_Message(message); });
  }
}
