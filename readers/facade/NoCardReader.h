/*
 * Answers the whole reader interface with fixed values, so that callers can query a reader without
 * a device behind it. State queries give false, 0 or unknown, and writing, PIN and key operations
 * answer at once without touching the base class. The settings and the device list sit in
 * unique_ptr members and end with the reader.
 */
#pragma once

// The placeholder reader "ohne": always available, no card, every card
// operation fails with 1.
#include "readers/facade/QXSmartCardReader.h"

// "ohne", the name of the placeholder.
QString NoCardReaderName();

class TNoCardReaderSettings : public TCardReaderSettings {
  QX_DECLARE_CLASS(TNoCardReaderSettings, TCardReaderSettings)
public:
  // Empty, so the text built by GetInfoText gets no settings part for this reader.
  QString GetText() const override { return {}; }
  // True for any TNoCardReaderSettings.
  bool Equals(const TCardReaderSettings *Other) const override;
  // Accepts a TNoCardReaderSettings or a TNoCardReader; copies nothing.
  void Assign(const TQXPersistentBase *Source) override;

protected:
  // To a TNoCardReader or TNoCardReaderSettings: copies nothing.
  void AssignTo(TQXPersistentBase *Dest) const override;
};

class TNoCardReader : public TCustomQXCardReader {
  QX_DECLARE_CLASS(TNoCardReader, TCustomQXCardReader)
public:
  TNoCardReader();
  ~TNoCardReader() override;

  QString GetName() override;
  quint8 GetCapabilities() override { return 0; }
  // Overwrites the caller's record, so nothing from a reader asked before remains in it.
  void GetInfo(TCardReaderInfo &Info) override { Info = {}; }
  TCardReaderSettings *GetReaderSettings() override;
  const TQXClassInfo *GetSettingsClass() override { return &TNoCardReaderSettings::ClassInfo(); }

  bool GetCardActive() override { return false; }
  bool GetActive() override { return false; }
  TSmartCardType GetSmartCardType() override { return TSmartCardType::SCT_UNKNOWN; }
  TCardReaderList *GetReaderList() override;
  bool IsAvailable() override { return true; }
  // The inherited Activate calls this and then answers GetErrorCode, which reflects the last
  // SetError and not whether anything was activated; GetActive stays false either way.
  void SetActive(bool) override {}
  bool AutoSearch() override { return false; }

  quint8 ReadData(quint16 Address, int Count, QByteArray &Data) override;
  quint8 WriteData(quint16, const QByteArray &) override { return 1; }
  quint8 ReadProtection(TProtectionFlags &Flags) override;
  quint8 WriteProtection(const TProtectionFlags &) override { return 1; }
  quint8 ReadErrorCounter(quint8 &Counter) override;
  // Overridden although the base class has a version: the split into three bytes is skipped, the
  // answer is the same.
  quint8 PresentPIN(quint8, const QByteArray &) override { return 1; }
  quint8 PresentPINBytes(quint8, quint8, quint8, quint8) override { return 1; }
  quint8 ChangePIN(quint8, const QByteArray &) override { return 1; }
  quint8 ChangePINBytes(quint8, quint8, quint8, quint8) override { return 1; }
  quint8 GetUID(QByteArray &UID) override;
  quint8 MifareAuthenticateDefault(TMifareKeyKind, quint8) override { return 1; }
  quint8 VerifyKey(TMifareKeyKind, quint8, const QByteArray &) override { return 1; }
  // False even for code 0, and no message is shown; the inherited CheckResultCode still accepts 0.
  bool CheckResult(int, bool) override { return false; }

private:
  std::unique_ptr<TNoCardReaderSettings> m_Settings;
  std::unique_ptr<TCardReaderList> m_ReaderList;
};
