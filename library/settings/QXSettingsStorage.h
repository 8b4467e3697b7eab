#pragma once

// The stores behind the settings destinations, shaped like an ini file:
// section = a node's StorePath, ident = a property's Name.
#include "library/core/QXClasses.h"
#include "library/core/QXDateTime.h"
#include "library/core/QXRegistry.h"
#include "library/settings/QXIniFile.h"

#include <QIODevice>
#include <QStringList>

#include <memory>

class TAbstractQXSettingsStorage : public TQXObject {
  QX_DECLARE_CLASS(TAbstractQXSettingsStorage, TQXObject)
public:
  // The name error messages show.
  virtual QString StoreName() const = 0;
  // Hexadecimal text decoded into the stream at its position; the byte count (0 for no text).
  virtual qint64 ReadBinaryStream(const QString &Section, const QString &Ident, QIODevice &Stream);
  // "0x" and hexadecimal digits are decoded; any other text is taken as it stands.
  virtual QByteArray ReadBinaryString(const QString &Section, const QString &Ident,
                                      const QByteArray &Default);
  virtual bool ReadBool(const QString &Section, const QString &Ident, bool Default);
  virtual TDateTime ReadDate(const QString &Section, const QString &Ident, TDateTime Default);
  virtual TDateTime ReadDateTime(const QString &Section, const QString &Ident, TDateTime Default);
  virtual double ReadFloat(const QString &Section, const QString &Ident, double Default);
  // Decimal, or hexadecimal after "0x"; a text that is no number gives Default.
  virtual qint32 ReadInteger(const QString &Section, const QString &Ident, qint32 Default);
  virtual QString ReadString(const QString &Section, const QString &Ident, const QString &Default) = 0;
  virtual TDateTime ReadTime(const QString &Section, const QString &Ident, TDateTime Default);
  // The stream's remaining bytes as hexadecimal digits.
  virtual void WriteBinaryStream(const QString &Section, const QString &Ident, QIODevice &Stream);
  // "0x" and two upper-case digits per byte; an empty value as an empty text.
  virtual void WriteBinaryString(const QString &Section, const QString &Ident, const QByteArray &Value);
  virtual void WriteBool(const QString &Section, const QString &Ident, bool Value);
  virtual void WriteDate(const QString &Section, const QString &Ident, TDateTime Value);
  virtual void WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value);
  virtual void WriteFloat(const QString &Section, const QString &Ident, double Value, bool Binary = false);
  virtual void WriteInteger(const QString &Section, const QString &Ident, qint32 Value);
  virtual void WriteString(const QString &Section, const QString &Ident, const QString &Value) = 0;
  virtual void WriteTime(const QString &Section, const QString &Ident, TDateTime Value, bool Binary = false);
  virtual QStringList ReadSection(const QString &Section) = 0;
  virtual QStringList ReadSections() = 0;
  // "ident=value" for each ident of the section.
  virtual QStringList ReadSectionValues(const QString &Section);
  virtual void EraseSection(const QString &Section) = 0;
  virtual void DeleteKey(const QString &Section, const QString &Ident) = 0;

  // Answered through ReadSection.
  bool SectionExists(const QString &Section);
  bool ValueExists(const QString &Section, const QString &Ident);
};

// A store on an ini file.
class TAbstractQXSettingsIniFileStorage : public TAbstractQXSettingsStorage {
  QX_DECLARE_CLASS(TAbstractQXSettingsIniFileStorage, TAbstractQXSettingsStorage)
public:
  explicit TAbstractQXSettingsIniFileStorage(QString FileName) : m_FileName(std::move(FileName)) {}

  QString StoreName() const override { return m_FileName; }
  QString ReadString(const QString &Section, const QString &Ident, const QString &Default) override;
  void WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
  QStringList ReadSection(const QString &Section) override;
  QStringList ReadSections() override;
  QStringList ReadSectionValues(const QString &Section) override;
  void EraseSection(const QString &Section) override;
  void DeleteKey(const QString &Section, const QString &Ident) override;
  void UpdateFile();

protected:
  void Init() override;
  virtual std::unique_ptr<TQXIniFile> CreateIniFile(const QString &FileName) = 0;

private:
  QString m_FileName;
  std::unique_ptr<TQXIniFile> m_IniFile;
};

class TQXSettingsIniFileStorage : public TAbstractQXSettingsIniFileStorage {
  QX_DECLARE_CLASS(TQXSettingsIniFileStorage, TAbstractQXSettingsIniFileStorage)
public:
  using TAbstractQXSettingsIniFileStorage::TAbstractQXSettingsIniFileStorage;

protected:
  std::unique_ptr<TQXIniFile> CreateIniFile(const QString &FileName) override;
};

// A store on a registry key: reads through a read-only reader that never
// creates keys, writes through a writer that creates its key only when
// reopened for writing.
class TQXSettingsRegistryStorage : public TAbstractQXSettingsStorage {
  QX_DECLARE_CLASS(TQXSettingsRegistryStorage, TAbstractQXSettingsStorage)
public:
  TQXSettingsRegistryStorage(HKEY RootKey, const QString &KeyPath);

  HKEY RootKey() const { return m_RootKey; }
  const QString &KeyPath() const { return m_KeyPath; }
  bool OpenForWrite() const { return m_OpenForWrite; }
  void Reopen(HKEY RootKey, const QString &KeyPath, bool ForWrite);

  // The root's name followed by the key path.
  QString StoreName() const override;
  QByteArray ReadBinaryString(const QString &Section, const QString &Ident,
                              const QByteArray &Default) override;
  qint64 ReadBinaryStream(const QString &Section, const QString &Ident, QIODevice &Stream) override;
  qint32 ReadInteger(const QString &Section, const QString &Ident, qint32 Default) override;
  QString ReadString(const QString &Section, const QString &Ident, const QString &Default) override;
  void WriteBinaryStream(const QString &Section, const QString &Ident, QIODevice &Stream) override;
  void WriteBinaryString(const QString &Section, const QString &Ident, const QByteArray &Value) override;
  void WriteBool(const QString &Section, const QString &Ident, bool Value) override;
  void WriteDate(const QString &Section, const QString &Ident, TDateTime Value) override;
  void WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value) override;
  void WriteFloat(const QString &Section, const QString &Ident, double Value, bool Binary = false) override;
  void WriteInteger(const QString &Section, const QString &Ident, qint32 Value) override;
  void WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
  void WriteTime(const QString &Section, const QString &Ident, TDateTime Value, bool Binary = false) override;
  QStringList ReadSection(const QString &Section) override;
  QStringList ReadSections() override;
  void EraseSection(const QString &Section) override;
  void DeleteKey(const QString &Section, const QString &Ident) override;

private:
  // A date or time as 8 binary bytes, or as text.
  void WriteDateValue(const QString &Section, const QString &Ident, double Value, bool Binary,
                      const QString &Text);

  HKEY m_RootKey;
  QString m_KeyPath;
  bool m_OpenForWrite = false;
  TQXRegIniFile m_Reader{KEY_READ};
  TQXRegIniFile m_Writer{KEY_ALL_ACCESS};
};
