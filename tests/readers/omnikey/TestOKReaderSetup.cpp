// Names, capabilities and information of Omnikey readers, their settings,
// reader search and list, and the result texts.
#include "OKReaderFixture.h"

#include "readers/omnikey/OKMessages.h"
#include "readers/omnikey/OKReaderNames.h"
#include "tests/support/FakeDialogService.h"

#include <QBuffer>

using namespace oktest;

namespace {

TEST(OKReaderNames, MarksAnywhereInTheName) {
  struct Case {
    QString name;
    // A reader is contactless when it is an Omnikey and has CL somewhere in its name, as in
    // 5422CL. The SCM reader has CL in CLASSIC but is no Omnikey, so it is not.
    bool omnikey, contactless;
    QString display; // with number 2
    // The name is split at spaces: the first word is the manufacturer, the second and third joined
    // are the hardware. "OMNIKEY CardMan 3121 0" gives OMNIKEY and CardMan3121; a name of one word
    // leaves the hardware empty.
    TCardReaderInfo info;
  } cases[] = {
      {"OMNIKEY CardMan 5321-CL 0",
       true,
       true,
       "OMNIKEY CardMan 5321-RFID 0 (ID: 2)",
       {"OMNIKEY", "CardMan5321-CL", "200434"}},
      {"OMNIKEY CardMan 3121 0",
       true,
       false,
       "OMNIKEY CardMan 3121 0 (ID: 2)",
       {"OMNIKEY", "CardMan3121", "200434"}},
      {"HID Global OMNIKEY 5422CL Smartcard Reader [OMNIKEY 5422CL Smartcard Reader] 01 00",
       true,
       true,
       "HID Global OMNIKEY 5422CL Smartcard Reader [OMNIKEY 5422CL Smartcard Reader] 01 00 (ID: 2)",
       {"HID", "GlobalOMNIKEY", "200434"}},
      {"HID Global OMNIKEY 3x21 Smartcard Reader [OMNIKEY 3x21 Smartcard Reader] 00 00",
       true,
       false,
       "HID Global OMNIKEY 3x21 Smartcard Reader [OMNIKEY 3x21 Smartcard Reader] 00 00 (ID: 2)",
       {"HID", "GlobalOMNIKEY", "200434"}},
      {"Omnikey-CL", true, true, "Omnikey-RFID (ID: 2)", {"Omnikey-CL", "", "200434"}},
      {"SCM Microsystems SCR 3310 CLASSIC 0",
       false,
       false,
       "SCM Microsystems SCR 3310 CLASSIC 0 (ID: 2)",
       {"SCM", "MicrosystemsSCR", "200434"}},
  };
  for (const Case &c : cases) {
    // Names the reader in each failure message, as all cases share the same lines.
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(IsOmnikeyReaderName(c.name), c.omnikey);
    EXPECT_EQ(IsContactlessReaderName(c.name), c.contactless);
    // Only "-CL" with its hyphen becomes "-RFID"; the 5422CL reader keeps its name and just gets
    // the ID appended.
    EXPECT_EQ(OKReaderDisplayName(c.name, 2), c.display);
    const TCardReaderInfo info = OKReaderInfo(c.name);
    EXPECT_EQ(info.Manufacturer, c.info.Manufacturer);
    EXPECT_EQ(info.Hardware, c.info.Hardware);
    EXPECT_EQ(info.Firmware, c.info.Firmware);
  }
}

TEST_F(OKReaderTest, NameCapabilitiesAndInfoOfTheSelectedReader) {
  EXPECT_EQ(m_Reader->GetName(), QStringLiteral("Ohne Kartenleser"));
  EXPECT_EQ(m_Reader->GetCapabilities(), 0);
  EXPECT_FALSE(m_Reader->IsAvailable());
  // Filled beforehand so that the check shows GetInfo clearing all three fields when no reader is
  // selected.
  TCardReaderInfo info{"x", "y", "z"};
  m_Reader->GetInfo(info);
  EXPECT_TRUE(info.Manufacturer.isEmpty() && info.Hardware.isEmpty() && info.Firmware.isEmpty());

  ASSERT_NO_FATAL_FAILURE(Open(ContactlessReader));
  // The number depends on the order in which the subsystem lists its readers, so it is read back
  // instead of assumed.
  const int number = m_Reader->PCSCReader().UseReaderNum();
  EXPECT_EQ(m_Reader->GetName(), QStringLiteral("OMNIKEY CardMan 5x21-RFID 0 (ID: %1)").arg(number));
  EXPECT_EQ(m_Reader->GetCapabilities(), 48);
  EXPECT_TRUE(m_Reader->IsAvailable());
  EXPECT_TRUE(m_Reader->GetActive());
  // Opened while the contactless reader is still selected; the capabilities must follow the new
  // selection.
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  EXPECT_EQ(m_Reader->GetCapabilities(), 46);
}

TEST_F(OKReaderTest, ReaderListHoldsOmnikeyReadersAndKeepsTheChoice) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  // Remembered because building the list must neither move the selection nor close the open
  // reader, which is checked at the end.
  const int chosen = m_Reader->PCSCReader().UseReaderNum();
  TCardReaderList *list = m_Reader->GetReaderList();
  ASSERT_EQ(list->Count(), 2);
  QStringList names;
  for (int i = 0; i < list->Count(); ++i) {
    names.append(list->Items(i)->GetName());
    // Each entry carries its own settings, whose number equals its position in the list. This
    // holds here because both listed readers are Omnikeys, so none is skipped.
    auto *settings = dynamic_cast<TOKSettings *>(list->Items(i)->GetReaderSettings());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->ReaderNumber(), i);
  }
  // Searched by name and counted, so the test does not depend on which reader comes first.
  EXPECT_EQ(names.filter("OMNIKEY CardMan 5x21-RFID 0").size(), 1) << names.join(',').toStdString();
  EXPECT_EQ(names.filter("OMNIKEY CardMan 3121 0").size(), 1) << names.join(',').toStdString();
  EXPECT_EQ(m_Reader->PCSCReader().UseReaderNum(), chosen);
  EXPECT_TRUE(m_Reader->GetActive());
  EXPECT_EQ(m_Reader->GetReaderList(), list); // built once
}

