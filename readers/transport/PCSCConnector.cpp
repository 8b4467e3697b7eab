/*
 * Turns reader states into card events. UpdateReaderList establishes the context and fills the
 * list, SetUseReaderNum picks a name from it, and Open starts the status thread for that name. Its
 * reports are queued to StatusChanged, and ProcessReaderState compares old and new state to decide
 * between CardInserted, which connects and reads the attributes, and CardRemoved, which drops
 * both. A non-zero m_CardHandle means that a card is held; this is independent of m_Opened, since
 * Connect also works without a running status thread.
 */
#include "readers/transport/PCSCConnector.h"

#include "library/core/QXApplication.h"
#include "readers/transport/PCSCStatusThread.h"

#include <reader.h>

namespace {

// ICC types of SCARD_ATTR_ICC_TYPE_PER_ATR.
QString ICCTypeName(uint8_t type) {
  switch (type) {
  case 1:
    return QStringLiteral("ISO7816A");
  case 2:
    return QStringLiteral("ISO7816S");
  default:
    return QStringLiteral("UNKNOWN");
  }
}

// A text attribute up to its terminating NUL.
QString AttributeText(const QByteArray &value) {
  // Without a NUL the whole value is taken as text.
  const qsizetype end = value.indexOf('\0');
  return QString::fromLatin1(end < 0 ? value : value.left(end));
}

// Results after which ConnectCard renews the context and tries once more; other failures are not
// retried.
bool ServiceLost(LONG result) {
  return result == SCARD_E_NO_SERVICE || result == SCARD_E_SERVICE_STOPPED ||
         result == SCARD_E_INVALID_HANDLE;
}

// The card-event counter that pcsc-lite keeps in the high word of a reader state.
DWORD EventCount(DWORD state) {
  // For example, 0x00030020 gives 3.
  return (state >> 16) & 0xFFFF;
}

// True only for a flag that is set now and was not before, so a flag that stays set raises its
// event once.
bool Entered(DWORD oldState, DWORD newState, DWORD flag) {
  return (newState & flag) && !(oldState & flag);
}

} // namespace

TCustomPCSCConnector::TCustomPCSCConnector(TQXComponent *owner, std::shared_ptr<pcsc::IPcscApi> api)
    : TQXComponent(owner), m_Api(std::move(api)) {
  ClearCardAttributes();
}

TCustomPCSCConnector::~TCustomPCSCConnector() {
  // Expires the weak pointers held by queued reports before anything else is torn down, so none of
  // them calls into the freed object.
  m_Alive.reset();
  CloseAll();
  StopStatusThread();
  // Comes last, because the card handle closed above was opened on this context.
  ReleaseContext();
}

bool TCustomPCSCConnector::UpdateReaderList() {
  m_NumReaders = 0;
  CloseAll();
  ReleaseContext();
  LONG result = m_Api->EstablishContext(m_Context);
  if (result != SCARD_S_SUCCESS) {
    m_Context = 0;
    DoError(esInit, result);
    return false;
  }
  QStringList readers;
  result = m_Api->ListReaders(m_Context, readers);
  // Having no reader attached is not an error: the list becomes empty and the result is false, but
  // OnError is not raised.
  if (result != SCARD_S_SUCCESS && result != SCARD_E_NO_READERS_AVAILABLE) {
    DoError(esInit, result);
    return false;
  }
  m_ReaderList.clear();
  for (const QString &name : readers)
    if (!name.isEmpty() && m_ReaderList.size() < MaxReaders)
      m_ReaderList.append(name);
  m_NumReaders = static_cast<int>(m_ReaderList.size());
  if (m_NumReaders == 0)
    return false;
  DoEvent(m_OnReaderListChange);
  // Counted again because the handler may have removed names. The result stays true even if none
  // is left.
  m_NumReaders = static_cast<int>(m_ReaderList.size());
  return true;
}

void TCustomPCSCConnector::SetUseReaderNum(int Value) {
  // Selecting the current number again changes nothing and leaves an open session running.
  if (Value == m_UseReaderNum)
    return;
  CloseAll();
  // Lets a reader be selected before the first listing; this may raise OnReaderListChange from
  // here.
  if (m_ReaderList.isEmpty())
    UpdateReaderList();
  // With two readers, 0 and 1 are accepted; 2 or -1 leaves no reader selected, and Open and
  // Connect then return false.
  if (Value < 0 || Value >= m_ReaderList.size()) {
    m_SelectedReader.clear();
    m_UseReaderNum = -1;
  } else {
    m_SelectedReader = m_ReaderList.at(Value);
    m_UseReaderNum = Value;
  }
}

