#pragma once

// The PC/SC calls the connector makes, behind an interface: pcsc-lite in the
// program, a scripted smart-card subsystem in tests. The calls keep the
// winscard names and result codes; buffers become Qt values.
#include "platform/syncapi/CardChannel.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <winscard.h>

namespace pcsc {

class IPcscApi {
public:
  virtual ~IPcscApi() = default;

  // A context of user scope.
  virtual LONG EstablishContext(SCARDCONTEXT &context) = 0;
  virtual LONG ReleaseContext(SCARDCONTEXT context) = 0;
  virtual LONG IsValidContext(SCARDCONTEXT context) = 0;
  // The names of all readers; SCARD_E_NO_READERS_AVAILABLE when there is none.
  virtual LONG ListReaders(SCARDCONTEXT context, QStringList &readers) = 0;
  // Waits until the state of `reader` differs from currentState (INFINITE:
  // no time limit); eventState receives the new state.
  virtual LONG GetStatusChange(SCARDCONTEXT context, DWORD timeout, const QString &reader, DWORD currentState,
                               DWORD &eventState) = 0;
  // Ends a GetStatusChange waiting on `context`.
  virtual LONG Cancel(SCARDCONTEXT context) = 0;
  virtual LONG Connect(SCARDCONTEXT context, const QString &reader, DWORD shareMode, DWORD preferredProtocols,
                       SCARDHANDLE &card, DWORD &activeProtocol) = 0;
  virtual LONG Disconnect(SCARDHANDLE card, DWORD disposition) = 0;
  // The card's state, protocol and ATR.
  virtual LONG Status(SCARDHANDLE card, DWORD &state, DWORD &protocol, QByteArray &atr) = 0;
  // Reads an attribute of at most maxLength bytes.
  virtual LONG GetAttrib(SCARDHANDLE card, DWORD attribute, qsizetype maxLength, QByteArray &value) = 0;
  // A channel for the APDUs of the synchronous-card operations on `card`.
  virtual std::unique_ptr<syncapi::ICardChannel> OpenChannel(SCARDHANDLE card, DWORD protocol) = 0;
};

// pcsc-lite (the daemon pcscd through libpcsclite).
class PcscLiteApi : public IPcscApi {
public:
  LONG EstablishContext(SCARDCONTEXT &context) override;
  LONG ReleaseContext(SCARDCONTEXT context) override;
  LONG IsValidContext(SCARDCONTEXT context) override;
  LONG ListReaders(SCARDCONTEXT context, QStringList &readers) override;
  LONG GetStatusChange(SCARDCONTEXT context, DWORD timeout, const QString &reader, DWORD currentState,
                       DWORD &eventState) override;
  LONG Cancel(SCARDCONTEXT context) override;
  LONG Connect(SCARDCONTEXT context, const QString &reader, DWORD shareMode, DWORD preferredProtocols,
               SCARDHANDLE &card, DWORD &activeProtocol) override;
  LONG Disconnect(SCARDHANDLE card, DWORD disposition) override;
  LONG Status(SCARDHANDLE card, DWORD &state, DWORD &protocol, QByteArray &atr) override;
  LONG GetAttrib(SCARDHANDLE card, DWORD attribute, qsizetype maxLength, QByteArray &value) override;
  std::unique_ptr<syncapi::ICardChannel> OpenChannel(SCARDHANDLE card, DWORD protocol) override;
};

// The process-wide pcsc-lite binding.
std::shared_ptr<IPcscApi> DefaultPcscApi();

// Splits a PC/SC multi-string (names ended by NUL, the list by a second NUL);
// empty names are dropped.
QStringList SplitMultiString(const QByteArray &multiString);

} // namespace pcsc
