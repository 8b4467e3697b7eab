#pragma once

// The PC/SC connector: lists the smart-card readers, selects one, watches it
// on a status thread, connects to an inserted card, reads its attributes and
// raises the card events on the main thread. It sends no APDUs itself; the
// owner gets a channel for the held card (OpenCardChannel).
//
// The status thread waits on a PC/SC context of its own and hands each result
// to the main thread with a queued call; Close cancels that context and waits
// for the thread. When pcscd stops, the thread reports the failure once, backs
// off and establishes its context anew.
#include "library/core/QXClasses.h"
#include "readers/transport/PcscApi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

enum TErrSource { esInit, esConnect, esGetStatus, esTransmit };
enum TNeededPIN { npPIN1, npPIN2, npPUK1, npPUK2 };

using TPCSCNotifyEvent = std::function<void(TObject *Sender)>;
using TPCSCErrorEvent = std::function<void(TObject *Sender, TErrSource ErrSource, uint32_t ErrCode)>;
using TPCSCPinEvent = std::function<void(TObject *Sender, TNeededPIN NeedPIN)>;

class TPCSCStatusThread;

class TCustomPCSCConnector : public TQXComponent {
  QX_DECLARE_CLASS(TCustomPCSCConnector, TQXComponent)
public:
  // At most this many readers are listed.
  static constexpr int MaxReaders = 11;
  // Attributes are read into a buffer of this size.
  static constexpr qsizetype AttributeBufferSize = 127;

  explicit TCustomPCSCConnector(TQXComponent *owner = nullptr,
                                std::shared_ptr<pcsc::IPcscApi> api = pcsc::DefaultPcscApi());
  ~TCustomPCSCConnector() override;

  // Lists the readers anew (closing first); false when listing failed or no reader is attached.
  bool UpdateReaderList();
  // Starts the status thread for the selected reader; false without reader or context.
  bool Open();
  void Close();
  void CloseAll();
  // Connects to the card in the selected reader unless one is held; whether a card is held.
  bool Connect();
  void Disconnect();

  // The smart-card database that these calls feed on Windows does not exist in
  // pcsc-lite (it recognises cards through its drivers): they only log.
  void RegisterCard(const QString &Name, const QByteArray &ATR);
  // 87 (invalid parameter) for an empty argument, else 0.
  int IntroduceCardATR(const QString &Name, SCARDCONTEXT Context, const QByteArray &ATR);
  void UnregisterCard(const QString &Name);

  int UseReaderNum() const { return m_UseReaderNum; }
  void SetUseReaderNum(int Value);
  // The OnReaderListChange handler may remove names.
  QStringList &ReaderList() { return m_ReaderList; }
  const QStringList &ReaderList() const { return m_ReaderList; }
  int NumReaders() const { return m_NumReaders; }
  // The name of the selected reader, empty without one.
  const QString &SelectedReader() const { return m_SelectedReader; }
  bool Connected() const { return m_CardHandle != 0; }
  bool Opened() const { return m_Opened; }
  // The last state reported by the status thread.
  DWORD ReaderState() const { return m_ReaderState; }
  int AttrProtocol() const { return m_AttrProtocol; }
  const QString &AttrICCType() const { return m_AttrICCType; }
  const QByteArray &AttrCardATR() const { return m_AttrCardATR; }
  const QString &AttrVendorName() const { return m_AttrVendorName; }
  const QString &AttrVendorSerial() const { return m_AttrVendorSerial; }
  SCARDHANDLE CardHandle() const { return m_CardHandle; }
  // Counts the connections made to a card: a change means a new connection,
  // perhaps to another card than before.
  quint64 Connections() const { return m_Connections; }
  // A channel to the held card, or null without one.
  std::unique_ptr<syncapi::ICardChannel> OpenCardChannel() const;

