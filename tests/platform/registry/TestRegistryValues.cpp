// Values: each type written by one registry object and read back through the file by another.
#include "tests/platform/registry/RegistryFixture.h"

#include <limits>
#include <variant>

namespace {

using Data = std::variant<QString, qint32, QByteArray>;

struct ValueCase {
  const char *label;
  QString name;
  Data data;
};

// Holds 0x00 to 0xff once each, so that zero bytes and bytes above 0x7f have to survive the hex
// text too.
QByteArray AllBytes() {
  QByteArray bytes;
  for (int i = 0; i < 256; ++i)
    bytes.append(char(i));
  return bytes;
}

// The UTF-16 texts give their length because one holds a zero unit, which would otherwise end it:
// a, 01, b, 1f, c, 7f, 00, d make 8 units. Its literal is split after the escapes since a hex
// escape takes in every hex digit that follows, and b, c and d are hex digits. An empty name
// stands for the key's default value, whereas the name @ is an ordinary one.
const ValueCase kCases[] = {
    {"plain string", QStringLiteral("Name"), QStringLiteral("Vorlan")},
    {"empty string", QStringLiteral("Leer"), QString()},
    {"default value", QString(), QStringLiteral("Standard")},
    {"quotes and backslashes", QStringLiteral("Pfad"), QStringLiteral(R"(C:\Daten\"neu"\)")},
    {"line breaks and tab", QStringLiteral("Text"), QStringLiteral("Zeile 1\r\nZeile 2\n\tEnde")},
    {"control characters", QStringLiteral("Roh"),
     QString::fromUtf16(u"a\x01"
                        u"b\x1f"
                        u"c\x7f"
                        u"\x00"
                        u"d",
                        8)},
    {"umlauts and emoji", QStringLiteral("Größe"), QStringLiteral("Grüße 😀 €")},
    {"unpaired surrogate", QStringLiteral("Kaputt"),
     QString::fromUtf16(u"x\xD800"
                        u"y",
                        3)},
    {"registry syntax in text", QStringLiteral("Syntax"),
     QStringLiteral("[HKEY_USERS\\x]\n\"a\"=dword:1\n@=\"b\"")},
    {"name with special characters", QStringLiteral("a\"b\\c=d\n@[x]"), QStringLiteral("Wert")},
    {"name that is an @", QStringLiteral("@"), QStringLiteral("kein Standardwert")},
    {"zero", QStringLiteral("Null"), qint32(0)},
    {"minus one", QStringLiteral("MinusEins"), qint32(-1)},
    {"smallest integer", QStringLiteral("Min"), std::numeric_limits<qint32>::min()},
    {"largest integer", QStringLiteral("Max"), std::numeric_limits<qint32>::max()},
    {"empty binary", QStringLiteral("LeerBinär"), QByteArray()},
    {"all byte values", QStringLiteral("Bytes"), AllBytes()},
};

// GoogleTest finds this overload by the argument's type and prints the label for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const ValueCase &c, std::ostream *os) {
  *os << c.label;
}

class ValueRoundTrip : public RegistryTest, public ::testing::WithParamInterface<ValueCase> {};

void Write(TRegistry &registry, const QString &name, const Data &data) {
  if (const auto *text = std::get_if<QString>(&data))
    registry.WriteString(name, *text);
  else if (const auto *number = std::get_if<qint32>(&data))
    registry.WriteInteger(name, *number);
  else
    registry.WriteBinaryData(name, std::get<QByteArray>(data));
}

// The writer still has its key open when the reader starts, so each write must have reached the
// file without a close or the writer's destruction.
TEST_P(ValueRoundTrip, ReadsBackTypeSizeAndData) {
  const ValueCase &c = GetParam();
  TRegistry writer;
  ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Software\\Firma"), true));
  // Written before the value under test, so it comes first in the name list and shows whether the
  // second write harms its neighbour.
  writer.WriteString(QStringLiteral("Nachbar"), QStringLiteral("bleibt"));
  Write(writer, c.name, c.data);

  TRegistry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("\\Software\\Firma")));
  ASSERT_TRUE(reader.ValueExists(c.name));
  if (const auto *text = std::get_if<QString>(&c.data)) {
    EXPECT_EQ(reader.GetDataType(c.name), rdString);
    // A string's size counts UTF-16 bytes with a closing zero: Vorlan has 6 units and gives 14, an
    // empty string gives 2.
    EXPECT_EQ(reader.GetDataSize(c.name), (text->size() + 1) * 2);
    EXPECT_EQ(reader.ReadString(c.name), *text);
  } else if (const auto *number = std::get_if<qint32>(&c.data)) {
    EXPECT_EQ(reader.GetDataType(c.name), rdInteger);
    EXPECT_EQ(reader.GetDataSize(c.name), 4);
    EXPECT_EQ(reader.ReadInteger(c.name), *number);
  } else {
    const QByteArray &bytes = std::get<QByteArray>(c.data);
    EXPECT_EQ(reader.GetDataType(c.name), rdBinary);
    EXPECT_EQ(reader.GetDataSize(c.name), bytes.size());
    EXPECT_EQ(reader.ReadBinaryData(c.name), bytes);
  }
  EXPECT_EQ(reader.ReadString(QStringLiteral("Nachbar")), QStringLiteral("bleibt"));
  EXPECT_EQ(reader.GetValueNames(), QStringList({QStringLiteral("Nachbar"), c.name}));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// GoogleTest takes only letters, digits and underscores in names, so "minus one" becomes
