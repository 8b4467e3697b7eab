// The D2XX component against the scripted FTDI driver: the device list,
// opening by each method, the line settings, reads and writes, the events on
// the main thread and closing while the event thread waits.
#include "readers/transport/D2XX.h"
#include "tests/readers/transport/fake/FakeFtdiApi.h"
#include "tests/readers/transport/fake/ProcessEvents.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

using namespace ftdi;
using namespace pcscfake;

namespace {

// Type and ID are the same for all devices here; only location, serial number and description tell
// them apart, which are the three things besides the index that a device can be opened by.
TDeviceInfo Device(uint32_t location, const char *serial, const char *description) {
  TDeviceInfo info;
  info.Type = 5;
  info.ID = 0x0403C9C8;
  info.LocId = location;
  info.SerialNumber = serial;
  info.Description = description;
  return info;
}

// Each test gets a component on a fresh fake driver with two devices, plus a log sink that
// collects the component's messages. The fake is shared, so it outlives the component and can
// still be questioned after the component is gone.
class D2XXTest : public ::testing::Test {
protected:
  void SetUp() override {
    ComponentLogger()->SetEnabled(true);
    AddLogSink(m_Log);
    // The list order sets the index: UR000001 is device 0 and UR000002 is device 1. Most tests
    // open the second one, so that a wrong fallback to the first would show.
    m_Api->SetDevices({Device(0x11, "UR000001", "UniReader"), Device(0x1234, "UR000002", "UniReader B")});
    m_D2XX = std::make_unique<TD2XX>(nullptr, m_Api);
  }
  void TearDown() override {
    // Destroyed first, so that the check on the next line also covers driver calls made by the
    // destructor and the event thread while they shut down.
    m_D2XX.reset();
    EXPECT_FALSE(m_Api->UsedAfterClose());
    // The sink was added to the logger all tests share and would otherwise go on collecting.
    RemoveLogSink(m_Log);
  }
  QString Log() const { return m_Log->Lines().join(QLatin1Char('\n')); }
  // Compares with the thread the application object lives in, where the component has to deliver
  // its events.
  static bool OnMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