bool TCustomPCSCConnector::Open() {
  if (m_Opened)
    return true;
  // Drops a card that Connect took while no session was open.
  CloseAll();
  bool opened = false;
  if (m_UseReaderNum >= 0 && m_Context != 0 && m_Api->IsValidContext(m_Context) == SCARD_S_SUCCESS) {
    m_Opened = true;
    // Starting from 0 makes a card that is already in the reader count as newly entered, so the
    // first report raises its insertion events.
    m_ReaderState = 0;
    m_LastState = 0;
    // StopStatusThread raises the number too. The first Open gives 1, Close makes it 2 and the
    // next Open 3, so a report still queued with 1 no longer matches and is dropped.
    const quint64 session = ++m_Session;
    const std::weak_ptr<int> alive = m_Alive;
    // Runs on the status thread and therefore only queues; m_Session and the card state are
    // touched on the main thread.
    auto report = [this, alive, session](LONG result, DWORD state) {
      TQXThread::Queue([this, alive, session, result, state] {
        if (!alive.expired() && session == m_Session)
          StatusChanged(result, state);
      });
    };
    m_StatusThread = std::make_unique<TPCSCStatusThread>(m_Api, m_SelectedReader, std::move(report));
    m_StatusThread->Start();
    opened = true;
  }
  QXApplication()->ProcessMessages();
  // Tells whether the thread was started, even if something processed just above has closed the
  // connector again.
  return opened;
}

void TCustomPCSCConnector::Close() {
  ClearCardAttributes();
  Disconnect();
  m_Opened = false;
  StopStatusThread();
}

void TCustomPCSCConnector::CloseAll() {
  // Done even when not opened, since a card can be held without a session.
  Disconnect();
  if (m_Opened)
    Close();
}

void TCustomPCSCConnector::StopStatusThread() {
  // Raised before the thread is stopped, so reports it has already queued are void as well.
  ++m_Session;
  if (m_StatusThread) {
    m_StatusThread->Shutdown();
    m_StatusThread.reset();
  }
}

bool TCustomPCSCConnector::Connect() {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("Connect"));
  log.SendMsgValue(QStringLiteral("FUseReaderNum"), m_UseReaderNum);
  if (m_UseReaderNum >= 0 && !Connected())
    ConnectCard();
  log.ExitMethod(QStringLiteral("Connect"));
  return Connected();
}

bool TCustomPCSCConnector::ConnectCard() {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("ConnectCard"));
  SCARDHANDLE card = 0;
  DWORD protocol = 0;
  const auto connect = [&] {
    // Exclusive sharing keeps other applications off the card while it is held. PC/SC picks T=0 or
    // T=1 and returns its choice in protocol.
    return m_Api->Connect(m_Context, m_SelectedReader, SCARD_SHARE_EXCLUSIVE,
                          SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, card, protocol);
  };
  LONG result = connect();
  // The lambda reads m_Context at each call, so the retry uses the renewed context. If renewal
  // fails, the first result is the one reported.
  if (ServiceLost(result) && RenewContext())
    result = connect();
  // Narrowed to unsigned 32 bits first, so that 0x8010001D is logged as 2148532253 and not as a
  // negative number.
  log.SendMsgValue(QStringLiteral("SCardConnect"), static_cast<qint64>(static_cast<uint32_t>(result)));
  log.SendMsgValue(QStringLiteral("FCardHandle"), static_cast<qint64>(card));
  bool connected = false;
  if (result == SCARD_S_SUCCESS) {
    // The handle and protocol must be set before GetCardAttributes, which reads nothing without a
    // handle and falls back on the protocol.
    m_CardHandle = card;
    ++m_Connections;
    m_ConnectProtocol = protocol;
    GetCardAttributes();
    connected = true;
  } else if (result != SCARD_W_REMOVED_CARD && result != SCARD_E_NO_SMARTCARD) {
    DoError(esConnect, result);
  }
  log.ExitMethod(QStringLiteral("ConnectCard"));
  return connected;
}

void TCustomPCSCConnector::Disconnect() {
  if (m_CardHandle == 0)
    return;
  // The reset makes the card forget its security state, such as a verified PIN. The handle is
  // cleared whatever the result, so a second call does nothing.
  m_Api->Disconnect(m_CardHandle, SCARD_RESET_CARD);
  m_CardHandle = 0;
  m_ConnectProtocol = 0;
}

std::unique_ptr<syncapi::ICardChannel> TCustomPCSCConnector::OpenCardChannel() const {
  if (m_CardHandle == 0)
    return nullptr;
  return m_Api->OpenChannel(m_CardHandle, m_ConnectProtocol);
}

