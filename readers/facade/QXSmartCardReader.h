#pragma once

// The reader interface: every card reader is a TCustomQXCardReader. Reader
// operations answer a result byte, 0 for success; the reader turns it into a
// German text on request. Also here: the accessors of the registries of reader
// classes and of live reader instances and of the facade, which the reader
// services hold (CardReaderServices.h).
#include "cards/model/MifareKeys.h"
#include "cards/model/QXCardDefs.h"
#include "cards/model/SmartCardDefs.h"
#include "library/core/QXApplication.h"
#include "readers/facade/CardReaderItem.h"

#include <QByteArray>

#include <atomic>
#include <functional>

class TCardReader;

// The beep of a card event.
enum class TCardReaderSound { Inserted, Removed };

using TProgressEvent =
    std::function<void(TObject *Sender, int TotalParts, int PartsComplete, bool &Continue)>;

class TCustomQXCardReader : public TAbstractCardReaderItem {
  QX_DECLARE_CLASS(TCustomQXCardReader, TAbstractCardReaderItem)
public:
  ~TCustomQXCardReader() override;

  TNotifyEvent OnCardInserted;
  TNotifyEvent OnCardActive;
  TNotifyEvent OnCardRemoved;
  TProgressEvent OnProgress;

  // The try-lock of one command: false at once while another command holds
  // it. Unlock is false when the lock was not held. TCardReaderLock pairs them.
  virtual bool Lock();
  virtual bool Unlock();

  virtual bool HasError() { return GetErrorCode() != 0; }
  virtual bool GetCardActive() = 0;
  virtual quint8 GetErrorCode() { return m_ErrorCode; }
  // The abort text after a user abort, else "Unbekannter Fehler: ..." with the code.
  virtual QString GetErrorText();
  virtual const TQXClassInfo *GetErrorSource() { return m_ErrorSource; }
  virtual int GetDetailCode() { return 0; }
  virtual bool GetAcousticEvents() { return m_AcousticEvents; }
  virtual bool GetActive() = 0;
  virtual TSmartCardType GetSmartCardType() = 0;
  virtual int GetMemorySize();
  virtual TQXCardType GetCardType();
  // Read from the card once per card (see TReadCardCodeFunc).
  virtual quint16 GetCardTypeCode();
  virtual TQXCardUser GetCardUser();
  // Read from the card once per card (see TReadCardCodeFunc).
  virtual quint16 GetCardUserCode();
  // Forgets the cached codes, so that the next request reads them again
  // (after the card was written).
  virtual void ForgetCardCodes();
  // The usable devices of this reader class; owned by the reader.
  virtual TCardReaderList *GetReaderList() = 0;
  virtual QString GetInfoText();
  virtual bool IsAvailable() = 0;
  virtual bool GetAborted() { return m_Aborted; }
  virtual void SetAcousticEvents(bool Value) { m_AcousticEvents = Value; }
  virtual void SetActive(bool Value) = 0;
  // Beep, forget the cached chip type and codes, OnCardInserted.
  virtual void DoCardInserted();
  virtual void DoCardActive();
  // Beep, forget the cached chip type and codes, OnCardRemoved.
  virtual void DoCardRemoved();
  // Reports progress; false when a handler asked to stop (the aborted flag
  // is then set). PartsComplete = TotalParts reports nothing and clears it.
  virtual bool DoProgress(int TotalParts, int PartsComplete);
  virtual bool AutoSearch() = 0;
  virtual quint8 Activate();
  virtual quint8 Deactivate();

