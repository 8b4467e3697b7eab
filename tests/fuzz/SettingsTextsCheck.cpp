// The value texts of a settings store, whatever an operator or another
// program wrote there: each typed read takes any text (a binary value may
// refuse a text that is no hexadecimal with EConvertError), and what a read
// gives writes a text that reads back to the same value.
#include "FuzzChecks.h"

#include "library/core/QXExceptions.h"
#include "library/settings/QXSettingsStorage.h"

#include <QBuffer>
#include <stdexcept>

namespace {

const QString Section = QStringLiteral("Fuzz");
const QString Ident = QStringLiteral("Wert");

class TOneValueStorage : public TAbstractQXSettingsStorage {
public:
  QString Text;
  bool Present = true;

  QString StoreName() const override { return QStringLiteral("Speicher"); }
  QString ReadString(const QString &, const QString &, const QString &Default) override {
    return Present ? Text : Default;
  }
  void WriteString(const QString &, const QString &, const QString &Value) override {
    Text = Value;
    Present = true;
  }
  QStringList ReadSection(const QString &) override { return Present ? QStringList{Ident} : QStringList(); }
  QStringList ReadSections() override { return {Section}; }
  void EraseSection(const QString &) override { Present = false; }
  void DeleteKey(const QString &, const QString &) override { Present = false; }
};

QByteArray ReadStream(TOneValueStorage &storage) {
  qint64 count = 0;
  const QByteArray bytes =
      qxfuzz::Written([&](QIODevice &out) { count = storage.ReadBinaryStream(Section, Ident, out); });
  if (count != bytes.size())
    throw std::logic_error("the count of a binary stream differs from its bytes");
  return bytes;
}

void WriteStream(TOneValueStorage &storage, const QByteArray &bytes) {
  qxfuzz::ReadFrom(bytes, [&](QIODevice &in) { storage.WriteBinaryStream(Section, Ident, in); });
}

// Read, write what was read, read again: the same value, and the same text
// when written once more.
// A float is written with 15 significant digits: it reads back to a value
// that near, and from then on to itself.
enum class TRead { Exact, Rounded, MayRefuse };

template <class Read, class Write>
QString RoundTrip(const char *what, const QString &text, Read read, Write write, TRead kind = TRead::Exact) {
  TOneValueStorage storage;
  storage.Text = text;
  try {
    const auto value = read(storage);
    write(storage, value);
    const QString written = storage.Text;
    const auto again = read(storage);
    write(storage, again);
    if (kind != TRead::Rounded && !(again == value) && !(value != value)) // NaN reads as NaN
      return QStringLiteral("%1: \"%2\" read, written as \"%3\", reads as another value")
          .arg(QString::fromLatin1(what), text, written);
    if (storage.Text != written)
      return QStringLiteral("%1: \"%2\" written as \"%3\", then as \"%4\"")
          .arg(QString::fromLatin1(what), text, written, storage.Text);
  } catch (const EConvertError &error) {
    if (kind != TRead::MayRefuse)
      return QStringLiteral("%1: \"%2\" raised %3").arg(QString::fromLatin1(what), text, error.Message());
  }
  return QString();
}

} // namespace

QString CheckSettingsTexts(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    const QString text = QString::fromUtf8(bytes);
    const QByteArray none("<none>");
    const QString faults[] = {
        RoundTrip("binary stream", text, ReadStream, WriteStream, TRead::MayRefuse),
        RoundTrip(
            "binary string", text, [&](auto &s) { return s.ReadBinaryString(Section, Ident, none); },
            [](auto &s, const QByteArray &v) { s.WriteBinaryString(Section, Ident, v); }, TRead::MayRefuse),
        RoundTrip(
            "integer", text, [](auto &s) { return s.ReadInteger(Section, Ident, -7); },
            [](auto &s, qint32 v) { s.WriteInteger(Section, Ident, v); }),
        RoundTrip(
            "bool", text, [](auto &s) { return s.ReadBool(Section, Ident, true); },
            [](auto &s, bool v) { s.WriteBool(Section, Ident, v); }),
        RoundTrip(
            "float", text, [](auto &s) { return s.ReadFloat(Section, Ident, -7.5); },
            [](auto &s, double v) { s.WriteFloat(Section, Ident, v); }, TRead::Rounded),
        RoundTrip(
            "date", text, [](auto &s) { return s.ReadDate(Section, Ident, TDateTime(0)).Value; },
            [](auto &s, double v) { s.WriteDate(Section, Ident, TDateTime(v)); }),
        RoundTrip(
            "time", text, [](auto &s) { return s.ReadTime(Section, Ident, TDateTime(0)).Value; },
            [](auto &s, double v) { s.WriteTime(Section, Ident, TDateTime(v)); }),
        RoundTrip(
            "date and time", text, [](auto &s) { return s.ReadDateTime(Section, Ident, TDateTime(0)).Value; },
            [](auto &s, double v) { s.WriteDateTime(Section, Ident, TDateTime(v)); }),
    };
    for (const QString &fault : faults)
      if (!fault.isEmpty())
        return fault;
    return QString();
  });
}
