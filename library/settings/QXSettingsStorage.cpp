// Value encodings of the stores: the text forms of the base (used by the ini
// store) and the typed values of the registry store.
#include "library/settings/QXSettingsStorage.h"
#include "library/core/QXBits.h"
#include "library/settings/QXSettingsProperties.h"

#include <QBuffer>

namespace {

bool HasHexPrefix(const QString &text) {
  return text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"));
}

// Counterpart of ReadFloat: 1.5 is stored as "1,5", and ReadFloat turns the comma back into a
// point before it parses.
QString LocaleFloatText(double value) {
  return StorageFloatToText(value).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Shared by the three date readers, which differ only in the parser they pass. A missing value is
// read as an empty text, so it ends at Default in the same way as a text the parser refuses.
template <class Parse>
TDateTime ReadDateText(TAbstractQXSettingsStorage &storage, const QString &Section, const QString &Ident,
                       TDateTime Default, Parse parse) {
  TDateTime value;
  return parse(storage.ReadString(Section, Ident, QString()), value) ? value : Default;
}

} // namespace

// --- TAbstractQXSettingsStorage

qint64 TAbstractQXSettingsStorage::ReadBinaryStream(const QString &Section, const QString &Ident,
                                                    QIODevice &Stream) {
  // The digits are decoded from the first character on, because WriteBinaryStream writes them
  // without "0x", unlike WriteBinaryString. A value must therefore be read with the counterpart of
  // the method that wrote it.
  const QString text = ReadString(Section, Ident, QString());
  if (text.isEmpty())
    return 0;
  const QByteArray bytes = HexToStr(text);
  return Stream.write(bytes);
}

QByteArray TAbstractQXSettingsStorage::ReadBinaryString(const QString &Section, const QString &Ident,
                                                        const QByteArray &Default) {
  const QString text = ReadString(Section, Ident, QString());
  // An empty text cannot be told from a missing one here, so an empty byte string saved by
  // WriteBinaryString reads back as Default.
  if (text.isEmpty())
    return Default;
  // At least one character must follow the prefix: "0x41" decodes to the single byte "A", while a
  // bare "0x" is returned as those two characters.
  if (text.size() >= 3 && HasHexPrefix(text))
    return HexToStr(text.mid(2));
  return text.toLatin1();
}

bool TAbstractQXSettingsStorage::ReadBool(const QString &Section, const QString &Ident, bool Default) {
  // Goes through the virtual ReadInteger, so a store that overrides only that method gets its
  // booleans right too. Any non-zero number counts as true. In the text form "true" is no number
  // and gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

TDateTime TAbstractQXSettingsStorage::ReadDate(const QString &Section, const QString &Ident,
                                               TDateTime Default) {
  return ReadDateText(*this, Section, Ident, Default, TryStrToDate);
}

TDateTime TAbstractQXSettingsStorage::ReadDateTime(const QString &Section, const QString &Ident,
                                                   TDateTime Default) {
  return ReadDateText(*this, Section, Ident, Default, TryStrToDateTime);
}

TDateTime TAbstractQXSettingsStorage::ReadTime(const QString &Section, const QString &Ident,
                                               TDateTime Default) {
  return ReadDateText(*this, Section, Ident, Default, TryStrToTime);
}

double TAbstractQXSettingsStorage::ReadFloat(const QString &Section, const QString &Ident, double Default) {
  double value = Default;
  // Accepts both decimal separators, so "2,5" and "2.5" give the same number whichever one the
  // file holds.
  QString text = ReadString(Section, Ident, QString());
  return StorageTextToFloat(text.replace(QLatin1Char(','), QLatin1Char('.')), value) ? value : Default;
}

qint32 TAbstractQXSettingsStorage::ReadInteger(const QString &Section, const QString &Ident, qint32 Default) {
  const QString text = ReadString(Section, Ident, QString()).trimmed();
  bool ok = false;
  if (text.size() > 2 && HasHexPrefix(text)) {
    // Parsed as unsigned so that a full 32-bit pattern fits: "0xFFFFFFFF" is 4294967295 as quint32
    // and becomes -1 as qint32. A signed parse would refuse anything above 0x7FFFFFFF.
    const quint32 value = text.mid(2).toUInt(&ok, 16);
    return ok ? qint32(value) : Default;
  }
  // The decimal form has no such wrap: "2147483648" is one too large for qint32, so ok turns false
  // and Default is returned.
  const qint32 value = text.toInt(&ok);
  return ok ? value : Default;
}

void TAbstractQXSettingsStorage::WriteBinaryStream(const QString &Section, const QString &Ident,
                                                   QIODevice &Stream) {
  // Reads from the stream's current position to its end, so a caller that has just filled the
  // stream must rewind it first.
  WriteString(Section, Ident, StrToHex(Stream.readAll()));
}

void TAbstractQXSettingsStorage::WriteBinaryString(const QString &Section, const QString &Ident,
                                                   const QByteArray &Value) {
  // The prefix is what tells ReadBinaryString to decode: the bytes 01 and FF become "0x01FF", and
  // without "0x" the four digits would come back as ordinary characters.
  WriteString(Section, Ident, Value.isEmpty() ? QString() : QStringLiteral("0x") + StrToHex(Value));
}

void TAbstractQXSettingsStorage::WriteBool(const QString &Section, const QString &Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TAbstractQXSettingsStorage::WriteDate(const QString &Section, const QString &Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

void TAbstractQXSettingsStorage::WriteDateTime(const QString &Section, const QString &Ident,
                                               TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

void TAbstractQXSettingsStorage::WriteFloat(const QString &Section, const QString &Ident, double Value,
                                            bool) {
  // The binary flag has no effect on the text form; the registry store's override is where it
  // chooses between bytes and text.
  WriteString(Section, Ident, LocaleFloatText(Value));
}

void TAbstractQXSettingsStorage::WriteInteger(const QString &Section, const QString &Ident, qint32 Value) {
  WriteString(Section, Ident, QString::number(Value));
}

void TAbstractQXSettingsStorage::WriteTime(const QString &Section, const QString &Ident, TDateTime Value,
                                           bool) {
  WriteString(Section, Ident, TimeToStr(Value));
}

QStringList TAbstractQXSettingsStorage::ReadSectionValues(const QString &Section) {
  QStringList values;
  // Looks up each ident on its own through ReadString, so a store needs to supply only ReadSection
  // and ReadString for this to work. The ini store replaces it with its file's own call.
  for (const QString &ident : ReadSection(Section))
    values << ident + QLatin1Char('=') + ReadString(Section, ident, QString());
  return values;
}

bool TAbstractQXSettingsStorage::SectionExists(const QString &Section) {
  // A section that exists but holds no idents counts as missing.
  return !ReadSection(Section).isEmpty();
}

bool TAbstractQXSettingsStorage::ValueExists(const QString &Section, const QString &Ident) {
  // Lists the whole section to find one ident, which costs more in large sections. Case is
  // ignored, so "Port" finds "port".
  return ReadSection(Section).contains(Ident, Qt::CaseInsensitive);
}

// --- ini file stores

void TAbstractQXSettingsIniFileStorage::Init() {
  // The file is made here and not in the constructor because CreateIniFile is pure virtual at this
  // level and needs the finished derived object. Until Init has run, m_IniFile is null and the
  // forwarding methods below must not be called.
  TAbstractQXSettingsStorage::Init();
  m_IniFile = CreateIniFile(m_FileName);
}

QString TAbstractQXSettingsIniFileStorage::ReadString(const QString &Section, const QString &Ident,
                                                      const QString &Default) {
  return m_IniFile->ReadString(Section, Ident, Default);
}

void TAbstractQXSettingsIniFileStorage::WriteString(const QString &Section, const QString &Ident,
                                                    const QString &Value) {
  m_IniFile->WriteString(Section, Ident, Value);
}

QStringList TAbstractQXSettingsIniFileStorage::ReadSection(const QString &Section) {
  return m_IniFile->ReadSection(Section);
}

QStringList TAbstractQXSettingsIniFileStorage::ReadSections() {
  return m_IniFile->ReadSections();
}

QStringList TAbstractQXSettingsIniFileStorage::ReadSectionValues(const QString &Section) {
  return m_IniFile->ReadSectionValues(Section);
}

void TAbstractQXSettingsIniFileStorage::EraseSection(const QString &Section) {
  m_IniFile->EraseSection(Section);
}

void TAbstractQXSettingsIniFileStorage::DeleteKey(const QString &Section, const QString &Ident) {
  m_IniFile->DeleteKey(Section, Ident);
}

void TAbstractQXSettingsIniFileStorage::UpdateFile() {
  m_IniFile->UpdateFile();
}

std::unique_ptr<TQXIniFile> TQXSettingsIniFileStorage::CreateIniFile(const QString &FileName) {
  return std::make_unique<TQXIniFile>(FileName);
}

// --- TQXSettingsRegistryStorage

TQXSettingsRegistryStorage::TQXSettingsRegistryStorage(HKEY RootKey, const QString &KeyPath)
    : m_RootKey(RootKey), m_KeyPath(KeyPath) {
  // Reader and writer start on the same key, and neither is asked to create it; m_OpenForWrite
  // keeps its initial false to match.
  m_Reader.SetPath(RootKey, KeyPath, true, false);
  m_Writer.SetPath(RootKey, KeyPath, false, false);
}

// Moves reader and writer together, so that a value is looked for under the key it was written to.
// ForWrite reaches the writer alone; the reader is opened the same way in both cases.
void TQXSettingsRegistryStorage::Reopen(HKEY RootKey, const QString &KeyPath, bool ForWrite) {
  m_RootKey = RootKey;
  m_KeyPath = KeyPath;
  m_OpenForWrite = ForWrite;
  m_Reader.SetPath(RootKey, KeyPath, true, false);
  m_Writer.SetPath(RootKey, KeyPath, false, ForWrite);
}

QString TQXSettingsRegistryStorage::StoreName() const {
  return RootKeyName(m_RootKey) + m_KeyPath;
}

QByteArray TQXSettingsRegistryStorage::ReadBinaryString(const QString &Section, const QString &Ident,
                                                        const QByteArray &Default) {
  // A missing value is settled before the stream is read. A value that delivers no bytes also ends
  // at Default, so an empty binary value looks the same as an absent one to the caller.
  if (!ValueExists(Section, Ident))
    return Default;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  return ReadBinaryStream(Section, Ident, buffer) > 0 ? bytes : Default;
}

qint64 TQXSettingsRegistryStorage::ReadBinaryStream(const QString &Section, const QString &Ident,
                                                    QIODevice &Stream) {
  return m_Reader.ReadBinaryStream(Section, Ident, Stream);
}

qint32 TQXSettingsRegistryStorage::ReadInteger(const QString &Section, const QString &Ident, qint32 Default) {
  return m_Reader.ReadInteger(Section, Ident, Default);
}

QString TQXSettingsRegistryStorage::ReadString(const QString &Section, const QString &Ident,
                                               const QString &Default) {
  return m_Reader.ReadString(Section, Ident, Default);
}

void TQXSettingsRegistryStorage::WriteBinaryStream(const QString &Section, const QString &Ident,
                                                   QIODevice &Stream) {
  m_Writer.WriteBinaryStream(Section, Ident, Stream);
}

void TQXSettingsRegistryStorage::WriteBinaryString(const QString &Section, const QString &Ident,
                                                   const QByteArray &Value) {
  // QBuffer needs a byte array it could modify, hence the copy of the const argument. The bytes
  // then go out raw through WriteBinaryStream, without the hexadecimal text of the base class.
  QByteArray bytes = Value;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  WriteBinaryStream(Section, Ident, buffer);
}

void TQXSettingsRegistryStorage::WriteBool(const QString &Section, const QString &Ident, bool Value) {
  // ReadBool needs no counterpart in this class: the base version calls ReadInteger, which is
  // overridden to read from the registry.
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TQXSettingsRegistryStorage::WriteDateValue(const QString &Section, const QString &Ident, double Value,
                                                bool Binary, const QString &Text) {
  // Runs before the write and names the type about to be written, so that a value left in the
  // other form, such as text where 8 bytes are now wanted, does not stand in the way.
  m_Writer.DeleteValueOfOtherType(Section, Ident, Binary ? rdBinary : rdString);
  if (Binary)
    m_Writer.WriteFloat(Section, Ident, Value);
  else
    m_Writer.WriteString(Section, Ident, Text);
}

void TQXSettingsRegistryStorage::WriteDate(const QString &Section, const QString &Ident, TDateTime Value) {
  // A date is stored in binary, as the double inside TDateTime. The text argument is not looked at
  // in that form and can stay empty.
  WriteDateValue(Section, Ident, Value.Value, true, QString());
}

void TQXSettingsRegistryStorage::WriteDateTime(const QString &Section, const QString &Ident,
                                               TDateTime Value) {
  WriteDateValue(Section, Ident, Value.Value, true, QString());
}

void TQXSettingsRegistryStorage::WriteFloat(const QString &Section, const QString &Ident, double Value,
                                            bool Binary) {
  // Binary is false unless the caller asks for it, so a float normally lands as text with a
  // decimal comma, in the same form as in the ini store.
  WriteDateValue(Section, Ident, Value, Binary, LocaleFloatText(Value));
}

void TQXSettingsRegistryStorage::WriteTime(const QString &Section, const QString &Ident, TDateTime Value,
                                           bool Binary) {
  // Unlike dates, a time follows the caller's flag and is text by default.
  WriteDateValue(Section, Ident, Value.Value, Binary, TimeToStr(Value));
}

void TQXSettingsRegistryStorage::WriteInteger(const QString &Section, const QString &Ident, qint32 Value) {
  // The same step as in WriteDateValue: a value of a type other than integer is dealt with before
  // the new one is written.
  m_Writer.DeleteValueOfOtherType(Section, Ident, rdInteger);
  m_Writer.WriteInteger(Section, Ident, Value);
}

void TQXSettingsRegistryStorage::WriteString(const QString &Section, const QString &Ident,
                                             const QString &Value) {
  m_Writer.WriteString(Section, Ident, Value);
}

QStringList TQXSettingsRegistryStorage::ReadSection(const QString &Section) {
  return m_Reader.ReadSection(Section);
}
QStringList TQXSettingsRegistryStorage::ReadSections() {
  return m_Reader.ReadSections();
}
void TQXSettingsRegistryStorage::EraseSection(const QString &Section) {
  m_Writer.EraseSection(Section);
}
void TQXSettingsRegistryStorage::DeleteKey(const QString &Section, const QString &Ident) {
  m_Writer.DeleteKey(Section, Ident);
}
