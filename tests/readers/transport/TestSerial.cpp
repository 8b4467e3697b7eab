// The serial component over pseudo-terminal pairs: the test holds the master
// side and plays the terminal, the component opens the slave as its port.
#include "readers/transport/Serial3.h"
#include "tests/readers/transport/fake/ProcessEvents.h"
#include "tests/support/FakeClock.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace pcscfake;

namespace {

// Owns both ends of a pseudo-terminal pair. Tests talk through Master, while the component gets
// SlaveName as its device.
struct Pty {
  Pty() {
    char name[256] = {};
    // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(openpty(&Master, &Slave, name, nullptr, nullptr), 0);
    SlaveName = QString::fromLatin1(name);
    // Without this, the read in Receive would block on an empty line and stop the event loop it
    // runs in.
    fcntl(Master, F_SETFL, O_NONBLOCK);
    // The component opens the slave itself; this descriptor only keeps it alive.
  }
  ~Pty() {
    ::close(Master);
    ::close(Slave);
  }
  // All bytes must go out in one write; a partial write fails the test.
  void Send(const QByteArray &data) const {
    EXPECT_EQ(::write(Master, data.constData(), data.size()), data.size());
  }
  // Gathers the bytes piece by piece, as they may arrive split. When time runs out it returns what
  // it has, so the caller's comparison fails and shows the partial data; it may also return more
  // than count.
  QByteArray Receive(qsizetype count) const {
    QByteArray data;
    ProcessEventsUntil([&] {
      char buffer[256];
      const ssize_t n = ::read(Master, buffer, sizeof buffer);
      // With nothing to read the result is -1, which just means another round.
      if (n > 0)
        data.append(buffer, n);
      return data.size() >= count;
    });
    return data;
  }
  int Master = -1;
  int Slave = -1;
  QString SlaveName;
};

// Replaces the system's port list with two maps the tests fill. A port without an entry has an
// empty device name and default FTDI data.
class PortList : public ISerialPortList {
public:
  QString DeviceName(int port) const override { return Devices.count(port) ? Devices.at(port) : QString(); }
  TFTDIPort FTDIInfo(int port) const override { return FTDI.count(port) ? FTDI.at(port) : TFTDIPort(); }
  std::map<int, QString> Devices;
  std::map<int, TFTDIPort> FTDI;
};

class SerialTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Logging must be on before the component works, because several tests can see a failure only
    // through its log line.
    ComponentLogger()->SetEnabled(true);
    AddLogSink(m_Log);
    m_Ports->Devices[3] = m_PtyA.SlaveName;
    m_Ports->Devices[4] = m_PtyB.SlaveName;
    // A name with no device behind it, to tell a listed port from one that is really present.
    m_Ports->Devices[7] = QStringLiteral("/nonexistent/ttyX");
    m_Ports->FTDI[4] = {true, QStringLiteral("0403"), QStringLiteral("6001"), QStringLiteral("FT12AB34"),
                        QStringLiteral("FT232R USB UART")};
    m_Serial = std::make_unique<TSerial>(nullptr, m_Ports);
  }
  void TearDown() override {
    // The component goes first, while the log sink and the pseudo-terminals it uses still exist.
    m_Serial.reset();
    RemoveLogSink(m_Log);
  }
  // Searches the whole log since SetUp for a part of a line. On a miss it fails the test by itself
  // and prints the log.
  bool Logged(const QString &text) const {
    const QString lines = m_Log->Lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(text)) << lines.toStdString();
    return lines.contains(text);
  }
  void Open(int port) {
    m_Serial->SetPort(port);
    m_Serial->SetActive(true);
    ASSERT_TRUE(m_Serial->GetActive());
  }
  static bool OnMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

  std::shared_ptr<TQXMemoryLogSink> m_Log = std::make_shared<TQXMemoryLogSink>();
  Pty m_PtyA, m_PtyB;
  std::shared_ptr<PortList> m_Ports = std::make_shared<PortList>();
  std::unique_ptr<TSerial> m_Serial;
};

