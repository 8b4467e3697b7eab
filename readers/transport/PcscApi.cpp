/*
 * Forwards each smart-card call to its winscard function in pcsc-lite and turns raw buffers into
 * Qt values. Result codes come back to the caller, who has to check them before using the output
 * arguments. Contexts and card handles are passed through without being stored, so releasing and
 * disconnecting them stays with the caller. Calls that fill a buffer size it first, then cut it to
 * the length reported.
 */
#include "readers/transport/PcscApi.h"

#include "platform/syncapi/PcscCardChannel.h"

namespace pcsc {

namespace {

QByteArray ReaderName(const QString &reader) {
  return reader.toUtf8();
}

} // namespace

LONG PcscLiteApi::EstablishContext(SCARDCONTEXT &context) {
  return SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context);
}

LONG PcscLiteApi::ReleaseContext(SCARDCONTEXT context) {
  return SCardReleaseContext(context);
}

LONG PcscLiteApi::IsValidContext(SCARDCONTEXT context) {
  return SCardIsValidContext(context);
}

// The first call asks only for the needed length, the second fills the buffer. A list that grows
// between the two makes the second call fail; its code is returned and `readers` stays empty.
LONG PcscLiteApi::ListReaders(SCARDCONTEXT context, QStringList &readers) {
  readers.clear();
  DWORD length = 0;
  LONG result = SCardListReaders(context, nullptr, nullptr, &length);
  if (result != SCARD_S_SUCCESS)
    return result;
  QByteArray names(static_cast<qsizetype>(length), '\0');
  result = SCardListReaders(context, nullptr, names.data(), &length);
  if (result != SCARD_S_SUCCESS)
    return result;
  if (length > static_cast<DWORD>(names.size()))
    return SCARD_E_INSUFFICIENT_BUFFER;
  names.truncate(static_cast<qsizetype>(length));
  readers = SplitMultiString(names);
  return SCARD_S_SUCCESS;
}

LONG PcscLiteApi::GetStatusChange(SCARDCONTEXT context, DWORD timeout, const QString &reader,
                                  DWORD currentState, DWORD &eventState) {
  // The state structure holds only a pointer to the name, so the bytes need a variable that lives
  // through the wait.
  const QByteArray name = ReaderName(reader);
  SCARD_READERSTATE state{};
  state.szReader = name.constData();
  state.dwCurrentState = currentState;
  const LONG result = SCardGetStatusChange(context, timeout, &state, 1);
  eventState = state.dwEventState;
  return result;
}

LONG PcscLiteApi::Cancel(SCARDCONTEXT context) {
  return SCardCancel(context);
}

LONG PcscLiteApi::Connect(SCARDCONTEXT context, const QString &reader, DWORD shareMode,
                          DWORD preferredProtocols, SCARDHANDLE &card, DWORD &activeProtocol) {
  return SCardConnect(context, ReaderName(reader).constData(), shareMode, preferredProtocols, &card,
                      &activeProtocol);
}

LONG PcscLiteApi::Disconnect(SCARDHANDLE card, DWORD disposition) {
  return SCardDisconnect(card, disposition);
}

// `atr` is filled only on success; after a failure it is empty, not left over from an earlier
// card.
LONG PcscLiteApi::Status(SCARDHANDLE card, DWORD &state, DWORD &protocol, QByteArray &atr) {
  atr.clear();
  unsigned char buffer[MAX_ATR_SIZE];
  DWORD atrLength = sizeof buffer;
  const LONG result = SCardStatus(card, nullptr, nullptr, &state, &protocol, buffer, &atrLength);
  if (result == SCARD_S_SUCCESS && atrLength <= sizeof buffer)
    atr = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(atrLength));
  return result;
}

LONG PcscLiteApi::GetAttrib(SCARDHANDLE card, DWORD attribute, qsizetype maxLength, QByteArray &value) {
  value = QByteArray(maxLength, '\0');
  DWORD length = static_cast<DWORD>(maxLength);
  const LONG result =
      SCardGetAttrib(card, attribute, reinterpret_cast<unsigned char *>(value.data()), &length);
  // On failure the zero-filled buffer must not pass for data, so it is cleared. On success it is
  // cut to size: with maxLength 32 and 4 bytes delivered, `value` holds 4.
  if (result != SCARD_S_SUCCESS || length > static_cast<DWORD>(maxLength)) {
    value.clear();
    return result != SCARD_S_SUCCESS ? result : SCARD_E_INSUFFICIENT_BUFFER;
  }
  value.truncate(static_cast<qsizetype>(length));
  return SCARD_S_SUCCESS;
}

std::unique_ptr<syncapi::ICardChannel> PcscLiteApi::OpenChannel(SCARDHANDLE card, DWORD protocol) {
  return std::make_unique<syncapi::PcscCardChannel>(card, protocol);
}

std::shared_ptr<IPcscApi> DefaultPcscApi() {
  // Built on the first call; later callers share the same object.
  static const std::shared_ptr<IPcscApi> api = std::make_shared<PcscLiteApi>();
  return api;
}

// "A\0B\0\0" splits into "A", "B" and two empty pieces, which leaves A and B.
QStringList SplitMultiString(const QByteArray &multiString) {
  QStringList names;
  for (const QByteArray &name : multiString.split('\0'))
    if (!name.isEmpty())
      names.append(QString::fromUtf8(name));
  return names;
}

} // namespace pcsc
