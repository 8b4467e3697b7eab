#pragma once

// The reader facade: the one reader object the rest of the program talks to.
// It creates one instance of every registered reader class, builds the list of
// usable devices over all of them, chooses one (by capabilities, list index,
// stored settings or automatic search) and forwards every reader operation to
// it. The card events of the active reader reach the facade's own handlers
// across changes of reader; the choice is stored as the binary registry value
// "SmartCardReader" under the application key of the current user.
#include "readers/facade/QXSmartCardReader.h"

#include <array>

// A count byte followed by up to 32 words.
struct TCountedWords {
  quint8 Count = 0;
  std::array<quint16, 32> Words{};
};

using TWordBlock = std::array<quint16, 16>;

class TCardReader : public TCustomQXCardReader {
  QX_DECLARE_CLASS(TCardReader, TCustomQXCardReader)
public:
  // The reader services build the program's facade (CardReader()).
  TCardReader();
  ~TCardReader() override;

  TNotifyEvent OnCardReaderChange;

  // Filled from the product name when read while empty.
  QString ApplicationName();
  void SetApplicationName(const QString &Value) { m_ApplicationName = Value; }
  bool IncludeNoReader() const { return m_IncludeNoReader; }
  // A change drops the reader list.
  void SetIncludeNoReader(bool Value);
  int SelectedIndex() const { return m_SelectedIndex; }
  // The reader the facade forwards to, or null.
  TCustomQXCardReader *ActiveReader();

  // --- forwarded operations
  QString GetName() override;
  quint8 GetCapabilities() override;
  void GetInfo(TCardReaderInfo &Info) override;
  TCardReaderSettings *GetReaderSettings() override;
  const TQXClassInfo *GetSettingsClass() override;
  bool GetCardActive() override;
  quint8 GetErrorCode() override;
  QString GetErrorText() override;
  const TQXClassInfo *GetErrorSource() override;
  bool GetAcousticEvents() override;
  bool GetActive() override;
  TSmartCardType GetSmartCardType() override;
  quint16 GetCardTypeCode() override;
  quint16 GetCardUserCode() override;
  void ForgetCardCodes() override;
  QString GetInfoText() override;
  bool IsAvailable() override;
  bool GetAborted() override;
  void SetAcousticEvents(bool Value) override;
  void SetActive(bool Value) override;
  quint8 ReadData(quint16 Address, int Count, QByteArray &Data) override;
  quint8 WriteData(quint16 Address, const QByteArray &Data) override;
  quint8 ReadProtection(TProtectionFlags &Flags) override;
  quint8 WriteProtection(const TProtectionFlags &Flags) override;
  quint8 ReadErrorCounter(quint8 &Counter) override;
  quint8 PresentPIN(quint8 Kind, const QByteArray &PIN) override;
  quint8 PresentPINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) override;
  quint8 ChangePIN(quint8 Kind, const QByteArray &PIN) override;
  quint8 ChangePINBytes(quint8 Kind, quint8 B1, quint8 B2, quint8 B3) override;
  quint8 GetUID(QByteArray &UID) override;
  quint8 MifareAuthenticateDefault(TMifareKeyKind KeyKind, quint8 Block) override;
  quint8 VerifyKey(TMifareKeyKind KeyKind, quint8 Block, const QByteArray &Key) override;
  bool CheckResultCode(quint8 Code, bool ShowError) override;
  bool CheckResult(int Code, bool ShowError) override;

  // --- the facade's own operations

  // Creates, with the facade as owner, an instance of every registered reader
  // class that has none (an instance of a descendant counts).
  void InstantiateReaders();
  // The usable devices of all reader classes (built once, with a busy message
  // whose Cancel ends the search after the reader class being searched).
  TCardReaderList *GetReaderList() override;
  // The first reader class whose own search succeeds; then entry 0 of the list.
  bool AutoSearch() override;
  // Keeps an available active reader with every Required bit; else the first
  // device (placeholder excluded) that has them.
  bool SelectByCapabilities(quint8 Required);
  // Entry Index of the reader list (-1: none).
  bool SelectIndex(int Index);
  // The first reader instance whose settings class fits Settings, opened once
  // to test it; false when that fails (the instance stays the active reader).
  bool SelectBySettings(const TCardReaderSettings *Settings);
  // Restores the stored choice; a missing, unknown or damaged one selects
  // nothing (the latter two are logged).
  void LoadSelection();
  void SaveSelection();
  virtual void DoCardReaderChange();
  virtual void Abort() { SetAborted(true); }

  // Words of the card, high byte first: Words.Count words from WordAddress.
  // 249 without an active reader, 3 when the card cannot be read.
  quint8 ReadWords(quint16 WordAddress, TCountedWords &Words);
  // The 16 words of the 32-byte block Block.
  quint8 ReadWordBlock(quint8 Block, TWordBlock &Words);

  // A reader instance is being destroyed: every facade forgets it.
  static void ReaderDestroyed(TCustomQXCardReader *Reader);

private:
  struct THandlers {
    TNotifyEvent OnCardInserted;
    TNotifyEvent OnCardActive;
    TNotifyEvent OnCardRemoved;
    TProgressEvent OnProgress;
  };

  // The active reader (resolved from the selected index when needed); sets
  // the facade's error code to 1 without one, else 0.
  TCustomQXCardReader *Forward();
  // Call's answer from the active reader, or Default without one.
  template <class T, class F> T Forwarded(T Default, F &&Call) {
    TCustomQXCardReader *reader = Forward();
    return reader ? T(Call(*reader)) : Default;
  }
  TCustomQXCardReader *ResolveIndex(int Index);
  TCustomQXCardReader *InstanceForSettingsClass(const TQXClassInfo &SettingsClass);
  void BuildReaderList();
  // Closes and unhooks the old reader, makes NewReader() (already set to its
  // device) the active reader and hooks it; whether the facade was active.
  bool ChangeReader(int Index, const std::function<TCustomQXCardReader *()> &NewReader);
  // The instance set to the device that Settings describe.
  static TCustomQXCardReader *Configured(TCustomQXCardReader *Reader, const TCardReaderSettings *Settings);
  void Hook(TCustomQXCardReader *Reader);
  void Unhook();

  int m_SelectedIndex = -1;
  TCustomQXCardReader *m_ActiveReader = nullptr;
  THandlers m_SavedHandlers;
  QString m_ApplicationName;
  bool m_IncludeNoReader = false;
  bool m_Resolving = false;
  std::unique_ptr<TCardReaderList> m_ReaderList;
};