// minus_one; the labels must stay distinct after that. The cast is needed because isalnum is
// undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Types, ValueRoundTrip, ::testing::ValuesIn(kCases), [](const auto &info) {
  std::string name = info.param.label;
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
});

// Types are matched strictly: the text 12 does not read as a number, nor the number 12 as text.
// For a missing value the integer read raises, while string and binary reads give empty results;
// the size of -1 tells it apart from an existing empty binary value, whose size is 0.
TEST_F(RegistryTest, ReadingAsAnotherTypeRaisesAndMissingValuesReadAsDocumented) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("Typen"), true));
  registry.WriteString(QStringLiteral("Text"), QStringLiteral("12"));
  registry.WriteInteger(QStringLiteral("Zahl"), 12);
  registry.WriteBinaryData(QStringLiteral("Daten"), QByteArray("\x01\x02", 2));

  EXPECT_THROW(registry.ReadInteger(QStringLiteral("Text")), ERegistryError);
  EXPECT_THROW(registry.ReadBinaryData(QStringLiteral("Text")), ERegistryError);
  EXPECT_THROW(registry.ReadString(QStringLiteral("Zahl")), ERegistryError);
  EXPECT_THROW(registry.ReadString(QStringLiteral("Daten")), ERegistryError);
  EXPECT_THROW(registry.ReadInteger(QStringLiteral("Daten")), ERegistryError);

  EXPECT_THROW(registry.ReadInteger(QStringLiteral("Fehlt")), ERegistryError);
  EXPECT_EQ(registry.ReadString(QStringLiteral("Fehlt")), QString());
  EXPECT_EQ(registry.ReadBinaryData(QStringLiteral("Fehlt")), QByteArray());
  EXPECT_EQ(registry.GetDataType(QStringLiteral("Fehlt")), rdUnknown);
  EXPECT_EQ(registry.GetDataSize(QStringLiteral("Fehlt")), -1);
}

// Names match without regard to case: wert replaces Wert instead of adding a second value, so the
// list holds a single name.
TEST_F(RegistryTest, WritingAnotherTypeReplacesTheValue) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("Typen"), true));
  registry.WriteString(QStringLiteral("Wert"), QStringLiteral("Text"));
  registry.WriteInteger(QStringLiteral("wert"), 7);
  EXPECT_EQ(registry.GetDataType(QStringLiteral("Wert")), rdInteger);
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Wert")), 7);
  // A bool is read from an integer value, where 7 counts as true.
  EXPECT_TRUE(registry.ReadBool(QStringLiteral("Wert")));
  registry.WriteBool(QStringLiteral("Wert"), false);
  EXPECT_FALSE(registry.ReadBool(QStringLiteral("Wert")));
  EXPECT_EQ(registry.GetValueNames(), QStringList{QStringLiteral("Wert")});
}

// The type hex(7) is none of the three that the tests above write, so it reports rdUnknown, yet
// its 4 bytes stay readable as binary data.
TEST_F(RegistryTest, ValuesOfOtherTypesAreKeptAndReadAsBytes) {
  WriteFileText(QStringLiteral("HKEY_CURRENT_USER"),
                "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"Liste\"=hex(7):41,00,00,00\n");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software"), false));
  EXPECT_EQ(registry.GetDataType(QStringLiteral("Liste")), rdUnknown);
  EXPECT_EQ(registry.GetDataSize(QStringLiteral("Liste")), 4);
  EXPECT_EQ(registry.ReadBinaryData(QStringLiteral("Liste")), QByteArray("A\0\0\0", 4));
  EXPECT_THROW(registry.ReadString(QStringLiteral("Liste")), ERegistryError);

  registry.WriteInteger(QStringLiteral("Neu"), 1);
  // Writing another value must leave the foreign entry as it was, type number included.
  EXPECT_TRUE(FileText(QStringLiteral("HKEY_CURRENT_USER")).contains("\"Liste\"=hex(7):41,00,00,00\n"));
}

// Fixes the exact form of the file. Parent keys get sections of their own, and Leer comes before
// Software although it was opened last; values keep the order of writing. 31 becomes
// dword:0000001f, quotes and backslashes gain a backslash, a line break becomes a backslash and n,
// and ü stays as its two UTF-8 bytes.
TEST_F(RegistryTest, FileIsReadableText) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Firma"), true));
  registry.WriteString(QString(), QStringLiteral("Standard"));
  registry.WriteString(QStringLiteral("Pfad"), QStringLiteral("C:\\\"x\"\nü"));
  registry.WriteInteger(QStringLiteral("Zahl"), 31);
  registry.WriteBinaryData(QStringLiteral("Daten"), QByteArray("\x0b\xff", 2));
  ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Leer"), true));

  EXPECT_EQ(FileText(QStringLiteral("HKEY_CURRENT_USER")),
            QByteArray("REGEDIT4\n"
                       "\n[HKEY_CURRENT_USER]\n"
                       "\n[HKEY_CURRENT_USER\\Leer]\n"
                       "\n[HKEY_CURRENT_USER\\Software]\n"
                       "\n[HKEY_CURRENT_USER\\Software\\Firma]\n"
                       "@=\"Standard\"\n"
                       "\"Pfad\"=\"C:\\\\\\\"x\\\"\\n\xc3\xbc\"\n"
                       "\"Zahl\"=dword:0000001f\n"
                       "\"Daten\"=hex:0b,ff\n"));
}

} // namespace