  const TPCSCNotifyEvent &OnCardInserted() const { return m_OnCardInserted; }
  void SetOnCardInserted(TPCSCNotifyEvent value) { m_OnCardInserted = std::move(value); }
  const TPCSCNotifyEvent &OnCardActive() const { return m_OnCardActive; }
  void SetOnCardActive(TPCSCNotifyEvent value) { m_OnCardActive = std::move(value); }
  const TPCSCNotifyEvent &OnCardRemoved() const { return m_OnCardRemoved; }
  void SetOnCardRemoved(TPCSCNotifyEvent value) { m_OnCardRemoved = std::move(value); }
  const TPCSCNotifyEvent &OnCardInvalid() const { return m_OnCardInvalid; }
  void SetOnCardInvalid(TPCSCNotifyEvent value) { m_OnCardInvalid = std::move(value); }
  const TPCSCNotifyEvent &OnReaderWaiting() const { return m_OnReaderWaiting; }
  void SetOnReaderWaiting(TPCSCNotifyEvent value) { m_OnReaderWaiting = std::move(value); }
  const TPCSCNotifyEvent &OnReaderListChange() const { return m_OnReaderListChange; }
  void SetOnReaderListChange(TPCSCNotifyEvent value) { m_OnReaderListChange = std::move(value); }
  const TPCSCErrorEvent &OnError() const { return m_OnError; }
  void SetOnError(TPCSCErrorEvent value) { m_OnError = std::move(value); }
  // Never raised.
  const TPCSCPinEvent &OnCHVNeeded() const { return m_OnCHVNeeded; }
  void SetOnCHVNeeded(TPCSCPinEvent value) { m_OnCHVNeeded = std::move(value); }

protected:
  bool ConnectCard();
  void GetCardAttributes();
  void ClearCardAttributes();
  void GetReaderAttributes();
  void ClearReaderAttributes();
  // Raises the events for a change of the reader state from OldState to NewState.
  void ProcessReaderState(DWORD OldState, DWORD NewState);
  // A result of the status thread, on the main thread.
  void StatusChanged(LONG Result, DWORD State);

private:
  void ReleaseContext();
  // After pcscd was restarted the old context is dead: a new one.
  bool RenewContext();
  void CardInserted();
  void CardRemoved();
  void DoEvent(const TPCSCNotifyEvent &event);
  void DoError(TErrSource source, LONG code);
  void StopStatusThread();

  std::shared_ptr<pcsc::IPcscApi> m_Api;
  SCARDCONTEXT m_Context = 0;
  SCARDHANDLE m_CardHandle = 0;
  quint64 m_Connections = 0;
  DWORD m_ConnectProtocol = 0;
  QStringList m_ReaderList;
  int m_NumReaders = 0;
  int m_UseReaderNum = -1;
  QString m_SelectedReader;
  bool m_Opened = false;
  DWORD m_ReaderState = 0;
  DWORD m_LastState = 0;
  int m_AttrProtocol = 0;
  QString m_AttrICCType;
  QByteArray m_AttrCardATR;
  QString m_AttrVendorName;
  QString m_AttrVendorSerial;

  std::unique_ptr<TPCSCStatusThread> m_StatusThread;
  // Queued results of a closed session or a freed connector are dropped.
  std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
  quint64 m_Session = 0;

  TPCSCNotifyEvent m_OnCardInserted;
  TPCSCNotifyEvent m_OnCardActive;
  TPCSCNotifyEvent m_OnCardRemoved;
  TPCSCNotifyEvent m_OnCardInvalid;
  TPCSCNotifyEvent m_OnReaderWaiting;
  TPCSCNotifyEvent m_OnReaderListChange;
  TPCSCErrorEvent m_OnError;
  TPCSCPinEvent m_OnCHVNeeded;
};

class TPCSCConnector : public TCustomPCSCConnector {
  QX_DECLARE_CLASS(TPCSCConnector, TCustomPCSCConnector)
public:
  using TCustomPCSCConnector::TCustomPCSCConnector;
};