  virtual quint8 ReadData(quint16 Address, int Count, QByteArray &Data) = 0;
  virtual quint8 WriteData(quint16 Address, const QByteArray &Data) = 0;
  virtual quint8 ReadProtection(TProtectionFlags &Flags) = 0;
  virtual quint8 WriteProtection(const TProtectionFlags &Flags) = 0;
  virtual quint8 ReadErrorCounter(quint8 &Counter) = 0;
  // PresentPINBytes with the first three bytes of PIN (missing ones 0).
  virtual quint8 PresentPIN(quint8 Kind, const QByteArray &PIN);
  // Kind 3: the bytes are the PIN; kinds 0-2: the reader derives the PIN from the card.
  virtual quint8 PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) = 0;
  // ChangePINBytes with the first three bytes of PIN (missing ones 0).
  virtual quint8 ChangePIN(quint8 Kind, const QByteArray &PIN);
  virtual quint8 ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) = 0;
  virtual quint8 GetUID(QByteArray &UID) = 0;
  // With a built-in key: the transport key or key A of the application directory.
  virtual quint8 MifareAuthenticateDefault(TMifareKeyKind KeyKind, quint8 Block) = 0;
  // Key as key A or key B; the built-in kinds as MifareAuthenticateDefault.
  virtual quint8 VerifyKey(TMifareKeyKind KeyKind, quint8 Block, const QByteArray &Key) = 0;
  virtual bool CheckResultCode(quint8 Code, bool ShowError);
  // The reader's message table; shows the text of a failure when ShowError.
  virtual bool CheckResult(int Code, bool ShowError) = 0;

  virtual quint16 RoundToWord(double Value);
  virtual quint16 AdjustSLECount(quint16 Count);
  virtual int AdjustSLEWordAddress(int Address);
  virtual int SLEWordToByteAddress(int Address);
  virtual int AdjustSLEWordIndex(int Index);

  bool IsMifare();
  bool IsMifareCard() { return IsMifare(); }
  bool IsProtectedSLE();
  bool IsSLECard();
  bool IsSLE4442();
  void SetError(const TQXClassInfo *Source, quint8 Code);

protected:
  // A facade passes false: only real readers join the instance registry.
  explicit TCustomQXCardReader(bool RegisterInstance = true);

  void SetAborted(bool Value) { m_Aborted = Value; }
  // The chip type a reader found on the present card; SCT_UNKNOWN until then.
  TSmartCardType CachedSmartCardType() const { return m_CachedSmartCardType; }
  void SetCachedSmartCardType(TSmartCardType Value) { m_CachedSmartCardType = Value; }
  // Forgets the chip type and the codes of the card.
  void ResetCardCaches();

private:
  // A card arrived or left: beep, forget the card, raise Event.
  void CardChanged(TCardReaderSound Sound, const TNotifyEvent &Event);

  const TQXClassInfo *m_ErrorSource = nullptr;
  quint8 m_ErrorCode = 0;
  std::atomic<bool> m_Busy{false};
  bool m_Aborted = false;
  bool m_AcousticEvents = true;
  TSmartCardType m_CachedSmartCardType = TSmartCardType::SCT_UNKNOWN;
  quint16 m_CachedCardTypeCode;
  quint16 m_CachedCardUserCode;
};

// Holds a reader's lock for one command and releases it on every path.
//   TCardReaderLock lock(*this);
//   if (!lock.Locked()) return <busy code>;
class TCardReaderLock {
public:
  explicit TCardReaderLock(TCustomQXCardReader &Reader) : m_Reader(Reader), m_Locked(Reader.Lock()) {}
  ~TCardReaderLock() {
    if (m_Locked)
      m_Reader.Unlock();
  }
  TCardReaderLock(const TCardReaderLock &) = delete;
  TCardReaderLock &operator=(const TCardReaderLock &) = delete;
  bool Locked() const { return m_Locked; }

private:
  TCustomQXCardReader &m_Reader;
  bool m_Locked;
};

// --- the card codes: the card manager reads them from the card in a reader
// (see CardReaderServices.h); until it does, the codes stay unknown.
using TReadCardCodeFunc = std::function<quint16(TCustomQXCardReader &Reader)>;

// --- sounds: the user interface provides the beep of a card event (see
// CardReaderServices.h); without one the events are silent.
using TCardReaderBeepFunc = std::function<void(TCardReaderSound)>;

// --- the reader services (CardReaderServices.h)

// Adds a reader class (a descendant of TCustomQXCardReader) once; the facade
// class is ignored. Nothing without the reader services.
void RegisterCardReader(const TQXClassInfo &ReaderClass);
// The registered reader classes in registration order.
std::vector<const TQXClassInfo *> CardReaderClasses();
// The live reader instances (facades excluded) in order of creation.
std::vector<TCustomQXCardReader *> CardReaderInstances();
// The facade of the reader services, or null.
TCardReader *CardReader();