TEST_F(SerialTest, ScanFindsPresentPortsAndOpensOnlyThose) {
  const auto present = m_Serial->GetPresentPorts();
  const auto free = m_Serial->GetFreePorts();
  // Ports count from 1. Port 7 has a name but must be neither present nor free.
  for (int port = 1; port <= TCustomSerial::MaxPort; ++port) {
    EXPECT_EQ(present[port], port == 3 || port == 4) << port;
    EXPECT_EQ(free[port], port == 3 || port == 4) << port;
  }
  EXPECT_TRUE(m_Serial->GetFTDIPorts()[4].FTDI);
  EXPECT_EQ(m_Serial->GetFTDIPorts()[4].Serial, "FT12AB34");
  EXPECT_FALSE(m_Serial->GetFTDIPorts()[3].FTDI);

  // None of these opens: 7 names a missing device, and 9, 0 and 20 have no entry in the list.
  // SetActive reports nothing itself, so GetActive has to be asked.
  for (int port : {7, 9, 0, 20}) {
    m_Serial->SetPort(port);
    m_Serial->SetActive(true);
    EXPECT_FALSE(m_Serial->GetActive()) << port;
  }
}

TEST_F(SerialTest, DefaultsAndRejectedBaudrate) {
  EXPECT_EQ(m_Serial->Port(), 1);
  EXPECT_EQ(m_Serial->Baudrate(), 9600);
  EXPECT_EQ(m_Serial->RxQueueSize(), 1024);
  EXPECT_EQ(m_Serial->FlowMode(), fcNone);
  EXPECT_TRUE(m_Serial->CheckParity());
  EXPECT_TRUE(m_Serial->EnableBuffer());
  // A refused rate leaves the old one in force and shows up only in the log.
  m_Serial->SetBaudrate(7200);
  EXPECT_EQ(m_Serial->Baudrate(), 9600);
  EXPECT_TRUE(Logged("Baudrate is not valid!"));
}

TEST_F(SerialTest, OpenAppliesTheLineSettings) {
  m_Serial->SetBaudrate(19200);
  m_Serial->SetParity(paEven);
  m_Serial->SetDataBits(d7bit);
  m_Serial->SetStopBits(st2bit);
  m_Serial->SetFlowMode(fcXON_XOF);
  Open(3);
  termios tio{};
  // Slave is another descriptor of the same terminal, so it shows the settings the component made
  // through its own.
  ASSERT_EQ(tcgetattr(m_PtyA.Slave, &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B19200);
  // A pseudo-terminal always keeps eight bits without parity, so word size and
  // parity are not seen here.
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_TRUE((tio.c_iflag & IXON) && (tio.c_iflag & IXOFF) && (tio.c_iflag & INPCK));
  // No line assembly and no echo: bytes must come through at once and must not be sent back to the
  // terminal.
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));

  // A change on the open line takes effect at once.
  m_Serial->SetStopBits(st1bit);
  m_Serial->SetFlowMode(fcRTS_CTS);
  ASSERT_EQ(tcgetattr(m_PtyA.Slave, &tio), 0);
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  // Left-over XON/XOFF bits would take the bytes 0x11 and 0x13 out of the data.
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
}

TEST_F(SerialTest, ALineInUseIsPresentButNotFreeAndIsNotOpenedTwice) {
  Open(3);
  qxtest::FakeClock clock; // the open is retried for a second of this clock
  TSerial second(nullptr, m_Ports);
  EXPECT_TRUE(second.GetPresentPorts()[3]);
  // The fixture's own Slave descriptor does not make a line busy, as the scan test finds port 3
  // free. It is the first component's open that does.
  EXPECT_FALSE(second.GetFreePorts()[3]);
  EXPECT_TRUE(second.GetFreePorts()[4]);
  second.SetPort(3);
  second.SetActive(true);
  EXPECT_FALSE(second.GetActive());
  EXPECT_TRUE(Logged("Cannot open port 3"));
}