void TCustomPCSCConnector::GetCardAttributes() {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("GetCardAttributes"));
  if (m_CardHandle == 0) {
    ClearCardAttributes();
    log.ExitMethod(QStringLiteral("GetCardAttributes"));
    return;
  }
  // Attributes that the reader driver does not support (pcscd's virtual reader
  // supports none) are taken from the card's status and the connect.
  const auto read = [&](DWORD attribute, const char *name, QByteArray &value) {
    const LONG result = m_Api->GetAttrib(m_CardHandle, attribute, AttributeBufferSize, value);
    log.SendMsgValue(QStringLiteral("SCardGetAttrib(%1)").arg(QLatin1String(name)),
                     static_cast<qint64>(static_cast<uint32_t>(result)));
    // The buffer is shared by all the reads below; clearing it keeps the previous attribute's
    // bytes from passing for this one.
    if (result != SCARD_S_SUCCESS)
      value.clear();
    return result == SCARD_S_SUCCESS;
  };
  QByteArray value;
  m_AttrCardATR = read(SCARD_ATTR_ATR_STRING, "SCARD_ATTR_ATR_STRING", value) ? value : QByteArray();
  if (m_AttrCardATR.isEmpty()) {
    DWORD state = 0, protocol = 0;
    if (m_Api->Status(m_CardHandle, state, protocol, value) == SCARD_S_SUCCESS)
      m_AttrCardATR = value;
  }
  read(SCARD_ATTR_VENDOR_NAME, "SCARD_ATTR_VENDOR_NAME", value);
  m_AttrVendorName = AttributeText(value);
  read(SCARD_ATTR_VENDOR_IFD_SERIAL_NO, "SCARD_ATTR_VENDOR_IFD_SERIAL_NO", value);
  m_AttrVendorSerial = AttributeText(value);
  // Four bytes with the lowest first: 02 00 00 00 gives 2, which is T=1. A failed or shorter read
  // falls back on the protocol chosen at connect.
  if (read(SCARD_ATTR_CURRENT_PROTOCOL_TYPE, "SCARD_ATTR_CURRENT_PROTOCOL_TYPE", value) && value.size() >= 4)
    m_AttrProtocol =
        static_cast<int>(static_cast<uint8_t>(value[0]) | static_cast<uint8_t>(value[1]) << 8 |
                         static_cast<uint8_t>(value[2]) << 16 | static_cast<uint8_t>(value[3]) << 24);
  else
    m_AttrProtocol = static_cast<int>(m_ConnectProtocol);
  m_AttrICCType.clear();
  if (read(SCARD_ATTR_ICC_TYPE_PER_ATR, "SCARD_ATTR_ICC_TYPE_PER_ATR", value) && !value.isEmpty())
    m_AttrICCType = ICCTypeName(static_cast<uint8_t>(value[0]));
  log.ExitMethod(QStringLiteral("GetCardAttributes"));
}

void TCustomPCSCConnector::ClearCardAttributes() {
  m_AttrCardATR.clear();
  m_AttrICCType.clear();
  m_AttrVendorName.clear();
  m_AttrVendorSerial.clear();
  // CardInserted takes 0 as having no protocol.
  m_AttrProtocol = 0;
}

void TCustomPCSCConnector::GetReaderAttributes() {
  GetDebugLog().Send(QStringLiteral("GetReaderAttributes"));
}

void TCustomPCSCConnector::ClearReaderAttributes() {
  GetDebugLog().Send(QStringLiteral("ClearReaderAttributes"));
}

// A failure also carries a state. If that state equals the last one, only OnError is raised and no
// card event follows.
void TCustomPCSCConnector::StatusChanged(LONG Result, DWORD State) {
  if (Result != SCARD_S_SUCCESS)
    DoError(esGetStatus, Result);
  m_ReaderState = State;
  if (State != m_LastState)
    ProcessReaderState(m_LastState, State);
}

