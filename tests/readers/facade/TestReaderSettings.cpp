// Reader settings and their stream, reader entries and reader lists.
#include "readers/facade/NoCardReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedCardReader.h"

#include "cards/model/CardStreamIO.h"
#include "platform/registry/Registry.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using qxtest::TSimulatedCardReader;
using qxtest::TSimulatedReaderSettings;

// A settings class that appends a reader number, as the contact readers' settings do.
class TOKSettings : public TCardReaderSettings {
  QX_DECLARE_CLASS(TOKSettings, TCardReaderSettings)
public:
  qint32 ReaderNo = 0;
  QString GetText() const override { return {}; }
  // Reads the number only. The class name in front of it has already been consumed to find the
  // class, so reading it here again would shift every field.
  void LoadFromStream(QIODevice &Stream) override { ReaderNo = qint32(ReadStreamUInt32(Stream)); }
  // A fixed answer, since the tests compare the stream bytes and the number of this class
  // directly.
  bool Equals(const TCardReaderSettings *) const override { return false; }
  void SaveToStream(QIODevice &Stream) const override {
    // The base part goes first: it writes the length and the class name that CreateFromStream
    // needs before it can create the object. Fields of a derived class may only follow it.
    TCardReaderSettings::SaveToStream(Stream);
    WriteStreamUInt32(Stream, quint32(ReaderNo));
  }
};

QByteArray StreamOf(const TCardReaderSettings &settings) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  settings.SaveToStream(buffer);
  return buffer.data();
}

// Takes the bytes by value because QBuffer works on a non-const array it does not own; the
// parameter outlives the buffer. The settings are created without an owning reader.
std::unique_ptr<TCardReaderSettings> FromBytes(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return TCardReaderSettings::CreateFromStream(nullptr, buffer);
}

TEST(ReaderSettings, StreamOfReaderNumberTwoIsNineteenBytes) {
  // The stream carries nothing but a name, so the class must be registered before the bytes can be
  // turned back into an object.
  RegisterClass(TOKSettings::ClassInfo());
  TOKSettings settings;
  settings.ReaderNo = 2;
  // The length 0B 00 00 00 is 11 with the low byte first, then come the 11 letters of the name and
  // the number 2 in four bytes: 4 + 11 + 4 = 19.
  const QByteArray expected =
      QByteArray::fromHex("0B000000") + "TOKSettings" + QByteArray::fromHex("02000000");
  EXPECT_EQ(StreamOf(settings), expected);
  EXPECT_EQ(expected.size(), 19);

  auto loaded = FromBytes(expected);
  // Checks the real type first, because the static_cast on the next line relies on it.
  ASSERT_NE(dynamic_cast<TOKSettings *>(loaded.get()), nullptr);
  EXPECT_EQ(static_cast<TOKSettings *>(loaded.get())->ReaderNo, 2);
}

TEST(ReaderSettings, StreamFindsItsClassByNameAndOwnerIsTheReader) {
  qxtest::RegisterSimulatedCardReader();
  auto reader = QXCreate<TSimulatedCardReader>();
  reader->SetDevice(7);
  const QByteArray bytes = StreamOf(*reader->GetReaderSettings());
  QByteArray lowerCase = bytes;
  // Changes only the case and keeps the length, so the length field in front of the name still
  // fits and the lookup by name is the only thing that differs.
  lowerCase.replace("TSimulatedReaderSettings", "tsimulatedreadersettings");
  for (const QByteArray &stream : {bytes, lowerCase}) {
    QByteArray copy = stream;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    auto settings = TCardReaderSettings::CreateFromStream(reader.get(), buffer);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(&settings->ClassType(), &TSimulatedReaderSettings::ClassInfo());
    // The reader passed to CreateFromStream becomes the reader of the new settings; the stream
    // itself holds no reference to one.
    EXPECT_EQ(settings->GetReader(), reader.get());
    EXPECT_TRUE(settings->Equals(reader->GetReaderSettings()));
  }
}

TEST(ReaderSettings, DamagedStreamsAreRefused) {
  RegisterQXClasses();
  // With this class registered its name can be found, so the streams that use it fail for their
  // damage and not as an unknown class.
  qxtest::RegisterSimulatedCardReader();
  RegisterClass(TOKSettings::ClassInfo());
  const QByteArray name = "TSimulatedReaderSettings";
  // Hex 18 is 24, the exact length of the name above. The stream with the missing field is
  // therefore correct up to the end of the name.
  const QByteArray length = QByteArray::fromHex("18000000");
  // Shorter than a length: no settings at all.
  for (const QByteArray &bytes : {QByteArray(), QByteArray::fromHex("0B0000")})
    EXPECT_EQ(FromBytes(bytes), nullptr);
  // A length beyond the end, a negative length, a missing field, an unknown
  // class and a class that is no settings class raise.
  const QByteArray damaged[] = {
      QByteArray::fromHex("FFFFFF7F") + name,
      QByteArray::fromHex("FFFFFFFF") + name,
      length + name + QByteArray::fromHex("0200"),
      QByteArray::fromHex("07000000") + "TNobody" + QByteArray::fromHex("02000000"),
      QByteArray::fromHex("07000000") + "TObject",
  };
  // FF FF FF 7F reads as 2147483647, far beyond the bytes present, and FF FF FF FF as -1. Both
  // names in the last two streams have the stated 7 letters, so they are refused for the class and
  // not for the length.
  for (const QByteArray &bytes : damaged)
    EXPECT_THROW(FromBytes(bytes), EQXException) << bytes.toHex().constData();
}