TEST_F(SerialTest, WritesAndReadsBytesAndRaisesReceivedDataOnTheMainThread) {
  Open(3);
  // The literal is split because "\x02AB" would be read as one hex escape. The length 6 is needed
  // for the null byte inside.
  m_Serial->WriteString(QByteArray("\x02"
                                   "AB\x00\xFF\x03",
                                   6));
  m_Serial->WriteChar(0x80);
  EXPECT_EQ(m_PtyA.Receive(7), QByteArray("\x02"
                                          "AB\x00\xFF\x03\x80",
                                          7));

  QByteArray received;
  int events = 0;
  // The bytes may come in several parts, so the handler collects them and the test asks for at
  // least one event, not exactly one.
  m_Serial->SetOnRxData([&](TObject *sender) {
    EXPECT_EQ(sender, m_Serial.get());
    EXPECT_TRUE(OnMainThread());
    ++events;
    QByteArray part;
    m_Serial->ReadString(part);
    received += part;
  });
  // A null, a carriage return and a line feed, which a terminal not in raw mode could change on
  // input.
  m_PtyA.Send(QByteArray("\x10\x00\x0D\x0A", 4));
  ASSERT_TRUE(ProcessEventsUntil([&] { return received.size() == 4; }));
  EXPECT_EQ(received, QByteArray("\x10\x00\x0D\x0A", 4));
  EXPECT_GE(events, 1);
  EXPECT_EQ(m_Serial->RxWaiting(), 0);
}

// Bytes a handler leaves raise no second event; once they are read, bytes of
// the same count arriving later raise one again.
TEST_F(SerialTest, ReceivedDataAfterLeftoverBytesWereReadRaisesTheEventAgain) {
  int events = 0;
  m_Serial->SetOnRxData([&](TObject *) { ++events; });
  Open(3);
  m_PtyA.Send("12345");
  ASSERT_TRUE(ProcessEventsUntil([&] { return events == 1; }));
  // The condition is never true, so the loop runs for its full time and a wrong second event would
  // have time to show.
  ProcessEventsUntil([] { return false; }, 300);
  EXPECT_EQ(events, 1);
  // Read while the thread waits out the leftovers, and new bytes at once.
  uint8_t byte = 0;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(m_Serial->ReadChar(byte), 1);
  // Five bytes again, as many as before. Comparing only the number of waiting bytes would take
  // them for the old leftovers.
  m_PtyA.Send("abcde");
  EXPECT_TRUE(ProcessEventsUntil([&] { return events == 2; }, 3000));

  // Bytes that arrive while the handler runs, after it read, are new too.
  m_Serial->SetOnRxData([&](TObject *) {
    // Empties the line first, including "abcde", which the earlier handler left unread.
    while (m_Serial->RxWaiting() > 0 && m_Serial->ReadChar(byte) == 1)
      ;
    // Only the third event sends more, after the reading is done. These bytes must raise the
    // fourth event, which sends nothing, so the chain ends.
    if (++events == 3)
      m_PtyA.Send("fghij");
  });
  m_PtyA.Send("klmno");
  EXPECT_TRUE(ProcessEventsUntil([&] { return events == 4; }, 3000));
}

TEST_F(SerialTest, ReadStringStopsAfterTheQueueSizePlusOne) {
  m_Serial->SetRxQueueSize(8);
  Open(3);
  m_PtyA.Send(QByteArray(20, 'x'));
  // All 20 bytes must be in before reading, or the counts below would vary. With a queue size of 8
  // the read stops at 9 and leaves 11.
  ASSERT_TRUE(ProcessEventsUntil([&] { return m_Serial->RxWaiting() == 20; }));
  QByteArray text;
  EXPECT_EQ(m_Serial->ReadString(text), 9);
  EXPECT_EQ(m_Serial->RxWaiting(), 11);
}

TEST_F(SerialTest, ReadCharOnAnEmptyLineAndClosedPortAnswersNothing) {
  uint8_t byte = 0x55;
  // The port is still closed here; after Open the line is merely empty. Both give 0 at once and
  // leave the 0x55 in byte untouched.
  EXPECT_EQ(m_Serial->ReadChar(byte), 0);
  Open(3);
  EXPECT_EQ(m_Serial->ReadChar(byte), 0);
  EXPECT_EQ(byte, 0x55);
  m_PtyA.Send("Z");
  EXPECT_EQ(m_Serial->ReadChar(byte), 1);
  EXPECT_EQ(byte, 'Z');
}

