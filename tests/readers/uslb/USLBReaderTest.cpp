// The USLB reader against emulated terminals: behind the scripted FTDI driver
// (the D2XX device), and on pseudo-terminals for the serial lines, with the
// serial ports chosen by the test.
#include "USLBTestSupport.h"
#include "cards/model/SmartCardErrors.h"
#include "library/core/QXAppIdentity.h"
#include "library/core/QXRegistry.h"
#include "readers/uslb/QXUSLB.h"
#include "tests/readers/transport/fake/FakeFtdiApi.h"
#include "tests/readers/transport/fake/ProcessEvents.h"
#include "tests/support/FakeDialogService.h"
#include "tools/uslbterminal/USLBPtyServer.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <map>

using pcscfake::ProcessEventsUntil;

namespace {

constexpr quint8 CodeSLE4442 = 42;
constexpr quint8 CodeI2C2K = 102;

// Type and description are the same for every device made here, so devices differ by ID, location
// and serial number alone. A search that went by the description could not tell the other FTDI
// product from a terminal.
ftdi::TDeviceInfo Device(uint32_t id, uint32_t location, const char *serial) {
  ftdi::TDeviceInfo info;
  info.Type = 5;
  info.ID = id;
  info.LocId = location;
  info.SerialNumber = serial;
  info.Description = "UniReader";
  return info;
}

QByteArray SettingsBytes(const TUSLBSettings &settings) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  settings.SaveToStream(buffer);
  return buffer.data();
}

// Reads settings back through the class name at the head of the bytes, so TUSLBSettings must be
// registered first. The copy is needed because QBuffer takes a pointer to a QByteArray that is not
// const.
std::unique_ptr<TCardReaderSettings> SettingsFrom(const QByteArray &bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return TCardReaderSettings::CreateFromStream(nullptr, buffer);
}

class USLBReaderTest : public ::testing::Test {
protected:
  // The reader is made after the fake devices and the responder are in place. The stored values
  // are deleted last, because the name of the settings key comes from the reader.
  void SetUp() override {
    RegisterClass(TUSLBSettings::ClassInfo());
    ComponentLogger()->SetEnabled(true);
    AddLogSink(m_Log);
    m_Dialogs = qxtest::InstallFakeDialogService();
    // Device 0 is a terminal, device 1 another FTDI product, device 2 a second terminal.
    m_Api->SetDevices({Device(USLBDeviceID, 0x21, "UR000001"), Device(0x04036001, 0x22, "FT000001")});
    // Requests to device 0 go to the emulated terminal, and its answer comes back as received
    // data. An empty array means no answer: the other device gives that, and so does device 0
    // while m_D2XXSilent is set, when the terminal does not see the request at all.
    m_Api->SetResponder([this](int device, const QByteArray &written) {
      return device == 0 && !m_D2XXSilent ? m_D2XXTerminal.Feed(written) : QByteArray();
    });
    m_Reader = MakeReader();
    // Each test starts without the values an earlier one stored.
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.DeleteKey(GetAppRegKey(HKEY_CURRENT_USER) + QStringLiteral("\\UniReader"));
    registry.DeleteKey(m_Reader->SettingsRegKey());
  }
  // The reader goes first: its callbacks point into this fixture, and what it logs while being
  // destroyed can still reach the sink.
  void TearDown() override {
    m_Reader.reset();
    RemoveLogSink(m_Log);
  }

  // Builds a reader on the shared fake ports and API, so a second reader made within one test
  // meets the same devices. Both count into m_Inserted and m_Removed, which are not reset here.
  std::unique_ptr<TUSLB> MakeReader() {
    auto reader = QXCreate<TUSLB>(m_Ports, m_Api);
    reader->SetAcousticEvents(false);
    // Short time-outs for the silent lines; long enough for a loaded machine.
    reader->SetComTimeout(250);
    reader->SetComTimeoutRead(300);
    reader->SetComTimeoutWrite(300);
    reader->Protocol().ResetWaitSetting = 50;
    reader->OnCardInserted = [this](TObject *) { ++m_Inserted; };
    reader->OnCardRemoved = [this](TObject *) { ++m_Removed; };
    return reader;
  }

