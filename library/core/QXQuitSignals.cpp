/*
 * Passes signals from the handler to the thread that owns the object. The handler writes a byte to
 * the pipe whose end it finds in WriteEnd; the notifier then wakes the event loop, and ReadSignals
 * makes the call. Until that loop runs, the bytes wait in the pipe.
 */
#include "library/core/QXQuitSignals.h"

#include "library/core/QXExceptions.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's end the handler writes to; -1 while no object is installed.
std::atomic<int> WriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

extern "C" void OnQuitSignal(int signal) {
  // Saved because write may change errno under the interrupted code.
  const int saved = errno;
  const int fd = WriteEnd.load();
  const auto number = static_cast<unsigned char>(signal);
  // A full pipe already holds a signal the loop has yet to read.
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
  }
  errno = saved;
}

} // namespace

TQXQuitSignals::TQXQuitSignals(std::initializer_list<int> Signals, std::function<void(int)> OnSignal)
    : m_OnSignal(std::move(OnSignal)) {
  int ends[2];
  // Non-blocking, so that neither the handler nor the loop in ReadSignals waits on the pipe.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw EQXException(QStringLiteral("Die Signale zum Beenden können nicht empfangen werden."));
  // The exchange succeeds only from -1, which admits one object at a time.
  int none = -1;
  if (!WriteEnd.compare_exchange_strong(none, ends[1])) {
    ::close(ends[0]);
    ::close(ends[1]);
    throw EQXException(QStringLiteral("Die Signale zum Beenden werden bereits empfangen."));
  }
  m_ReadEnd = ends[0];
  m_Notifier = new QSocketNotifier(qintptr(m_ReadEnd), QSocketNotifier::Read, this);
  connect(m_Notifier, &QSocketNotifier::activated, this, [this] { ReadSignals(); });
  // The handlers come last, when the pipe can already take a signal.
  for (const int signal : Signals) {
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction previous = {};
    if (::sigaction(signal, &action, &previous) == 0)
      m_Previous.emplace_back(signal, previous);
  }
}

TQXQuitSignals::~TQXQuitSignals() {
  // Handlers go back before the pipe closes, so that a later signal does not write to a closed
  // descriptor.
  for (const auto &[signal, previous] : m_Previous)
    ::sigaction(signal, &previous, nullptr);
  const int writeEnd = WriteEnd.exchange(-1);
  delete m_Notifier;
  ::close(m_ReadEnd);
  ::close(writeEnd);
}

void TQXQuitSignals::ReadSignals() {
  unsigned char numbers[16];
  ssize_t count = 0;
  while ((count = ::read(m_ReadEnd, numbers, sizeof numbers)) > 0)
    for (ssize_t i = 0; i < count; ++i)
      if (m_OnSignal)
        m_OnSignal(numbers[i]);
}