TEST(ReaderSettings, RegistryValueRoundTrip) {
  qxtest::RegisterSimulatedCardReader();
  auto reader = QXCreate<TSimulatedCardReader>();
  reader->SetDevice(3);
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Test"), true));
  // A missing value gives a null pointer, unlike a damaged stream, which raises. This must be
  // checked before SaveToRegistry writes the value.
  EXPECT_EQ(TCardReaderSettings::CreateFromRegistry(reader.get(), registry), nullptr) << "no value yet";
  reader->GetReaderSettings()->SaveToRegistry(registry);
  // The settings are stored as one binary value, not as a separate value for each field.
  EXPECT_EQ(registry.GetDataType("SmartCardReader"), rdBinary);
  auto settings = TCardReaderSettings::CreateFromRegistry(reader.get(), registry);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(static_cast<qxtest::TCustomSimulatedSettings *>(settings.get())->Device, 3);
}

TEST(ReaderItem, EntryIsASnapshotOfTheReaderForOneDevice) {
  auto reader = QXCreate<TSimulatedCardReader>();
  reader->Devices = {{QStringLiteral("Erster"), 0},
                     {QStringLiteral("Zweiter"),
                      CardReaderCapMifare,
                      true,
                      0,
                      {QStringLiteral("H"), QStringLiteral("G"), QStringLiteral("F")}}};
  // The order matters: device 1 is active while the entry is filled, and the reader moves to
  // device 0 afterwards. An entry that asked the reader later would answer "Erster".
  reader->SetDevice(1);
  auto item = QXCreate<TCardReaderItem>();
  item->AssignFrom(*reader);
  reader->SetDevice(0);
  EXPECT_EQ(item->GetName(), "Zweiter");
  EXPECT_EQ(item->GetCapabilities(), CardReaderCapMifare);
  TCardReaderInfo info;
  item->GetInfo(info);
  EXPECT_EQ(info.Hardware, "G");
  EXPECT_EQ(item->GetSettingsClass(), &TSimulatedReaderSettings::ClassInfo());
  ASSERT_NE(item->GetReaderSettings(), nullptr);
  EXPECT_EQ(static_cast<qxtest::TCustomSimulatedSettings *>(item->GetReaderSettings())->Device, 1);
  // The copied settings keep their own device number but still refer to the reader they came from.
  EXPECT_EQ(item->GetReaderSettings()->GetReader(), reader.get());

  auto unnamed = QXCreate<TCardReaderItem>();
  // An entry that was never filled has no name and shows its class name instead.
  EXPECT_EQ(unnamed->DisplayName(), "TCardReaderItem");
  EXPECT_EQ(item->DisplayName(), "Zweiter");
}

TEST(ReaderItem, ListAssignAppendsOnlyEntriesNotHeld) {
  auto reader = QXCreate<TSimulatedCardReader>();
  reader->Devices = {{QStringLiteral("A"), 0}, {QStringLiteral("B"), 0}};
  TCardReaderList *source = reader->GetReaderList();
  // The argument false makes a list that does not own its entries, so both lists can hold the same
  // objects without deleting them twice.
  auto shared = QXCreate<TCardReaderList>(false);
  shared->Add(source->Items(1));
  // B is already held and is skipped, then A is appended. The result is B, A: existing entries
  // keep their place and the order of the source is not restored.
  shared->Assign(source);
  ASSERT_EQ(shared->Count(), 2);
  EXPECT_EQ(shared->Items(0), source->Items(1));
  EXPECT_EQ(shared->Items(1), source->Items(0));
  shared.reset();
  EXPECT_EQ(source->Items(0)->GetName(), "A") << "a list that does not own its entries leaves them alone";
  auto settings = QXCreate<TNoCardReaderSettings>();
  // A reader list is no source for settings, and Assign raises instead of ignoring it.
  EXPECT_THROW(settings->Assign(source), EConvertError);
}

TEST(ReaderItem, PlaceholderSettingsMatchAnyPlaceholder) {
  auto a = QXCreate<TNoCardReaderSettings>();
  auto b = QXCreate<TNoCardReaderSettings>();
  auto reader = QXCreate<TNoCardReader>();
  auto other = QXCreate<TSimulatedReaderSettings>();
  // Two separate objects are equal because only the kind of settings counts here; another settings
  // class or a null pointer gives false.
  EXPECT_TRUE(a->Equals(b.get()));
  EXPECT_FALSE(a->Equals(other.get()));
  EXPECT_FALSE(a->Equals(nullptr));
  // Placeholder settings and the placeholder reader accept each other in both directions, while
  // settings of another reader class are refused with EConvertError.
  EXPECT_NO_THROW(a->Assign(reader.get()));
  EXPECT_NO_THROW(reader->Assign(a.get()));
  EXPECT_THROW(a->Assign(other.get()), EConvertError);
}

} // namespace