  // A terminal on a pseudo-terminal as serial port `port`.
  TUSLBPtyServer &SerialTerminal(int port, const QString &product = {}) {
    // The map keeps its references valid while other ports are added. Calling this again for the
    // same port destroys the earlier server, and a reference returned for that one must no longer
    // be used.
    auto &server = m_Servers[port];
    server = std::make_unique<TUSLBPtyServer>();
    QString error;
    EXPECT_TRUE(server->Start(error)) << error.toStdString();
    m_Ports->Devices[port] = server->SlaveName();
    if (!product.isEmpty())
      m_Ports->FTDI[port] = {true, QStringLiteral("0403"), QStringLiteral("C9C8"), QStringLiteral("UR000009"),
                             product};
    return *server;
  }

  // The D2XX terminal sends a card event frame.
  void D2XXCardEvent(const QByteArray &frame, const int &counter) {
    // The counter is a reference to the member that the reader's callback raises, so the lambda
    // below sees it change. Its old value is taken before the frame is delivered; otherwise an
    // event handled at once would be missed and the wait would run out.
    const int before = counter;
    ASSERT_FALSE(frame.isEmpty()) << "the terminal was not asked for card events";
    m_Api->Receive(frame);
    ASSERT_TRUE(ProcessEventsUntil([&] { return counter > before; }));
  }

  bool Logged(const QString &text) const { return m_Log->Lines().join(QLatin1Char('\n')).contains(text); }

  std::shared_ptr<TQXMemoryLogSink> m_Log = std::make_shared<TQXMemoryLogSink>();
  std::shared_ptr<qxtest::TFakeDialogService> m_Dialogs;
  std::shared_ptr<ftdifake::FakeFtdiApi> m_Api = std::make_shared<ftdifake::FakeFtdiApi>();
  std::shared_ptr<qxtest::TFakePortList> m_Ports = std::make_shared<qxtest::TFakePortList>();
  std::map<int, std::unique_ptr<TUSLBPtyServer>> m_Servers;
  TUSLBTerminal m_D2XXTerminal;
  std::atomic<bool> m_D2XXSilent{false};
  std::unique_ptr<TUSLB> m_Reader;
  int m_Inserted = 0;
  int m_Removed = 0;
};

// --- settings

TEST(USLBSettings, StreamLayout) {
  // A plain TEST does not run the fixture's SetUp, so the class is registered here for reading
  // back by name.
  RegisterClass(TUSLBSettings::ClassInfo());
  // Each record opens with the length of the class name as four bytes, low byte first, and then
  // the name: 0D is 13, the length of TUSLBSettings, which makes a head of 17 bytes.
  const QByteArray name = QByteArray::fromHex("0D000000") + "TUSLBSettings";
  struct Case {
    const char *Name;
    std::function<void(TUSLBSettings &)> Set;
    QByteArray Fields;
  } cases[] = {
      {"serial",
       [](TUSLBSettings &s) {
         // Serial fields take six bytes: the interface, the port, and the baud rate as four bytes
         // with the low byte first. 19200 is 0x4B00 and so is stored as 00 4B 00 00.
         s.Interface = 0;
         s.Port = 7;
         s.Baudrate = 19200;
       },
       QByteArray::fromHex("0007004B0000")},
      {"D2XX by index", [](TUSLBSettings &s) { s.DeviceIndex = 2; },
       QByteArray::fromHex("01000000000002000000")},
      {"D2XX by serial",
       [](TUSLBSettings &s) {
         // D2XX fields are the interface, four reserved bytes, one byte for the open method, and
         // the value this method needs. Index and location are four-byte numbers; serial number
         // and description are a four-byte length and the text, so UR01 becomes 04 00 00 00 and
         // its four characters.
         s.OpenMethod = TFTOpenMethod::omDeviceSerial;
         s.DeviceSerial = "UR01";
       },
       QByteArray::fromHex("01000000000104000000") + "UR01"},
      {"D2XX by description",
       [](TUSLBSettings &s) {
         s.OpenMethod = TFTOpenMethod::omDeviceDescription;
         s.DeviceDescription = "Uni";
       },
       QByteArray::fromHex("01000000000203000000") + "Uni"},
      {"D2XX by location",
       [](TUSLBSettings &s) {
         s.OpenMethod = TFTOpenMethod::omDeviceLocation;
         s.DeviceLocation = 0x1234;
       },
       QByteArray::fromHex("01000000000334120000")},
      {"other interface", [](TUSLBSettings &s) { s.Interface = 7; }, QByteArray::fromHex("07")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TUSLBSettings settings;
    c.Set(settings);
    EXPECT_EQ(SettingsBytes(settings).toHex(), (name + c.Fields).toHex());
    const auto back = SettingsFrom(name + c.Fields);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Equals(&settings));
    // Equals can hold between settings with different open methods, as the next test shows, so it
    // would not notice a method lost in reading. Saving again and comparing the bytes does.
    EXPECT_EQ(SettingsBytes(*dynamic_cast<TUSLBSettings *>(back.get())), name + c.Fields);
  }

  // An older D2XX record ends after the reserved field.
  const auto shortRecord = SettingsFrom(name + QByteArray::fromHex("0100000000"));
  const auto *d2xx = dynamic_cast<TUSLBSettings *>(shortRecord.get());
  ASSERT_NE(d2xx, nullptr);
  // The missing method and value are read as opening by index, with index 0.
  EXPECT_EQ(d2xx->OpenMethod, TFTOpenMethod::omDeviceIndex);
  EXPECT_EQ(d2xx->DeviceIndex, 0);
  // Damaged records raise instead of being taken.
  EXPECT_THROW(SettingsFrom(name + QByteArray::fromHex("01000000000900")), ESmartCardError);
  // The length FF promises 255 characters where two follow, and the last record stops after the
  // port, before the baud rate.
  EXPECT_THROW(SettingsFrom(name + QByteArray::fromHex("010000000001FF000000") + "UR"), ESmartCardError);
  EXPECT_THROW(SettingsFrom(name + QByteArray::fromHex("0007")), ESmartCardError);
}

