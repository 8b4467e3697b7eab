/*
 * Answers PC/SC calls from tables of readers, contexts and card handles, guarded by one mutex.
 * CheckContext rejects contexts from before a daemon stop, and CheckHandle rejects handles whose
 * reader has seen a card come or go since Connect. PutCardLocked makes such changes: it raises the
 * reader's event counter and wakes GetStatusChange, which compares states in a loop. Commands run
 * from the channel given by OpenChannel through Transmit to the emulated card.
 */
#include "tests/readers/transport/fake/FakePcscApi.h"

#include <chrono>

namespace pcscfake {

namespace {

// Holds just the handle, which Transmit checks for each command, so a channel kept after a pull
// gets an error. The FakePcscApi must outlive it.
class FakeChannel : public syncapi::ICardChannel {
public:
  FakeChannel(FakePcscApi &api, SCARDHANDLE card) : m_Api(api), m_Card(card) {}
  uint32_t Transmit(const QByteArray &command, QByteArray &response) override {
    return m_Api.Transmit(m_Card, command, response);
  }

private:
  FakePcscApi &m_Api;
  SCARDHANDLE m_Card;
};

} // namespace

void FakePcscApi::AddReader(const QString &name) {
  std::lock_guard lock(m_Mutex);
  // Adding a name again replaces that reader with an empty one whose event counter starts at 0.
  m_Readers.insert(name, Reader{});
  Changed();
}

void FakePcscApi::Insert(const QString &reader, virtualcard::VirtualCard &card) {
  PutCard(reader, &card, true);
}

void FakePcscApi::InsertMute(const QString &reader) {
  PutCard(reader, nullptr, true);
}

void FakePcscApi::Remove(const QString &reader) {
  PutCard(reader, nullptr, false);
}

// Call it after the card is inserted, since PutCardLocked sets the count back to 0. A count of 1
// means the very next command.
void FakePcscApi::PullAfter(const QString &reader, int transmissions) {
  std::lock_guard lock(m_Mutex);
  m_Readers[reader].pullAfter = transmissions;
}

void FakePcscApi::PutCard(const QString &reader, virtualcard::VirtualCard *card, bool present) {
  std::lock_guard lock(m_Mutex);
  // A reader not added before is created here.
  PutCardLocked(m_Readers[reader], card, present);
}

// The caller holds m_Mutex. It is apart from PutCard because Transmit pulls a card while already
// holding the lock.
void FakePcscApi::PutCardLocked(Reader &r, virtualcard::VirtualCard *card, bool present) {
  r.card = card;
  r.present = present;
  r.mute = present && !card;
  r.pullAfter = 0;
  // Frees the reader for the next card even if the old handle is never disconnected.
  if (!present)
    r.connected = 0;
  ++r.events;
  Changed();
}

void FakePcscApi::SetServiceRunning(bool running) {
  std::lock_guard lock(m_Mutex);
  // Counts just the step from running to stopped, so stopping twice raises it once. Older contexts
  // stay in the table but no longer match.
  if (m_Running && !running)
    ++m_Generation;
  m_Running = running;
  Changed();
}

void FakePcscApi::SetAttribute(DWORD attribute, const QByteArray &value) {
  std::lock_guard lock(m_Mutex);
  m_Attributes.insert(attribute, value);
}

int FakePcscApi::ContextsEstablished() const {
  std::lock_guard lock(m_Mutex);
  return m_Established;
}

int FakePcscApi::EstablishAttempts() const {
  std::lock_guard lock(m_Mutex);
  return m_EstablishAttempts;
}

// Contexts killed by a daemon stop count until they are released.
int FakePcscApi::ContextsOpen() const {
  std::lock_guard lock(m_Mutex);
  return static_cast<int>(m_Contexts.size());
}

DWORD FakePcscApi::LastPreferredProtocols() const {
  std::lock_guard lock(m_Mutex);
  return m_LastPreferredProtocols;
}

// GetStatusChange sets the flag under the lock and gives the lock up only to sleep, so true means
// that the call has reached its wait and a Cancel will take effect.
bool FakePcscApi::Waiting() const {
  std::lock_guard lock(m_Mutex);
  for (const Context &context : m_Contexts)
    if (context.waiting)
      return true;
  return false;
}

LONG FakePcscApi::EstablishContext(SCARDCONTEXT &context) {
  std::lock_guard lock(m_Mutex);
  ++m_EstablishAttempts;
  if (!m_Running)
    return SCARD_E_NO_SERVICE;
  context = ++m_NextContext;
  m_Contexts.insert(context, Context{m_Generation});
  ++m_Established;
  return SCARD_S_SUCCESS;
}

// Works with the daemon stopped and for dead contexts too, so a user can always clean up.
LONG FakePcscApi::ReleaseContext(SCARDCONTEXT context) {
  std::lock_guard lock(m_Mutex);
  return m_Contexts.remove(context) ? SCARD_S_SUCCESS : SCARD_E_INVALID_HANDLE;
}

LONG FakePcscApi::IsValidContext(SCARDCONTEXT context) {
  std::lock_guard lock(m_Mutex);
  return CheckContext(context);
}

LONG FakePcscApi::ListReaders(SCARDCONTEXT context, QStringList &readers) {
  std::lock_guard lock(m_Mutex);
  readers.clear();
  // SCARD_S_SUCCESS is 0, so the branch is taken for errors alone.
  if (const LONG result = CheckContext(context))
    return result;
  // QMap keeps its keys sorted, so the readers come by name, not in the order they were added.
  readers = m_Readers.keys();
  return readers.isEmpty() ? SCARD_E_NO_READERS_AVAILABLE : SCARD_S_SUCCESS;
}

LONG FakePcscApi::GetStatusChange(SCARDCONTEXT context, DWORD timeout, const QString &reader,
                                  DWORD currentState, DWORD &eventState) {
  std::unique_lock lock(m_Mutex);
  if (const LONG result = CheckContext(context))
    return result;
  // Fixed once, so wake-ups that concern other readers don't lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  m_Contexts[context].waiting = true;
  LONG result = SCARD_S_SUCCESS;
  for (;;) {
    // Checked again after each wake-up, as the daemon may have stopped or the context been
    // released meanwhile.
    if ((result = CheckContext(context)))
      break;
    // Looked up anew in each round: a context added during the sleep can move the hash entries and
    // leave an old reference dangling.
    Context &waiter = m_Contexts[context];
    if (waiter.cancelled) {
      result = SCARD_E_CANCELLED;
      break;
    }
    const auto found = m_Readers.constFind(reader);
    if (found == m_Readers.cend()) {
      result = SCARD_E_UNKNOWN_READER;
      break;
    }
    eventState = StateOf(*found);
    // The counter is part of the comparison, so a quick pull and reinsertion shows: 0x00010020
    // becomes 0x00030020, though a card is present both times. A current state of 0 differs at
    // once, since the state has the present or the empty bit. The changed bit is masked so that a
    // caller can pass back the last eventState.
    if (eventState != (currentState & ~DWORD(SCARD_STATE_CHANGED))) {
      eventState |= SCARD_STATE_CHANGED;
      break;
    }
    if (timeout == INFINITE)
      m_Changed.wait(lock);
    else if (m_Changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      result = SCARD_E_TIMEOUT;
      break;
    }
  }
  // Ends the wait and drops a used cancel but keeps the generation. Without the test, the index
  // operator would bring back a context released during the wait.
  if (m_Contexts.contains(context))
    m_Contexts[context] = Context{m_Contexts[context].generation};
  return result;
}

LONG FakePcscApi::Cancel(SCARDCONTEXT context) {
  std::lock_guard lock(m_Mutex);
  if (const LONG result = CheckContext(context))
    return result;
  Context &target = m_Contexts[context];
  if (target.waiting) // as pcsc-lite: only a wait in progress is cancelled
    target.cancelled = true;
  // Wakes all waiters, but just the one with its flag set leaves; the others check and sleep
  // again.
  Changed();
  return SCARD_S_SUCCESS;
}

LONG FakePcscApi::Connect(SCARDCONTEXT context, const QString &reader, DWORD, DWORD preferredProtocols,
                          SCARDHANDLE &card, DWORD &activeProtocol) {
  std::lock_guard lock(m_Mutex);
  // Noted before the checks, so failed attempts are recorded too.
  m_LastPreferredProtocols = preferredProtocols;
  if (const LONG result = CheckContext(context))
    return result;
  const auto found = m_Readers.find(reader);
  if (found == m_Readers.end())
    return SCARD_E_UNKNOWN_READER;
  if (!found->present)
    return SCARD_E_NO_SMARTCARD;
  if (found->mute)
    return SCARD_W_UNRESPONSIVE_CARD;
  // The share mode is ignored: a reader takes one connection at a time.
  if (found->connected)
    return SCARD_E_SHARING_VIOLATION;
  card = ++m_NextHandle;
  // T=0 wins if both protocols are offered; anything without the T=0 bit gives T=1.
  activeProtocol = (preferredProtocols & SCARD_PROTOCOL_T0) ? SCARD_PROTOCOL_T0 : SCARD_PROTOCOL_T1;
  found->connected = card;
  // The card is there, as a present reader without one is mute and was turned away above. Each
  // connection starts with a reset card.
  found->card->Reset();
  // Keeps the event counter of this moment, by which CheckHandle later notices a pull.
  m_Handles.insert(card, Handle{reader, found->events, activeProtocol});
  Changed();
  return SCARD_S_SUCCESS;
}

LONG FakePcscApi::Disconnect(SCARDHANDLE card, DWORD) {
  std::lock_guard lock(m_Mutex);
  const auto found = m_Handles.constFind(card);
  if (found == m_Handles.cend())
    return SCARD_E_INVALID_HANDLE;
  Reader &reader = m_Readers[found->reader];
  // After a pull the reader may belong to a newer handle: disconnecting the old 0x2001 must not
  // free the reader held by 0x2002.
  if (reader.connected == card)
    reader.connected = 0;
  m_Handles.remove(card);
  Changed();
  return SCARD_S_SUCCESS;
}

LONG FakePcscApi::Status(SCARDHANDLE card, DWORD &state, DWORD &protocol, QByteArray &atr) {
  std::lock_guard lock(m_Mutex);
  Reader *reader = nullptr;
  if (const LONG result = CheckHandle(card, &reader))
    return result;
  state = SCARD_SPECIFIC;
  protocol = m_Handles[card].protocol;
  // CheckHandle has made sure that the card is still the one connected.
  atr = reader->card->Atr();
  return SCARD_S_SUCCESS;
}

LONG FakePcscApi::GetAttrib(SCARDHANDLE card, DWORD attribute, qsizetype maxLength, QByteArray &value) {
  std::lock_guard lock(m_Mutex);
  value.clear();
  Reader *reader = nullptr;
  if (const LONG result = CheckHandle(card, &reader))
    return result;
  const auto found = m_Attributes.constFind(attribute);
  if (found == m_Attributes.cend())
    return SCARD_E_UNSUPPORTED_FEATURE;
  // Too long a value is refused, not cut, and value stays empty.
  if (found->size() > maxLength)
    return SCARD_E_INSUFFICIENT_BUFFER;
  value = *found;
  return SCARD_S_SUCCESS;
}

std::unique_ptr<syncapi::ICardChannel> FakePcscApi::OpenChannel(SCARDHANDLE card, DWORD) {
  return std::make_unique<FakeChannel>(*this, card);
}

uint32_t FakePcscApi::Transmit(SCARDHANDLE card, const QByteArray &command, QByteArray &response) {
  std::lock_guard lock(m_Mutex);
  response.clear();
  Reader *reader = nullptr;
  if (const LONG result = CheckHandle(card, &reader))
    return static_cast<uint32_t>(result);
  response = reader->card->Transmit(command);
  // The card has already carried out the command. With PullAfter 2 the first command is answered;
  // the second changes the card but returns SCARD_W_REMOVED_CARD and no response, and the handle
  // is dead from then on.
  if (reader->pullAfter > 0 && --reader->pullAfter == 0) {
    response.clear();
    PutCardLocked(*reader, nullptr, false);
    return static_cast<uint32_t>(SCARD_W_REMOVED_CARD);
  }
  return 0;
}

LONG FakePcscApi::CheckContext(SCARDCONTEXT context) const {
  if (!m_Running)
    return SCARD_E_NO_SERVICE;
  const auto found = m_Contexts.constFind(context);
  if (found == m_Contexts.cend() || found->generation != m_Generation)
    return SCARD_E_INVALID_HANDLE;
  return SCARD_S_SUCCESS;
}

// The caller holds m_Mutex. Connected at counter 1, a handle fails after a removal (2) and also
// after a reinsertion (3), even of the same card. The reader pointer is set on success alone.
LONG FakePcscApi::CheckHandle(SCARDHANDLE card, Reader **reader) {
  if (!m_Running)
    return SCARD_E_NO_SERVICE;
  const auto found = m_Handles.constFind(card);
  if (found == m_Handles.cend())
    return SCARD_E_INVALID_HANDLE;
  Reader &r = m_Readers[found->reader];
  if (r.events != found->events || !r.present)
    return SCARD_W_REMOVED_CARD;
  *reader = &r;
  return SCARD_S_SUCCESS;
}

DWORD FakePcscApi::StateOf(const Reader &reader) const {
  DWORD state = reader.present ? DWORD(SCARD_STATE_PRESENT) : DWORD(SCARD_STATE_EMPTY);
  if (reader.mute)
    state |= SCARD_STATE_MUTE;
  if (reader.connected)
    state |= SCARD_STATE_EXCLUSIVE | SCARD_STATE_INUSE;
  // Just the low 16 bits of the counter fit in the high word, so it wraps to 0 after 65535.
  // Connecting changes the flags but not the counter.
  return state | (reader.events & 0xFFFF) << 16;
}

void FakePcscApi::Changed() {
  // Waits on different readers and contexts share one condition variable, so waking a single one
  // could miss the one concerned.
  m_Changed.notify_all();
}

} // namespace pcscfake
