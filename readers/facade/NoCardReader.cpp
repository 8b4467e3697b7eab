/*
 * Implements the placeholder that stands for having no reader. It offers one list entry describing
 * itself, and its read operations empty their output and return 1. Settings and list are created
 * on first request, then kept and owned by the reader.
 */
#include "readers/facade/NoCardReader.h"

#include "library/core/QXResourceString.h"

namespace {

QX_RESOURCESTRING(SNoReaderName, "QXSmartCardReader", "ohne");

} // namespace

QString NoCardReaderName() {
  return SNoReaderName.Load();
}

// --- TNoCardReaderSettings

bool TNoCardReaderSettings::Equals(const TCardReaderSettings *Other) const {
  // There is no device to tell apart, so two settings objects of this class are always equal; null
  // is not.
  return Other && Other->InheritsFrom(ClassInfo());
}

void TNoCardReaderSettings::Assign(const TQXPersistentBase *Source) {
  // Nothing needs copying between placeholder objects, so these pairs end here; other sources,
  // null included, go to the inherited method.
  if (Source && (Source->InheritsFrom(ClassInfo()) || Source->InheritsFrom(TNoCardReader::ClassInfo())))
    return;
  TCardReaderSettings::Assign(Source);
}

void TNoCardReaderSettings::AssignTo(TQXPersistentBase *Dest) const {
  // Dest is used without a null check, so callers must pass an object.
  if (Dest->InheritsFrom(TNoCardReader::ClassInfo()) || Dest->InheritsFrom(ClassInfo()))
    return;
  TCardReaderSettings::AssignTo(Dest);
}

// --- TNoCardReader

TNoCardReader::TNoCardReader() = default;

TNoCardReader::~TNoCardReader() = default;

QString TNoCardReader::GetName() {
  return NoCardReaderName();
}

TCardReaderSettings *TNoCardReader::GetReaderSettings() {
  if (!m_Settings) {
    m_Settings = QXCreate<TNoCardReaderSettings>();
    m_Settings->SetReader(this);
  }
  return m_Settings.get();
}

TCardReaderList *TNoCardReader::GetReaderList() {
  if (!m_ReaderList) {
    m_ReaderList = QXCreate<TCardReaderList>();
    auto item = QXCreate<TCardReaderItem>();
    item->SetOwner(this);
    // Calls back into this reader, including GetReaderSettings.
    item->AssignFrom(*this);
    // The default-constructed list owns its items, hence the release().
    m_ReaderList->Add(item.release());
  }
  return m_ReaderList.get();
}

quint8 TNoCardReader::ReadData(quint16, int, QByteArray &Data) {
  // Emptied so that a caller ignoring the result does not see bytes of an earlier read.
  Data.clear();
  return 1;
}

quint8 TNoCardReader::ReadProtection(TProtectionFlags &Flags) {
  Flags = ProtectionFlagsFromText({});
  return 1;
}

quint8 TNoCardReader::ReadErrorCounter(quint8 &Counter) {
  Counter = 0;
  return 1;
}

quint8 TNoCardReader::GetUID(QByteArray &UID) {
  UID.clear();
  return 1;
}