TEST(USLBSettings, EqualityFollowsTheOthersOpenMethod) {
  TUSLBSettings serial;
  serial.Interface = 0;
  serial.Port = 3;
  serial.Baudrate = 4800;
  TUSLBSettings other;
  other.Assign(&serial);
  EXPECT_TRUE(other.Equals(&serial));
  other.Baudrate = 19200;
  EXPECT_FALSE(other.Equals(&serial));

  TUSLBSettings bySerial;
  bySerial.OpenMethod = TFTOpenMethod::omDeviceSerial;
  bySerial.DeviceSerial = "UR01";
  TUSLBSettings byIndex;
  byIndex.DeviceSerial = "UR01";
  // The comparison is not symmetric. Settings that open by index equal settings that open by
  // serial number once the serial numbers match, since the argument's method decides; swapped, the
  // same pair differs.
  EXPECT_TRUE(byIndex.Equals(&bySerial)) << "the same serial number";
  EXPECT_FALSE(bySerial.Equals(&byIndex)) << "the other opens by index";
  EXPECT_FALSE(serial.Equals(&byIndex));
  EXPECT_EQ(serial.GetText(), QStringLiteral("Schnittstelle: ?\r\nPort: COM3 / 4800 Baud\r\n"));
  EXPECT_EQ(bySerial.GetText(), QStringLiteral("Schnittstelle: ?\r\nPort: Serial UR01\r\n"));
}

TEST_F(USLBReaderTest, OneDeviceIsStoredByItsIndexWhateverOpenedIt) {
  m_Api->SetDevices({Device(USLBDeviceID, 0x21, "UR000001")});
  ASSERT_EQ(m_Reader->D2XX().GetDeviceCount(), 1);
  TUSLBSettings settings;
  // The settings are tied to a reader that sees a single device. Saving then drops the location
  // 0x21 and writes open method 0 with index 0.
  settings.SetReader(m_Reader.get());
  settings.OpenMethod = TFTOpenMethod::omDeviceLocation;
  settings.DeviceLocation = 0x21;
  // The first 17 bytes are the name's length and the class name, 4 and 13 bytes.
  EXPECT_EQ(SettingsBytes(settings).mid(17).toHex(), QByteArray("01000000000000000000"));
}

// --- the reader on an FTDI device