TEST_F(OKReaderTest, AutoSearchSelectsTheFirstOmnikeyReader) {
  ASSERT_TRUE(m_Reader->AutoSearch());
  EXPECT_EQ(m_Reader->PCSCReader().UseReaderNum(), 0);
  EXPECT_TRUE(IsOmnikeyReaderName(m_Reader->PCSCReader().SelectedReader()));
  EXPECT_EQ(m_Reader->PCSCReader().NumReaders(), 2);

  // A second subsystem with no Omnikey reader in it: the search fails, the selection stays at -1
  // and opening reports OpenFailed.
  auto others = std::make_shared<pcscfake::FakePcscApi>();
  others->AddReader(OtherReader);
  auto reader = QXCreate<TOKCardReader>(others);
  EXPECT_FALSE(reader->AutoSearch());
  EXPECT_EQ(reader->PCSCReader().UseReaderNum(), -1);
  EXPECT_EQ(reader->Activate(), OKResult::OpenFailed);
}

TEST_F(OKReaderTest, SettingsSelectTheReaderAndStreamTheNumber) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  auto *own = dynamic_cast<TOKSettings *>(m_Reader->GetReaderSettings());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->ReaderNumber(), m_Reader->PCSCReader().UseReaderNum());
  EXPECT_EQ(own->GetText(), QStringLiteral("ID: %1\r\n").arg(own->ReaderNumber()));

  // Looked up by name, as the order of the readers is not fixed; Assign needs the number of the
  // reader that is not open at the moment.
  const int other = static_cast<int>(m_Reader->PCSCReader().ReaderList().indexOf(ContactlessReader));
  TOKSettings settings;
  settings.SetReaderNumber(other);
  EXPECT_FALSE(settings.Equals(own));
  // Assigning settings selects the other reader and opens it again, because the contact reader was
  // open before.
  m_Reader->Assign(&settings);
  EXPECT_EQ(m_Reader->PCSCReader().SelectedReader(), ContactlessReader);
  EXPECT_TRUE(m_Reader->GetActive()); // reactivated
  EXPECT_TRUE(settings.Equals(m_Reader->GetReaderSettings()));

  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  settings.SaveToStream(stream);
  // Writing left the position at the end; loading has to start at the beginning.
  stream.seek(0);
  RegisterOKReaders();
  const auto loaded = TCardReaderSettings::CreateFromStream(m_Reader.get(), stream);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->Equals(&settings));
  // The reader number is the last thing in the stream, as four bytes: number 1 is 01 00 00 00. The
  // zeros need an explicit length, since QByteArray would otherwise stop at the first one.
  EXPECT_EQ(stream.data().right(4), QByteArray(1, char(other)) + QByteArray("\0\0\0", 3)); // little-endian
}

TEST(OKMessages, TextsAndDialogs) {
  struct Case {
    // Codes without a text of their own appear as eight hex digits in a general message and as a
    // warning, so 12 becomes 0000000C.
    uint32_t code;
    QString text;
    TMsgDlgType type;
  } cases[] = {
      {3, "Karte verkehrt eingesteckt oder verschmutzte Kontakte!", mtInformation},
      {6, "Kein PIN-Verify durchgeführt!", mtError},
      {40, "Ungültige Zeit übertragen!", mtWarning},
      {248, "Abbruch durch Benutzer!", mtInformation},
      {0x80100065, "Falsche Karte in der Station!", mtInformation},
      {0x80100069, "Keine Karte in der Station!", mtInformation},
      {0x8130000A, "Allgemeiner Fehler!", mtInformation},
      {12, "Fehler 0000000C bei Kommunikation mit Omnikey Cardman!", mtWarning},
      {0x81F0000C, "Fehler 81F0000C bei Kommunikation mit Omnikey Cardman!", mtWarning},
  };
  auto dialogs = qxtest::InstallFakeDialogService();
  for (const Case &c : cases) {
    // Both calls return false for an error code, but together they may add only one box: the total
    // after the loop equals the number of cases.
    EXPECT_FALSE(OKCheckResult(c.code, false));
    EXPECT_FALSE(OKCheckResult(c.code, true));
    // Stops the test here, because calling back() on an empty list is undefined.
    ASSERT_FALSE(dialogs->Boxes.empty());
    EXPECT_EQ(dialogs->Boxes.back().Text, c.text);
    EXPECT_EQ(dialogs->Boxes.back().Type, c.type);
    EXPECT_TRUE(dialogs->Boxes.back().Buttons == TMsgDlgButtons{mbOK});
  }
  EXPECT_EQ(dialogs->Boxes.size(), std::size(cases));
  // Code 0 is success and shows no box even when the second argument is true, so the count stays
  // the same.
  EXPECT_TRUE(OKCheckResult(0, true));
  EXPECT_EQ(dialogs->Boxes.size(), std::size(cases));
  // Takes the fake out again so that later tests do not report to it.
  SetDialogService(nullptr);
}

} // namespace