  std::shared_ptr<TQXMemoryLogSink> m_Log = std::make_shared<TQXMemoryLogSink>();
  std::shared_ptr<ftdifake::FakeFtdiApi> m_Api = std::make_shared<ftdifake::FakeFtdiApi>();
  std::unique_ptr<TD2XX> m_D2XX;
};

TEST_F(D2XXTest, WithoutADeviceNothingIsOpenedAndNothingLogged) {
  // Replaces the two devices from SetUp with an empty list before activating.
  m_Api->SetDevices({});
  m_D2XX->SetActive(true);
  EXPECT_FALSE(m_D2XX->GetActive());
  // With an empty list the component gives up before it tries either way of opening.
  EXPECT_EQ(m_Api->CallCount("Open") + m_Api->CallCount("OpenEx"), 0);
  EXPECT_FALSE(Log().contains(QStringLiteral("Gerät"))) << Log().toStdString();
}

TEST_F(D2XXTest, OpenByIndexAppliesTheLineAndCompletesTheDeviceFields) {
  m_D2XX->SetDeviceIndex(1);
  m_D2XX->SetActive(true);
  ASSERT_TRUE(m_D2XX->GetActive());
  // Only the index was set; serial number, description and location are filled in from the device
  // list when the device opens.
  EXPECT_EQ(m_D2XX->DeviceSerial(), "UR000002");
  EXPECT_EQ(m_D2XX->DeviceDescription(), "UniReader B");
  EXPECT_EQ(m_D2XX->DeviceLocation(), 0x1234u);
  EXPECT_EQ(m_D2XX->GetDeviceInfo(0), Device(0x11, "UR000001", "UniReader"));
  // With two devices, index 2 is just past the end and yields an empty record instead of an error.
  EXPECT_EQ(m_D2XX->GetDeviceInfo(2), TDeviceInfo());
  const QStringList calls = m_Api->Calls();
  // The order counts: the device list is fetched before opening, and the line is set up only on an
  // open device. 17 and 19 are the XON and XOFF characters.
  const QStringList expected{"CreateDeviceInfoList()",
                             "GetDeviceInfoList()",
                             "Open(1)",
                             "SetDtr(1)",
                             "SetRts(1)",
                             "SetBaudRate(19200)",
                             "SetDataCharacteristics(8,0,0)",
                             "SetFlowControl(0,17,19)"};
  // Compares only the first eight calls; anything the driver is asked later does not matter here.
  EXPECT_EQ(calls.mid(0, expected.size()), expected);
  EXPECT_TRUE(Log().contains(QStringLiteral("TCustomD2XX.ReOpenPort - Gerät 1 geöffnet!")));

  // Line settings go to the open device at once.
  m_D2XX->SetBaudrate(TFTBaudrate::b921600);
  // Parity, data bits and stop bits go to the driver in one call, so each setter sends all three.
  // Only the last of them shows the full set: 7 data bits, stop bits code 2, parity code 3.
  m_D2XX->SetParity(TFTParity::pMark);
  m_D2XX->SetDataBits(TFTDataBits::d7bit);
  m_D2XX->SetStopBits(TFTStopBits::s2bit);
  m_D2XX->SetFlowControl(TFTFlowControl::fcXON_XOFF);
  const QStringList after = m_Api->Calls();
  for (const char *call :
       {"SetBaudRate(921600)", "SetDataCharacteristics(7,2,3)", "SetFlowControl(400,17,19)"})
    EXPECT_TRUE(after.contains(QString::fromLatin1(call))) << call;

  m_D2XX->SetActive(false);
  EXPECT_FALSE(m_D2XX->GetActive());
  // Skips everything logged before the close, leaving just the closing calls: purge both buffers
  // (1 for receive plus 2 for transmit), drop DTR and RTS, and close last.
  const QStringList closing = m_Api->Calls().mid(after.size());
  EXPECT_EQ(closing, (QStringList{"Purge(3)", "SetDtr(0)", "SetRts(0)", "Close()"}));
  EXPECT_TRUE(Log().contains(QStringLiteral("Gerät 1 geschlossen!")));
}

TEST_F(D2XXTest, EachOpenMethodFindsItsDevice) {
  const struct {
    const char *What;
    // Sets one selecting property on a closed component; the setter also has to switch the open
    // method, which is checked before activation.
    std::function<void(TD2XX &)> Select;
    TFTOpenMethod Method;
    const char *OpenCall;
    const char *Logged;
  } cases[] = {
      {"serial", [](TD2XX &d) { d.SetDeviceSerial("UR000002"); }, TFTOpenMethod::omDeviceSerial,
       "OpenEx(UR000002)", "Gerät UR000002 geöffnet!"},
      {"description", [](TD2XX &d) { d.SetDeviceDescription("UniReader B"); },
       TFTOpenMethod::omDeviceDescription, "OpenEx(UniReader B)", "Gerät UniReader B geöffnet!"},
      {"location", [](TD2XX &d) { d.SetDeviceLocation(0x1234); }, TFTOpenMethod::omDeviceLocation,
       "OpenEx(1234)", "Gerät 0x1234 geöffnet!"},
      {"Device above 16", [](TD2XX &d) { d.SetDevice(0x1234); }, TFTOpenMethod::omDeviceLocation,
       "OpenEx(1234)", "Gerät 0x1234 geöffnet!"},
  };
  for (const auto &c : cases) {
    // A separate driver for each case, so that calls and the used-after-close flag of one case do
    // not leak into the next.
    auto api = std::make_shared<ftdifake::FakeFtdiApi>();
    api->SetDevices({Device(0x11, "UR000001", "UniReader"), Device(0x1234, "UR000002", "UniReader B")});
    m_Log->Clear();
    {
      // Lives in an inner block so that it is destroyed before UsedAfterClose is asked after the
      // block.
      TD2XX d2xx(nullptr, api);
      c.Select(d2xx);
      EXPECT_EQ(d2xx.DeviceOpenMethod(), c.Method) << c.What;
      d2xx.SetActive(true);
      EXPECT_TRUE(d2xx.GetActive()) << c.What;
      EXPECT_TRUE(api->Calls().contains(QString::fromLatin1(c.OpenCall))) << c.What;
      // Whichever property selected the device, the open completes the others: index 1, its serial
      // number, and its location as the value of Device.
      EXPECT_EQ(d2xx.DeviceIndex(), 1) << c.What;
      EXPECT_EQ(d2xx.DeviceSerial(), "UR000002") << c.What;
      EXPECT_EQ(d2xx.Device(), 0x1234u) << c.What;
      EXPECT_TRUE(Log().contains(QString::fromUtf8(c.Logged))) << c.What;
    }
    EXPECT_FALSE(api->UsedAfterClose()) << c.What;
  }
}

TEST_F(D2XXTest, DeviceSelectsIndexUpToSixteenAndSameValuesDoNotReopen) {
  // Values up to 16 are taken as an index, larger ones as a location, like the 0x1234 in the test
  // above. No device 5 exists, which does not matter while the component is closed.
  m_D2XX->SetDevice(5);
  EXPECT_EQ(m_D2XX->DeviceIndex(), 5);
  EXPECT_EQ(m_D2XX->DeviceOpenMethod(), TFTOpenMethod::omDeviceIndex);
  EXPECT_EQ(m_D2XX->Device(), 5u);

  m_D2XX->SetDeviceSerial("UR000001");
  m_D2XX->SetActive(true);
  ASSERT_TRUE(m_D2XX->GetActive());
  // Baseline after the first open; setting the same values again must not add to it.
  const int opens = m_Api->CallCount("OpenEx");
  m_D2XX->SetDeviceSerial("UR000001");
  m_D2XX->SetDeviceIndex(0); // the index the open found: no change either
  EXPECT_EQ(m_Api->CallCount("OpenEx"), opens);
  EXPECT_EQ(m_Api->CallCount("Close"), 0);
  // Setting the index to the value it already has does not switch the open method either, so the
  // device is still chosen by serial number.
  EXPECT_EQ(m_D2XX->DeviceOpenMethod(), TFTOpenMethod::omDeviceSerial);
}

TEST_F(D2XXTest, AFailedOpenIsLoggedAndLeavesTheDeviceClosed) {
  // No device in the list has this serial number; the 2 in the logged message is the driver's
  // status for a device not found.
  m_D2XX->SetDeviceSerial("NOPE");
  m_D2XX->SetActive(true);
  EXPECT_FALSE(m_D2XX->GetActive());
  EXPECT_TRUE(
      Log().contains(QStringLiteral("TCustomD2XX.ReOpenPort - Gerät NOPE konnte nicht geöffnet werden! (2)")))
      << Log().toStdString();
  uint8_t byte = 0;
  // On a closed device a read returns 0 bytes and a write is dropped before it reaches the driver,
  // so callers need no check of their own.
  EXPECT_EQ(m_D2XX->ReadChar(byte), 0);
  m_D2XX->Write("x");
  EXPECT_EQ(m_Api->CallCount("Write"), 0);
}

// Without libftdi1 the transport finds no device, as without a device, and
// the log says which library is missing.
TEST_F(D2XXTest, WithoutLibftdiNoDeviceIsFoundAndTheLogNamesTheLibrary) {
  // A library name that cannot be loaded, which leads to the error path even on a machine with
  // libftdi1 installed.
  constexpr const char *Missing = "libqx-missing-ftdi.so.2";
  // Has its own API instead of the fake, but logs into m_Log like the fixture's component, because
  // the sink belongs to the shared logger.
  TD2XX d2xx(nullptr, LibFtdiApiFrom(Missing));
  d2xx.SetDeviceSerial("UR000001");
  d2xx.SetActive(true);
  EXPECT_FALSE(d2xx.GetActive());
  // The failed load looks like an empty device list to the caller; only the log gives the reason.
  EXPECT_EQ(d2xx.GetDeviceCount(), 0);
  EXPECT_TRUE(d2xx.DeviceList().empty());
  uint8_t byte = 0;
  EXPECT_EQ(d2xx.ReadChar(byte), 0);
  const QString expected = QStringLiteral("TCustomD2XX.GetDeviceCount - DeviceInfoList konnte nicht erstellt "
                                          "werden: libftdi1 konnte nicht geladen werden, USB-Geräte (D2XX) "
                                          "sind nicht verfügbar: %1")
                               .arg(QLatin1String(Missing));
  EXPECT_TRUE(Log().contains(expected)) << Log().toStdString();
}

// The program's libftdi1 and libusb-1.0 have every function the binding calls.
TEST(LibFtdiApi, ResolvesEveryFunctionFromTheInstalledLibraries) {
  // Uses the real libraries instead of the fake, so it needs both installed where the tests run.
  // An empty error text means that everything was found.
  EXPECT_EQ(DefaultFtdiApi()->DriverError(), QString());
}

TEST_F(D2XXTest, ReceivedDataAndModemLinesReachTheMainThread) {
  QByteArray received;
  std::vector<std::pair<TCommInSignal, bool>> signals_;
  m_D2XX->SetOnRxData([&](TObject *sender) {
    EXPECT_EQ(sender, m_D2XX.get());
    EXPECT_TRUE(OnMainThread());
    uint8_t byte = 0;
    // Reads until nothing is left, because one event can stand for several bytes.
    while (m_D2XX->ReadChar(byte) == 1)
      received.append(static_cast<char>(byte));
  });
  m_D2XX->SetOnSignalChange([&](TObject *, TCommInSignal signal, bool state) {
    EXPECT_TRUE(OnMainThread());
    signals_.emplace_back(signal, state);
  });
  m_D2XX->SetActive(true);
  ASSERT_TRUE(m_D2XX->GetActive());

  // The length is given because the data contains a zero byte, at which a plain string would end.
  m_Api->Receive(QByteArray("\x02"
                            "OK\x00\x03",
                            5));
  ASSERT_TRUE(ProcessEventsUntil([&] { return received.size() == 5; }));
  EXPECT_EQ(received, QByteArray("\x02"
                                 "OK\x00\x03",
                                 5));

  // CTS and DCD rise together: reported in the order CTS, DSR, RI, DCD.
  m_Api->SetModem(0x90);
  // 0x90 is 0x10 for CTS plus 0x80 for DCD, so exactly two changes are expected; DSR and RI stay
  // low and are not reported.
  ASSERT_TRUE(ProcessEventsUntil([&] { return signals_.size() == 2; }));
  EXPECT_EQ(signals_[0], std::make_pair(cisCTS, true));
  EXPECT_EQ(signals_[1], std::make_pair(cisDCD, true));

  // The literal is split because A is a hex digit: "\x02A" would be read as a single escape.
  m_D2XX->Write("\x02"
                "A\x03");
  EXPECT_EQ(m_Api->Sent(), "\x02"
                           "A\x03");
}

TEST_F(D2XXTest, ReceivedDataReadBeforeTheEventReachesTheMainThreadRaisesNoEvent) {
  int events = 0;
  m_D2XX->SetOnRxData([&](TObject *) { ++events; });
  m_D2XX->SetActive(true);
  ASSERT_TRUE(m_D2XX->GetActive());

  // A command on the main thread reads its answer while the event thread
  // hands the received-data event over.
  m_Api->Receive("answer");
  // Waits up to about two seconds for the event thread to take the event from the driver. It
  // sleeps instead of processing events, so the notification cannot yet reach the handler on the
  // main thread.
  for (int i = 0; i < 2000 && m_Api->EventsPending(); ++i)
    QThread::msleep(1);
  ASSERT_FALSE(m_Api->EventsPending());
  uint8_t byte = 0;
  // Empties the receive buffer first, as a command waiting for its answer would.
  while (m_D2XX->ReadChar(byte) == 1)
    ;
  // The condition is never true, so this runs the event loop for the full 300 ms and gives a late
  // event the chance to show up.
  ProcessEventsUntil([] { return false; }, 300);
  EXPECT_EQ(events, 0);

  // Data that is still unread must raise an event again; dropping the earlier one may not block
  // later ones.
  m_Api->Receive("e");
  EXPECT_TRUE(ProcessEventsUntil([&] { return events == 1; }));
}

TEST_F(D2XXTest, MessageModeHandsOverWholeFrames) {
  std::vector<QByteArray> messages;
  m_D2XX->SetRxEventMode(TRxModes::rxMessage);
  // Two bytes after the ETX belong to the message, as a checksum would, so a frame is complete
  // only once both have arrived.
  m_D2XX->SetMessageAppendCount(2);
  m_D2XX->SetOnMessage([&](TObject *, const QByteArray &message) {
    EXPECT_TRUE(OnMainThread());
    messages.push_back(message);
  });
  m_D2XX->SetActive(true);
  // The leading xx comes before any STX and is dropped. The first frame ends with CD, and the STX
  // right after it opens the second, whose rest arrives with the next call.
  m_Api->Receive("xx\x02"
                 "AB\x03"
                 "CD\x02");
  m_Api->Receive("E\x03"
                 "FG");
  ASSERT_TRUE(ProcessEventsUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(messages[0], "\x02"
                         "AB\x03"
                         "CD");
  EXPECT_EQ(messages[1], "\x02"
                         "E\x03"
                         "FG");
}

TEST_F(D2XXTest, FailedReadsAndWritesAreLogged) {
  m_D2XX->SetActive(true);
  // Forces the error after opening, so only the transfers fail; 4 is the value of FT_IO_ERROR
  // shown in the messages.
  m_Api->SetResult("Read", FT_IO_ERROR);
  m_Api->SetResult("Write", FT_IO_ERROR);
  m_Api->Receive("z");
  uint8_t byte = 0;
  // A failed read looks like no data to the caller, even with a byte waiting; the difference is
  // only in the log.
  EXPECT_EQ(m_D2XX->ReadChar(byte), 0);
  m_D2XX->Write("abc");
  EXPECT_TRUE(
      Log().contains(QStringLiteral("TCustomD2XX.ReadChar - Daten konnten nicht empfangen werden! (4)")));
  EXPECT_TRUE(
      Log().contains(QStringLiteral("TCustomD2XX.WriteChar - Daten konnten nicht gesendet werden! (4)")));
}

TEST_F(D2XXTest, ClosingFromTheHandlerWhileTheThreadWaitsEndsCleanly) {
  int events = 0;
  // Closes the device from inside its own event, while the event thread is still waiting on the
  // driver. Closing has to end that thread without waiting for the handler, which is still
  // running.
  m_D2XX->SetOnRxData([&](TObject *) {
    ++events;
    m_D2XX->SetActive(false);
  });
  m_D2XX->SetActive(true);
  m_Api->Receive("a");
  ASSERT_TRUE(ProcessEventsUntil([&] { return events == 1; }));
  EXPECT_FALSE(m_D2XX->GetActive());
  // Arrives after the close, so it must raise no event; the loop below gives a stray one time to
  // be delivered.
  m_Api->Receive("b");
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(events, 1);
  // A listing while open closes the device, lists and opens it again.
  m_D2XX->SetOnRxData({});
  m_D2XX->SetActive(true);
  // The count has to be right even though the device was open, and the component must be active
  // again afterwards.
  EXPECT_EQ(m_D2XX->GetDeviceCount(), 2);
  EXPECT_TRUE(m_D2XX->GetActive());
  EXPECT_TRUE(
      Log().contains(QStringLiteral("Oops, D2XX connection was active while calling GetDeviceCount!")));
}

} // namespace