TEST_F(USLBReaderTest, D2XXTerminalThroughEveryOperation) {
  TCardReaderList *list = m_Reader->GetReaderList();
  ASSERT_EQ(list->Count(), 1) << "the other FTDI product is no terminal";
  TCardReaderItem *item = list->Items(0);
  EXPECT_EQ(item->GetName(), QStringLiteral("UniReader (Index 0)"));
  EXPECT_EQ(item->GetCapabilities(), 47);
  TCardReaderInfo info;
  item->GetInfo(info);
  EXPECT_EQ(info.Manufacturer, QStringLiteral("MALTOREN AG"));
  EXPECT_EQ(info.Hardware, QStringLiteral("189"));
  EXPECT_EQ(info.Firmware, QStringLiteral("200743"));
  EXPECT_FALSE(m_Reader->GetActive()) << "the search leaves the reader as it found it";

  m_Reader->Assign(item->GetReaderSettings());
  ASSERT_EQ(m_Reader->Activate(), 0);
  ASSERT_TRUE(m_Reader->IsAvailable());
  EXPECT_EQ(m_Reader->GetName(), QStringLiteral("UniReader (Index 0)"));
  EXPECT_EQ(m_D2XXTerminal.Config, USLB_CONFIG_EVENT_ON_CARD);
  EXPECT_EQ(m_Reader->GetReaderSettings()->GetText(),
            QStringLiteral("Schnittstelle: USB (D2XX)\r\nPort: Index 0\r\n"));
  EXPECT_FALSE(m_Reader->GetCardActive());

  // PutBlankCard returns the event frame, and the helper delivers it. Activation has to come
  // first, as it switches the card events on. A failed ASSERT leaves only the helper, so the
  // wrapper is needed to end the test as well.
  ASSERT_NO_FATAL_FAILURE(D2XXCardEvent(m_D2XXTerminal.PutBlankCard(CodeSLE4442), m_Inserted));
  EXPECT_TRUE(m_Reader->GetCardActive());
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_SLE_4442);
  const QByteArray data = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F1011121314");
  EXPECT_EQ(m_Reader->WriteData(40, data), 0);
  EXPECT_EQ(m_D2XXTerminal.Memory.mid(40, data.size()), data) << "an SLE 4442 is addressed by bytes";
  QByteArray back;
  EXPECT_EQ(m_Reader->ReadData(40, data.size(), back), 0);
  EXPECT_EQ(back, data);
  TProtectionFlags flags{};
  flags[3] = true;
  EXPECT_EQ(m_Reader->WriteProtection(flags), 0);
  TProtectionFlags readFlags{};
  EXPECT_EQ(m_Reader->ReadProtection(readFlags), 0);
  EXPECT_EQ(readFlags, flags);
  quint8 counter = 0;
  EXPECT_EQ(m_Reader->ReadErrorCounter(counter), 0);
  EXPECT_EQ(counter, 3);
  m_D2XXTerminal.Pin = QByteArray("\xFF\xFF\xFF", 3);
  EXPECT_EQ(m_Reader->PresentPIN(3, QByteArray("\xFF\xFF\xFF", 3)), 0);
  EXPECT_EQ(m_Reader->ChangePIN(3, QByteArray("\x12\x34\x56", 3)), 0);
  EXPECT_EQ(m_D2XXTerminal.Pin, QByteArray("\x12\x34\x56", 3));
  // The two bytes are filled up to 12 34 00, which is not the PIN 12 34 56 set just before. The
  // call returns 19, as it does below for a missing card, and ResultCode tells the two apart: 4
  // here, 1 there.
  EXPECT_EQ(m_Reader->PresentPIN(3, QByteArray("\x12\x34", 2)), 19) << "missing bytes are 0";
  EXPECT_EQ(m_Reader->ResultCode(), 4);
  EXPECT_TRUE(m_Reader->HasError());
  EXPECT_EQ(m_Reader->GetErrorCode(), 0) << "the terminal's code stays in the reader";
  EXPECT_EQ(m_Reader->PresentPINBytes(4, 0, 0, 0), 19);
  // The array starts filled, so finding it empty proves that GetUID cleared it and did not just
  // leave it alone.
  QByteArray uid("x");
  EXPECT_EQ(m_Reader->GetUID(uid), 0);
  EXPECT_TRUE(uid.isEmpty());
  EXPECT_EQ(m_Reader->VerifyKey(TMifareKeyKind::KeyA, 4, QByteArray(6, '\0')), 0);

  ASSERT_NO_FATAL_FAILURE(D2XXCardEvent(m_D2XXTerminal.PullCard(), m_Removed));
  EXPECT_FALSE(m_Reader->GetCardActive());
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_UNKNOWN);
  EXPECT_EQ(m_Reader->ReadData(0, 4, back), 19);
  EXPECT_EQ(m_Reader->ResultCode(), 1);
  // This call opens a message box, which the fake dialog service records. Exactly one box also
  // proves that the failed PIN calls above opened none.
  EXPECT_FALSE(m_Reader->CheckResult(m_Reader->ResultCode(), true));
  ASSERT_EQ(m_Dialogs->Boxes.size(), 1u);
  EXPECT_EQ(m_Dialogs->Boxes[0].Text, QStringLiteral("Keine Karte in der Station!"));

  // The answers' received-data events come after the commands read them: no false time-out.
  ProcessEventsUntil([] { return false; }, 300);
  // The condition above is never true, so events are processed up to the full limit of 300. That
  // is more than the ComTimeout of 250 from MakeReader, so a false time-out would have been logged
  // by now.
  EXPECT_FALSE(Logged(QStringLiteral("Keine Antwort erhalten"))) << m_Log->Lines().join('\n').toStdString();

  EXPECT_EQ(m_Reader->Deactivate(), 0);
  // Deactivation takes the event setting back, so the terminal is not left configured for card
  // events.
  EXPECT_EQ(m_D2XXTerminal.Config, 0);
  EXPECT_FALSE(m_Reader->GetActive());
}