TEST_F(SerialTest, WriteToALineThatTakesNothingTimesOut) {
  // Fast enough for the shortest wait (500 ms); the terminal never reads, so
  // the pseudo-terminal's buffer fills up.
  m_Serial->SetBaudrate(115200);
  Open(3);
  // One mebibyte, 1048576 bytes, is far more than the terminal buffers. The call must come back
  // instead of hanging.
  m_Serial->WriteString(QByteArray(1 << 20, 'x'));
  EXPECT_TRUE(Logged("Timeout while writting data"));
}

TEST_F(SerialTest, MessageModeHandsOverWholeFramesWithTheirTrailer) {
  std::vector<QByteArray> messages;
  m_Serial->SetRxEventMode(rxMessage);
  // One byte after the end character belongs to the message, as a checksum would.
  m_Serial->SetMessageAppendCount(1);
  m_Serial->SetOnMessage([&](TObject *, const QByteArray &message) {
    EXPECT_TRUE(OnMainThread());
    messages.push_back(message);
  });
  Open(3);
  // Noise before the start character is dropped; a start inside a frame begins it anew.
  const char frames[] = "noise\x02"
                        "X\x02"
                        "AB\x03"
                        "C--\x02"
                        "D\x03\x03";
  // The size minus 1 leaves out the literal's closing null. "noise" and the begun frame with X are
  // dropped, the first message ends with its trailer C, and "--" between the frames is dropped. In
  // the second message the first 0x03 ends the frame and the next one is its trailer.
  m_PtyA.Send(QByteArray(frames, sizeof frames - 1));
  ASSERT_TRUE(ProcessEventsUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(messages[0], QByteArray("\x02"
                                    "AB\x03"
                                    "C"));
  EXPECT_EQ(messages[1], QByteArray("\x02"
                                    "D\x03\x03"));
}

TEST_F(SerialTest, ChangingThePortOfAnOpenComponentMovesToTheNewLine) {
  Open(3);
  // Setting the port on an open component closes the old line and opens the new one, so it stays
  // active throughout for the caller.
  m_Serial->SetPort(4);
  EXPECT_TRUE(m_Serial->GetActive());
  m_Serial->WriteString("B");
  EXPECT_EQ(m_PtyB.Receive(1), "B");
  // The old line is free again.
  const int again = ::open(m_PtyA.SlaveName.toLatin1().constData(), O_RDWR | O_NOCTTY);
  EXPECT_GE(again, 0);
  ::close(again);
  EXPECT_TRUE(Logged("Handle closed Port 3"));
}

TEST_F(SerialTest, ClosingFromTheHandlerWhileTheThreadWaitsEndsCleanly) {
  int events = 0;
  m_Serial->SetOnRxData([&](TObject *) {
    ++events;
    // Closes the port from inside its own event, so the close must cope with the handler still
    // being on the call stack.
    m_Serial->SetActive(false);
  });
  Open(3);
  m_PtyA.Send("first");
  ASSERT_TRUE(ProcessEventsUntil([&] { return events == 1; }));
  EXPECT_FALSE(m_Serial->GetActive());
  // Nothing reaches the handler after the close; reopening works.
  m_PtyA.Send("second");
  QCoreApplication::processEvents();
  EXPECT_EQ(events, 1);
  // The unread "second" may raise an event after reopening. The old handler would close the port
  // again, and it refers to a local variable that is gone by TearDown.
  m_Serial->SetOnRxData({});
  Open(3);
}

TEST_F(SerialTest, ClosingWhileTheThreadWaitsForTheLine) {
  int events = 0;
  m_Serial->SetOnRxData([&](TObject *) { ++events; });
  Open(3);
  // No data is coming, so the close itself has to end the thread's wait.
  m_Serial->SetActive(false);
  EXPECT_FALSE(m_Serial->GetActive());
  // Data queued before the close but handled after it is dropped.
  Open(3);
  m_PtyA.Send("x");
  // Closes straight after sending, when the thread may already have queued an event for the main
  // thread.
  m_Serial->SetActive(false);
  // There is no event to wait for, so several rounds give a stray one the chance to arrive.
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(events, 0);
}

} // namespace