void TCustomPCSCConnector::ProcessReaderState(DWORD OldState, DWORD NewState) {
  // Set first: an event handler that processes messages sees the new state.
  m_LastState = NewState;
  // A card pulled and another inserted between two waits shows only in the
  // event counter: the first card is reported removed.
  if ((OldState & SCARD_STATE_PRESENT) && (NewState & SCARD_STATE_PRESENT) &&
      EventCount(OldState) != EventCount(NewState)) {
    // For example, 0x00010020 followed by 0x00030020 has a card present both times but counts 1
    // and 3. Clearing the old flags afterwards makes the second card count as entered below,
    // whether it answers or is mute.
    CardRemoved();
    OldState &= ~DWORD(SCARD_STATE_PRESENT | SCARD_STATE_MUTE);
  }
  // A card connected before the status thread's first report and pulled
  // meanwhile shows only as a state without a card: it is removed all the same.
  if (m_CardHandle != 0 && !(OldState & SCARD_STATE_PRESENT) && !(NewState & SCARD_STATE_PRESENT))
    OldState |= SCARD_STATE_PRESENT;
  if (Entered(OldState, NewState, SCARD_STATE_MUTE))
    DoEvent(m_OnCardInvalid);
  // A mute card has raised OnCardInvalid instead and is not connected.
  if (Entered(OldState, NewState, SCARD_STATE_PRESENT) &&
      !(NewState & (SCARD_STATE_MUTE | SCARD_STATE_IGNORE)))
    CardInserted();
  // Going from present to empty raises OnCardRemoved first and OnReaderWaiting after it.
  if ((OldState & SCARD_STATE_PRESENT) && !(NewState & SCARD_STATE_PRESENT))
    CardRemoved();
  if (Entered(OldState, NewState, SCARD_STATE_EMPTY))
    DoEvent(m_OnReaderWaiting);
}

void TCustomPCSCConnector::CardInserted() {
  Connect();
  // Raised even when connecting failed. The handler may also release the card, so the connection
  // is checked only afterwards.
  DoEvent(m_OnCardInserted);
  if (!Connected())
    return;
  GetReaderAttributes();
  // Without a protocol the card stays connected, but its attributes are cleared and OnCardActive
  // is not raised.
  if (m_AttrProtocol == 0) {
    ClearCardAttributes();
    return;
  }
  GetCardAttributes();
  DoEvent(m_OnCardActive);
}

void TCustomPCSCConnector::CardRemoved() {
  ClearReaderAttributes();
  ClearCardAttributes();
  // Released before the event, so the handler already sees Connected() as false and empty
  // attributes.
  Disconnect();
  DoEvent(m_OnCardRemoved);
}

void TCustomPCSCConnector::RegisterCard(const QString &Name, const QByteArray &ATR) {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("RegisterCard"));
  log.Send(Format("Card '%s' (ATR %s) is not registered: pcsc-lite keeps no smart-card database.",
                  {Name, QString::fromLatin1(ATR.toHex(' ').toUpper())}));
  log.ExitMethod(QStringLiteral("RegisterCard"));
}

int TCustomPCSCConnector::IntroduceCardATR(const QString &Name, SCARDCONTEXT Context, const QByteArray &ATR) {
  constexpr int InvalidParameter = 87;
  if (Name.isEmpty() || Context == 0 || ATR.isEmpty()) {
    GetDebugLog().Send(QStringLiteral("Invalid parameter in IntroduceCardATR."));
    return InvalidParameter;
  }
  GetDebugLog().Send(Format("Card '%s' is not introduced: pcsc-lite keeps no smart-card database.", {Name}));
  return 0;
}

void TCustomPCSCConnector::UnregisterCard(const QString &Name) {
  const TQXDebugLog log = GetDebugLog();
  log.EnterMethod(QStringLiteral("UnregisterCard"));
  log.Send(Format("Card '%s' is not removed: pcsc-lite keeps no smart-card database.", {Name}));
  log.ExitMethod(QStringLiteral("UnregisterCard"));
}

void TCustomPCSCConnector::ReleaseContext() {
  // A context the service no longer knows is not released, only forgotten.
  if (m_Context != 0 && m_Api->IsValidContext(m_Context) == SCARD_S_SUCCESS)
    m_Api->ReleaseContext(m_Context);
  m_Context = 0;
}

bool TCustomPCSCConnector::RenewContext() {
  // The result is ignored, since the old context is given up in any case.
  if (m_Context != 0)
    m_Api->ReleaseContext(m_Context);
  m_Context = 0;
  if (m_Api->EstablishContext(m_Context) == SCARD_S_SUCCESS)
    return true;
  // With a context of 0, Open refuses to start.
  m_Context = 0;
  return false;
}

void TCustomPCSCConnector::DoEvent(const TPCSCNotifyEvent &event) {
  // A copy: the handler may replace itself.
  if (const TPCSCNotifyEvent handler = event)
    handler(this);
}

void TCustomPCSCConnector::DoError(TErrSource source, LONG code) {
  // Called through a copy, as in DoEvent, so the handler may replace itself.
  if (const TPCSCErrorEvent handler = m_OnError)
    handler(this, source, static_cast<uint32_t>(code));
}