TEST_F(USLBReaderTest, AFailedOpenIsAFailedActivation) {
  m_Api->SetDevices({});
  EXPECT_EQ(m_Reader->Activate(), USLB_OPEN_FAILED);
  EXPECT_FALSE(m_Reader->GetActive());
  EXPECT_FALSE(m_Reader->IsAvailable());
  EXPECT_EQ(m_Reader->GetName(), QStringLiteral("ohne"));
  EXPECT_EQ(m_Reader->Deactivate(), 0);
}

TEST_F(USLBReaderTest, CardsReadWithoutEventsAreAskedForTheirStatus) {
  // This has to come before Activate, which is when the terminal gets its event configuration.
  m_Reader->SetEnableEventOnCard(false);
  m_D2XXTerminal.PutBlankCard(CodeI2C2K);
  ASSERT_EQ(m_Reader->Activate(), 0);
  EXPECT_EQ(m_Inserted, 1) << "a card present at the start is reported";
  EXPECT_EQ(m_D2XXTerminal.Config, 0);
  EXPECT_TRUE(m_Reader->GetCardActive());
  m_D2XXTerminal.PullCard();
  // No event frame was delivered after PullCard, so the reader can learn of the removal only by
  // asking the terminal.
  EXPECT_FALSE(m_Reader->GetCardActive());
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_UNKNOWN);
}

TEST_F(USLBReaderTest, CapabilitiesAndKindFollowTheTerminal) {
  struct Case {
    quint8 Type;
    quint16 FirmwareWord;
    quint8 Capabilities;
  } cases[] = {{93, 200, 15}, {93, 110, 11}, {93, 352, 47}, {189, 743, 47}, {50, 743, 11}};
  // For type 93 the capabilities grow with the firmware word, one bit at a time: 11 at 110, 15 at
  // 200 (adds 4), 47 at 352 (adds 32). Type 50 stays at 11 even with 743, so the firmware alone
  // does not decide.
  for (const Case &c : cases) {
    m_D2XXTerminal.TypeByte = c.Type;
    m_D2XXTerminal.FirmwareWord = c.FirmwareWord;
    // The type and firmware change under a reader that has already asked for them, so its earlier
    // finding must be dropped before each case.
    m_Reader->ClearAvailability();
    ASSERT_TRUE(m_Reader->IsAvailable()) << int(c.Type);
    EXPECT_EQ(m_Reader->GetCapabilities(), c.Capabilities) << int(c.Type) << " " << c.FirmwareWord;
    EXPECT_EQ(m_Reader->ReaderKind(), 4);
  }
  m_D2XXSilent = true;
  m_Reader->ClearAvailability();
  EXPECT_FALSE(m_Reader->IsAvailable());
  EXPECT_EQ(m_Reader->GetName(), QStringLiteral("ohne"));
}

TEST_F(USLBReaderTest, AutoSearchFindsTheD2XXTerminalByLocation) {
  // The stored device is gone.
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(registry.OpenKey(m_Reader->SettingsRegKey(), true));
  // No fake device is at 0x99; the terminal is at 0x21 and the other product at 0x22.
  registry.WriteInteger("LocationID", 0x99);
  ASSERT_TRUE(m_Reader->AutoSearch());
  EXPECT_EQ(m_Reader->InterfaceSelector(), TUSLBProtocol::InterfaceD2XX);
  EXPECT_EQ(m_Reader->D2XX().DeviceLocation(), 0x21u);
  EXPECT_EQ(m_Reader->D2XX().DeviceOpenMethod(), TFTOpenMethod::omDeviceLocation);
  // The location is shown in hexadecimal without a prefix, so 0x21 reads as 21 and not 33.
  EXPECT_EQ(m_Reader->GetName(), QStringLiteral("UniReader (LocID 21)"));
}

TEST_F(USLBReaderTest, WithOnlyD2XXAllowedAndNoDeviceNoPortIsTouched) {
  m_Api->SetDevices({});
  // A terminal that would answer is put on a serial port, so the empty list and the zero lookups
  // show that the port was left alone, not that nothing was there.
  SerialTerminal(3);
  EXPECT_EQ(m_Reader->GetReaderList()->Count(), 0);
  EXPECT_EQ(m_Ports->Lookups, 0);
  EXPECT_FALSE(m_Reader->AutoSearch());
}

// --- the registry

TEST_F(USLBReaderTest, RegistrySettingsKey) {
  m_Reader->SetApplicationName(QString());
  EXPECT_EQ(m_Reader->SettingsRegKey(), GetCompanyRegKey(HKEY_CURRENT_USER) + QStringLiteral("\\USLB"));
  // Deletes the whole key before writing, so that a value left out of the map is really missing.
  // The baud rate check in the loop below depends on this, as 19200 was stored earlier.
  const auto store = [&](std::map<QString, qint32> values) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.DeleteKey(m_Reader->SettingsRegKey());
    ASSERT_TRUE(registry.OpenKey(m_Reader->SettingsRegKey(), true));
    for (const auto &[name, value] : values)
      registry.WriteInteger(name, value);
  };
  store({{"Interface", 0},
         {"Port", 7},
         {"Baudrate", 19200},
         {"LocationID", 0x1234},
         {"ComTimeout", 111},
         {"ComTimeoutRead", 222},
         {"ComTimeoutWrite", 333}});
  m_Reader->ReadRegistrySettings();
  EXPECT_EQ(m_Reader->InterfaceSelector(), 0);
  EXPECT_EQ(m_Reader->Serial().Port(), 7);
  EXPECT_EQ(m_Reader->Serial().Baudrate(), 19200);
  EXPECT_EQ(m_Reader->D2XX().DeviceLocation(), 0x1234u);
  EXPECT_EQ(m_Reader->ComTimeout(), 111);
  EXPECT_EQ(m_Reader->ComTimeoutRead(), 222);
  EXPECT_EQ(m_Reader->ComTimeoutWrite(), 333);

  for (const qint32 port : {0, 20}) {
    store({{"Port", port}, {"Interface", 9}, {"LocationID", 5}});
    m_Reader->ReadRegistrySettings();
    // Ports 0 and 20 are both refused, and the reader keeps the 7 it loaded before. A missing baud
    // rate behaves differently: it goes back to its default.
    EXPECT_EQ(m_Reader->Serial().Port(), 7) << port;
    EXPECT_EQ(m_Reader->Serial().Baudrate(), 4800) << "the default of a missing value";
    EXPECT_EQ(m_Reader->InterfaceSelector(), 1) << "an unknown interface";
    // LocationID serves two purposes: 0x1234 above came back as a device location, while the small
    // value 5 is taken as a device index.
    EXPECT_EQ(m_Reader->D2XX().DeviceIndex(), 5);
    EXPECT_EQ(m_Reader->D2XX().DeviceOpenMethod(), TFTOpenMethod::omDeviceIndex);
  }
}

TEST_F(USLBReaderTest, ForceSerialIsStoredAndAddsTheSerialSearch) {
  const QString key = GetAppRegKey(HKEY_CURRENT_USER) + QStringLiteral("\\UniReader");
  // An absent key or value gives nullopt, which equals neither true nor false. The check for false
  // below therefore also proves that the value was written.
  const auto stored = [&]() -> std::optional<bool> {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(key, false) || !registry.ValueExists("ForceSerial"))
      return std::nullopt;
    return registry.ReadBool("ForceSerial");
  };
  m_Reader->SetForceSerial(true);
  EXPECT_EQ(stored(), false) << "serial lines are not allowed";
  m_Reader->SetAllowedInterfaces(TUSLBInterface::usliD2XX | TUSLBInterface::usliSerial);
  // The earlier request for true was kept although false was stored, and allowing serial lines is
  // enough to store it as true.
  EXPECT_EQ(stored(), true);

  // A new reader takes the stored value when it builds its list.
  m_Reader.reset();
  // With no D2XX device left, the one list entry expected below can come only from the serial
  // search.
  m_Api->SetDevices({});
  SerialTerminal(7, QStringLiteral("UniReader"));
  m_Reader = MakeReader();
  TCardReaderList *list = m_Reader->GetReaderList();
  EXPECT_TRUE(m_Reader->ForceSerial());
  // This reader was not given SetAllowedInterfaces; loading the stored value is what allowed the
  // serial lines.
  EXPECT_TRUE(m_Reader->AllowedInterfaces().testFlag(TUSLBInterface::usliSerial));
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Items(0)->GetName(), QStringLiteral("UniReader (COM7)")) << "an FTDI port at 19200 baud";
  EXPECT_EQ(stored(), true);
}

// --- searching serial lines

TEST_F(USLBReaderTest, AutoSearchTriesUniReaderConvertersThenEveryPort) {
  m_Api->SetDevices({});
  m_Reader->SetAllowedInterfaces(TUSLBInterface::usliD2XX | TUSLBInterface::usliSerial);
  TUSLBPtyServer &converter = SerialTerminal(5, QStringLiteral("UniReader"));
  ASSERT_TRUE(m_Reader->AutoSearch());
  EXPECT_EQ(m_Reader->GetName(), QStringLiteral("UniReader (COM5)"));
  EXPECT_GT(converter.BytesReceived(), 0u);

  // Without a converter of that name, every port at 4800 baud.
  m_Reader.reset();
  // The reader was released first, so it no longer uses the line when its server goes. From here
  // on the reference converter is dangling.
  m_Servers.clear();
  m_Ports->Devices.clear();
  m_Ports->FTDI.clear();
  SerialTerminal(9);
  m_Reader = MakeReader();
  m_Reader->SetAllowedInterfaces(TUSLBInterface::usliD2XX | TUSLBInterface::usliSerial);
  ASSERT_TRUE(m_Reader->AutoSearch());
  EXPECT_EQ(m_Reader->Serial().Port(), 9);
  // The name depends on the kind of port: the converter above is shown as UniReader, this plain
  // port as USLB.
  EXPECT_EQ(m_Reader->GetName(), QStringLiteral("USLB (COM9)"));
  EXPECT_EQ(m_Reader->GetReaderSettings()->GetText(),
            QStringLiteral("Schnittstelle: Seriell (RS232)\r\nPort: COM9 / 4800 Baud\r\n"));
}

TEST_F(USLBReaderTest, ASilentPortIsTriedAtBothRatesAndFails) {
  TUSLBPtyServer &server = SerialTerminal(7);
  server.SetSilent(true);
  EXPECT_FALSE(m_Reader->TestSerialPort(7, 19200));
  // TestSerialPort leaves the last rate it tried set in the reader, which is how the second
  // attempt can be seen.
  EXPECT_EQ(m_Reader->Serial().Baudrate(), 4800) << "19200 first, then 4800";
  EXPECT_FALSE(m_Reader->TestSerialPort(4, 19200)) << "no port there";
}

} // namespace
