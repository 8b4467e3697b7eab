/*
 * Drives the USLB protocol against an emulated terminal in the same process and checks result
 * codes, the exact request frames and the callbacks. The fixture joins the two: requests go from
 * Protocol to Terminal, which records them in Requests and answers, while data sent unasked comes
 * back through OnDataReceived into HandleCardEvent. A test queues entries in Terminal.Faults
 * before a call to spoil a matching answer, and one entry spoils one answer. Waiting is measured
 * on the fake clock. The closing test feeds the terminal emulation alone, byte by byte.
 */
#include "readers/uslb/USLBProtocol.h"

#include "USLBTerminalSimulator.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDialogService.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using qxtest::TUSLBFault;

class USLBProtocolTest : public ::testing::Test {
protected:
  USLBProtocolTest() {
    Protocol.SetChannel(TUSLBProtocol::InterfaceSerial, &Terminal);
    // Bytes a test pushes straight into Terminal.Rx do not pass through here; such a test calls
    // HandleCardEvent itself or lets the next command find them.
    Terminal.OnDataReceived = [this] { Protocol.HandleCardEvent(); };
  }

  // An open line with a card inserted (no event frames configured).
  void OpenWithCard(quint8 code = 102) {
    // Opening the line directly skips SetActive, so no reset or configuration request shows up in
    // Terminal.Requests. The card type must be told to Protocol as well, because it decides
    // between word and byte addresses.
    Terminal.Open = true;
    Terminal.InsertCard(code);
    Protocol.SetCardType(USLBChipType(code));
  }

  // An open connection with card events, an I2C 2K card in the terminal.
  void ActivateWithCard() {
    // The card is put in after activation and by plain assignment, so neither the activation nor
    // an event frame reports it and the event lists of the tests start empty.
    Protocol.SetActive(true);
    Terminal.State = 100;
    Terminal.CardCode = 102;
    Protocol.SetCardType(TSmartCardType::SCT_I2C_2K);
  }

  // Payload lengths of the requests with this command and sub-command.
  std::vector<int> FrameCounts(quint8 cmd, quint8 sub) const {
    // The third byte counts data bytes only: a block write of 2 bytes has 2 here although three
    // address bytes precede the data. For commands without a block it is a plain parameter, as in
    // the reader info test, which expects {1, 0}.
    std::vector<int> counts;
    for (const QByteArray &frame : Terminal.Requests)
      if (quint8(frame[0]) == cmd && quint8(frame[1]) == sub)
        counts.push_back(quint8(frame[2]));
    return counts;
  }

  // The terminal's card events.
  const QByteArray RemovedFrame = USLBAnswerFrame(10, 10, 0);
  // Chip code 42 differs from the 102 set by ActivateWithCard, so a test can tell that the card
  // status was taken from this frame.
  const QByteArray InsertedFrame = USLBAnswerFrame(10, 100, 42);

  qxtest::FakeClock Clock;
  qxtest::TUSLBTerminalSimulator Terminal;
  // Declared after Terminal because it holds a pointer to it: members are destroyed in reverse
  // order, so Protocol goes while its channel still exists.
  TUSLBProtocol Protocol;
};

TEST_F(USLBProtocolTest, StatusInfoConfigAndPin) {
  OpenWithCard(42);
  TUSLBCardStatus status;
  ASSERT_EQ(Protocol.GetStatus(status), 0);
  EXPECT_EQ(status.State, 100);
  EXPECT_EQ(status.CardCode, 42);
  EXPECT_TRUE(status.CardPresent());

  TUSLBReaderInfo info;
  ASSERT_EQ(Protocol.GetReaderInfo(info), 0);
  EXPECT_EQ(info.TypeByte, 189);
  EXPECT_EQ(info.Firmware, 200743);
  // The answer is also kept in the protocol, so the last reader info can be had without another
  // request.
  EXPECT_EQ(Protocol.ReaderInfo().Firmware, 200743);

  ASSERT_EQ(Protocol.SetConfig(0, USLB_CONFIG_EVENT_ON_CARD), 0);
  EXPECT_EQ(Terminal.Config, 2);
  EXPECT_EQ(Protocol.LastRequest(), USLBBuildFrame(20, 120, 0, QByteArray("\x00\x02", 2)));

  quint8 counter = 0;
  ASSERT_EQ(Protocol.ReadErrorCounter(counter), 0);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(Protocol.PresentPIN(3, 0x11, 0x22, 0x33), 0);
  // Only the last byte differs from the PIN accepted just before, so the refusal with code 4 shows
  // that all the way to the third byte counts.
  EXPECT_EQ(Protocol.PresentPIN(3, 0x11, 0x22, 0x34), 4);
  EXPECT_EQ(Protocol.ChangePIN(3, 1, 2, 3), 0);
  EXPECT_EQ(Terminal.Pin, QByteArray("\x01\x02\x03", 3));
}

// Frames written out by hand, so that a misreading shared by the frame
// builder and the terminal emulation does not go unseen.
TEST_F(USLBProtocolTest, RequestFramesAsWrittenOut) {
  OpenWithCard(102);
  std::array<bool, 32> flags{};
  flags[0] = flags[31] = true;
  std::array<bool, 32> readFlags{};
  TUSLBCardStatus status;
  TUSLBReaderInfo info;
  QByteArray buf;
  quint8 counter = 0;
  // Each frame is command, sub-command, parameter, payload and checksum. The read of 5 bytes at
  // word 8 is 64 0F 05, then 00 08 00 for the address, then 66, the XOR of the six bytes before
  // it.
  struct Case {
    const char *Name;
    std::function<void()> Run;
    const char *Frame;
  } cases[] = {
      {"reset", [&] { Protocol.Reset(false); }, "015A005B"},
      {"status", [&] { Protocol.GetStatus(status); }, "0A00000A"},
      {"reader info", [&] { Protocol.GetReaderInfo(info); }, "140A011F"},
      {"configuration", [&] { Protocol.SetConfig(0, USLB_CONFIG_EVENT_ON_CARD); }, "14780000026E"},
      {"read 5 bytes at word 8", [&] { Protocol.ReadBlock(8, 5, buf); }, "640F0500080066"},
      {"write 2 bytes at word 2", [&] { Protocol.WriteBlock(2, QByteArray("\xAB\xCD", 2)); },
       "647302000200ABCD71"},
      {"read protection", [&] { Protocol.ReadProtection(readFlags); }, "64140070"},
      {"write protection", [&] { Protocol.WriteProtection(flags); },
       "64780001000000000000000000000000000000000000000000000000000000000000011C"},
      {"error counter", [&] { Protocol.ReadErrorCounter(counter); }, "64230047"},
      {"PIN given", [&] { Protocol.PresentPIN(3, 0x11, 0x22, 0x33); }, "641E001122337A"},
      {"PIN of kind 0", [&] { Protocol.PresentPIN(0, 0x11, 0x22, 0x33); }, "641E0300000079"},
      {"PIN of kind 2", [&] { Protocol.PresentPIN(2, 0x11, 0x22, 0x33); }, "641E010000007B"},
      {"change PIN", [&] { Protocol.ChangePIN(3, 1, 2, 3); }, "648200010203E6"},
  };
  for (const Case &c : cases) {
    // The result of the call is ignored on purpose: the request is what counts here, whatever the
    // terminal makes of it.
    c.Run();
    EXPECT_EQ(Protocol.LastRequest().toHex().toUpper(), QByteArray(c.Frame)) << c.Name;
  }
  // Only the protocol's idea of the card changes, the terminal still holds chip 102. Word 8 now
  // goes out as byte address 16, hence 0010 in place of 0008.
  Protocol.SetCardType(TSmartCardType::SCT_SLE_4442);
  Protocol.ReadBlock(8, 4, buf);
  EXPECT_EQ(Protocol.LastRequest().toHex().toUpper(), QByteArray("640F040010007F")) << "bytes on an SLE 4442";
}

TEST_F(USLBProtocolTest, AnswerFramesAsWrittenOut) {
  OpenWithCard(102);
  // The -1 matches any sub-command, so the next answer to cmd is replaced by these bytes exactly,
  // checksum included.
  const auto answer = [&](int cmd, const char *hex) {
    Terminal.Faults.push_back({TUSLBFault::Replace, cmd, -1, 0, 0, QByteArray::fromHex(hex)});
  };
  TUSLBReaderInfo info;
  answer(20, "140A5D07E700A3");
  ASSERT_EQ(Protocol.GetReaderInfo(info), 0);
  EXPECT_EQ(info.TypeByte, 93);
  // 07 E7 is 2023, and with leading digits 20 the century put in front is 20, giving 202023.
  EXPECT_EQ(info.Firmware, 202023);

  TUSLBCardStatus status;
  answer(10, "0A652A0742");
  ASSERT_EQ(Protocol.GetStatus(status), 0);
  EXPECT_EQ(status.State, 101);
  EXPECT_EQ(status.CardCode, 42);
  EXPECT_EQ(status.Extra, 7);

  QByteArray buf;
  answer(100, "640F02AABB0078");
  ASSERT_EQ(Protocol.ReadBlock(0, 2, buf), 0);
  // The buffer starts with the count byte of the answer, so the card data begins at index 1. The
  // 00 before the checksum is not handed over.
  EXPECT_EQ(buf, QByteArray("\x02\xAA\xBB", 3));
  // BE is 190, the sub-command of an error answer. The byte after it, 01, becomes the result code
  // of the read.
  answer(100, "64BE0100DB");
  EXPECT_EQ(Protocol.ReadBlock(0, 2, buf), 1);
}

TEST_F(USLBProtocolTest, PinKindSelectsParamAndPayload) {
  OpenWithCard(42);
  // The parameter runs against the kind, as 3 minus kind. Only kind 3 carries the given PIN bytes;
  // the others send three zeros, so the bytes passed in must not leak into the frame.
  struct Case {
    quint8 Kind, Param;
    QByteArray Payload;
  } cases[] = {{0, 3, QByteArray(3, '\0')},
               {1, 2, QByteArray(3, '\0')},
               {2, 1, QByteArray(3, '\0')},
               {3, 0, QByteArray("\x11\x22\x33", 3)}};
  for (const Case &c : cases) {
    EXPECT_EQ(Protocol.PresentPIN(c.Kind, 0x11, 0x22, 0x33), 0);
    EXPECT_EQ(Protocol.LastRequest(), USLBBuildFrame(100, 30, c.Param, c.Payload)) << int(c.Kind);
  }
  EXPECT_THROW(Protocol.PresentPIN(4, 0, 0, 0), ERangeError);
}

TEST_F(USLBProtocolTest, ReaderInfoRepeatedWithParamZeroOnUnknownCommand) {
  OpenWithCard();
  Terminal.KnowsInfoParam1 = false;
  TUSLBReaderInfo info;
  EXPECT_EQ(Protocol.GetReaderInfo(info), 0);
  // These are the parameters of two requests: 1 is refused as unknown, and the command is sent
  // again with 0 before the caller sees a result.
  EXPECT_EQ(FrameCounts(20, 10), (std::vector<int>{1, 0}));
  EXPECT_EQ(info.TypeByte, 189);
}

TEST_F(USLBProtocolTest, BlocksAndProtectionRoundTrip) {
  OpenWithCard(102);
  const QByteArray data("\xA1\xB2\xC3\xD4\xE5", 5);
  ASSERT_EQ(Protocol.WriteBlock(8, data), 0);
  // An I2C card is addressed in words of two bytes, so word 8 is offset 16 in the terminal's
  // memory.
  EXPECT_EQ(Terminal.Memory.mid(16, 5), data); // word address 8
  QByteArray buf;
  ASSERT_EQ(Protocol.ReadBlock(8, 5, buf), 0);
  EXPECT_EQ(buf, QByteArray(1, '\x05') + data);

  std::array<bool, 32> flags{};
  flags[0] = flags[31] = true;
  ASSERT_EQ(Protocol.WriteProtection(flags), 0);
  std::array<bool, 32> back{};
  ASSERT_EQ(Protocol.ReadProtection(back), 0);
  EXPECT_EQ(back, flags);
  // A block holds at most 64 bytes. A larger request is a caller's mistake and raises instead of
  // returning a result code; ReadData splits longer ranges.
  EXPECT_THROW(Protocol.ReadBlock(0, 65, buf), ERangeError);
}

TEST_F(USLBProtocolTest, Sle4442IsAddressedByBytes) {
  OpenWithCard(42);
  // The emulation has to be told separately to take addresses as bytes; otherwise it would read
  // the 16 sent here as a word address.
  Terminal.ByteAddressing = true;
  QByteArray buf;
  // The caller passes word address 8 for this chip too, and the protocol doubles it to byte
  // address 16.
  ASSERT_EQ(Protocol.ReadBlock(8, 4, buf), 0);
  EXPECT_EQ(Protocol.LastRequest().mid(3, 3), QByteArray("\x00\x10\x00", 3));
  EXPECT_EQ(buf.mid(1), Terminal.Memory.mid(16, 4));
}

TEST_F(USLBProtocolTest, FailedAnswers) {
  // Fault lists the kind, command, sub-command, value and number of bytes kept. An empty Log means
  // that the failure is reported by its code alone and nothing is written to the log.
  struct Case {
    const char *Name;
    TUSLBFault Fault;
    quint8 Code;
    QString Log;
    QString Context;
  } cases[] = {
      {"error answer", {TUSLBFault::ErrorCode, -1, -1, 1}, 1, {}, {}},
      {"silent",
       {TUSLBFault::Silent},
       244,
       "Keine Antwort erhalten, Timeout erreicht!",
       "TCustomUSLB.ReceiveAnswer.GetHeader"},
      {"short header",
       {TUSLBFault::Truncate, -1, -1, 0, 2},
       244,
       "Nur 2 von 3 Zeichen erhalten, Timeout erreicht!",
       "TCustomUSLB.ReceiveAnswer.GetHeader"},
      {"short data",
       {TUSLBFault::Truncate, -1, -1, 0, 5},
       244,
       "Nur 2 von 37 Zeichen erhalten, Timeout erreicht!",
       "TCustomUSLB.ReceiveAnswer.GetData"},
      {"checksum",
       {TUSLBFault::BadChecksum},
       245,
       "Checksumme ist nicht korrekt!",
       "TCustomUSLB.ReceiveAnswer"},
      {"other command", {TUSLBFault::WrongCmd}, 250, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    Terminal.Log.clear();
    OpenWithCard();
    Terminal.Faults.push_back(c.Fault);
    std::array<bool, 32> flags{};
    // The protection answer is 37 bytes long, which leaves room to cut it. With 5 bytes kept, the
    // header's 3 arrive and 2 follow, so the log counts 2 bytes after the header against the whole
    // frame of 37.
    EXPECT_EQ(Protocol.ReadProtection(flags), c.Code);
    EXPECT_EQ(Protocol.ResultCode(), c.Code);
    // Code 244 alone counts as a time-out; a bad checksum, an error answer or a foreign command
    // does not.
    EXPECT_EQ(Protocol.TimedOut(), c.Code == 244);
    if (c.Log.isEmpty()) {
      EXPECT_TRUE(Terminal.Log.empty());
    } else {
      ASSERT_EQ(Terminal.Log.size(), 1u);
      EXPECT_EQ(Terminal.Log[0].Code, c.Code);
      EXPECT_EQ(Terminal.Log[0].Message, c.Log);
      EXPECT_EQ(Terminal.Log[0].Context, c.Context);
    }
    // The next command drains what is left and succeeds.
    TUSLBCardStatus status;
    EXPECT_EQ(Protocol.GetStatus(status), 0);
  }
}

TEST_F(USLBProtocolTest, CheckResultShowsTheTextOnce) {
  auto dialogs = std::make_shared<qxtest::TFakeDialogService>();
  auto previous = SetDialogService(dialogs);
  Terminal.Open = true; // no card
  QByteArray buf;
  EXPECT_EQ(Protocol.ReadBlock(0, 4, buf), 1);
  // Without the flag the failure is only returned. The result stays in place, so the second call
  // can still show its text.
  EXPECT_FALSE(Protocol.CheckResult(false));
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_FALSE(Protocol.CheckResult(true));
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Text, QStringLiteral("Keine Karte in der Station!"));
  EXPECT_EQ(dialogs->Boxes[0].Type, mtInformation);
  TUSLBCardStatus status;
  EXPECT_EQ(Protocol.GetStatus(status), 0);
  EXPECT_TRUE(Protocol.CheckResult(true));
  // A successful command replaces the earlier result, so asking for a display adds no second box.
  EXPECT_EQ(dialogs->Boxes.size(), 1u);
  SetDialogService(previous);
}

TEST_F(USLBProtocolTest, AnswersBeyondWhatWasAskedAreRejected) {
  OpenWithCard();
  QByteArray buf;
  // The answer's count must equal the 4 bytes asked for, even when the frame itself is well
  // formed.
  Terminal.Faults.push_back({TUSLBFault::WrongCount, 100, 15, 3});
  EXPECT_EQ(Protocol.ReadBlock(0, 4, buf), 250);
  // A count past the receive buffer is refused before its bytes are taken as data.
  Terminal.Faults.push_back({TUSLBFault::WrongCount, 100, 15, 200});
  EXPECT_EQ(Protocol.ReadBlock(0, 4, buf), 250);
  EXPECT_TRUE(buf.isEmpty());

  // Well-formed answers of another sub-command carry no data to take.
  const QByteArray shortAnswer = USLBAnswerFrame(100, 110, 4);
  Terminal.Faults.push_back({TUSLBFault::Replace, 100, 15, 0, 0, shortAnswer});
  EXPECT_EQ(Protocol.ReadBlock(0, 4, buf), 250);
  QByteArray data;
  // Two such answers are queued so that a repeated request for the frame would meet the same
  // refusal instead of a good answer.
  Terminal.Faults.push_back({TUSLBFault::Replace, 100, 15, 0, 0, shortAnswer});
  Terminal.Faults.push_back({TUSLBFault::Replace, 100, 15, 0, 0, shortAnswer});
  EXPECT_EQ(Protocol.ReadData(0, 4, data), 250);
  Terminal.Faults.push_back({TUSLBFault::Replace, 100, 20, 0, 0, USLBAnswerFrame(100, 30, 0)});
  std::array<bool, 32> flags{};
  EXPECT_EQ(Protocol.ReadProtection(flags), 250);
  // The third byte 93 would pass as a type byte, but sub-command 110 is not the 10 that was asked
  // and its short frame has no firmware bytes.
  Terminal.Faults.push_back({TUSLBFault::Replace, 20, 10, 0, 0, USLBAnswerFrame(20, 110, 93)});
  TUSLBReaderInfo info;
  EXPECT_EQ(Protocol.GetReaderInfo(info), 250);
  // A header the length table does not know is no answer.
  Terminal.Faults.push_back(
      {TUSLBFault::Replace, 20, 10, 0, 0, QByteArray("\x14\x1E\x5C\x00\x00\x00\x00", 7)});
  // The header is 20, 30, 92, which has length 0 in the table, unlike 20, 30, 93. The XOR of these
  // bytes is not 0 either, so getting 250 and not 245 shows that the header is judged before the
  // checksum.
  EXPECT_EQ(Protocol.GetReaderInfo(info), 250);
}

TEST_F(USLBProtocolTest, LockRefusesWhenClosedOrBusy) {
  TUSLBCardStatus status;
  // 242 stands for a closed line and 243 for one already locked. In both cases the command ends
  // before anything is sent, so the request list stays empty.
  EXPECT_EQ(Protocol.GetStatus(status), 242);
  EXPECT_TRUE(Terminal.Requests.empty());
  Terminal.Open = true;
  // The lock is taken by hand to stand in for a running command; a second command does not wait
  // for it but fails at once.
  ASSERT_TRUE(Protocol.Lock());
  EXPECT_EQ(Protocol.GetStatus(status), 243);
  EXPECT_TRUE(Terminal.Requests.empty());
  EXPECT_TRUE(Protocol.Unlock());
  EXPECT_EQ(Protocol.GetStatus(status), 0);
}

TEST_F(USLBProtocolTest, UnknownInterfaceSelectorRaises) {
  // Selector 2 names no interface. This raises with code 249 instead of setting a result, and the
  // catch block is needed to look at the code and the text.
  Protocol.SetInterfaceSelector(2);
  try {
    Protocol.IsOpen();
    FAIL() << "no exception";
  } catch (const EUSLBError &e) {
    EXPECT_EQ(e.Code(), 249);
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("Aktion für Kommunikations-Interface ist nicht definiert."));
  }
}

TEST_F(USLBProtocolTest, LongReadInFramesWithProgress) {
  OpenWithCard();
  std::vector<std::pair<int, int>> progress;
  Protocol.OnProgress = [&](int total, int done) {
    progress.emplace_back(total, done);
    return true;
  };
  QByteArray data;
  ASSERT_EQ(Protocol.ReadData(20, 130, data), 0);
  EXPECT_EQ(data, Terminal.Memory.mid(20, 130));
  // 130 bytes make two full frames and a rest of 2. Progress is told after each frame as total
  // frames and frames done.
  EXPECT_EQ(FrameCounts(100, 15), (std::vector<int>{64, 64, 2}));
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {3, 3}}));
}

TEST_F(USLBProtocolTest, LongReadRetriesAFrameOnceAfterTimeoutOrBadChecksumSeen) {
  OpenWithCard();
  QByteArray data;
  Terminal.Faults.push_back({TUSLBFault::Silent, 100, 15});
  ASSERT_EQ(Protocol.ReadData(0, 100, data), 0);
  EXPECT_EQ(data, Terminal.Memory.left(100));
  // The first 64 bytes are asked for twice, then the remaining 36. The repeated frame must not
  // leave its data twice, which the comparison of the data above checks.
  EXPECT_EQ(FrameCounts(100, 15), (std::vector<int>{64, 64, 36}));

  // Code 90 resets the terminal first (not for an SLE 4442), then retries.
  Terminal.Requests.clear();
  Terminal.Faults.push_back({TUSLBFault::ErrorCode, 100, 15, 90});
  ASSERT_EQ(Protocol.ReadData(0, 10, data), 0);
  EXPECT_EQ(FrameCounts(1, 90).size(), 1u);
  EXPECT_EQ(FrameCounts(100, 15), (std::vector<int>{10, 10}));

  // An SLE 4442 is retried without the reset.
  Terminal.Requests.clear();
  Protocol.SetCardType(TSmartCardType::SCT_SLE_4442);
  Terminal.Faults.push_back({TUSLBFault::ErrorCode, 100, 15, 90});
  ASSERT_EQ(Protocol.ReadData(0, 10, data), 0);
  EXPECT_TRUE(FrameCounts(1, 90).empty());
  EXPECT_EQ(FrameCounts(100, 15), (std::vector<int>{10, 10}));

  // A second failure of the same frame ends the read.
  Terminal.Faults.push_back({TUSLBFault::Silent, 100, 15});
  Terminal.Faults.push_back({TUSLBFault::Silent, 100, 15});
  // The retry is allowed once for a frame, so the second silence becomes the result of the whole
  // read.
  EXPECT_EQ(Protocol.ReadData(0, 10, data), 244);
}

TEST_F(USLBProtocolTest, LongWriteFirstFrameCarriesAddressModulo64Bytes) {
  OpenWithCard();
  const QByteArray data = QByteArray(150, '\x5C');
  std::vector<std::pair<int, int>> progress;
  Protocol.OnProgress = [&](int total, int done) {
    progress.emplace_back(total, done);
    return true;
  };
  ASSERT_EQ(Protocol.WriteData(10, data), 0);
  EXPECT_EQ(Terminal.Memory.mid(10, 150), data);
  EXPECT_NE(Terminal.Memory.at(9), '\x5C');
  EXPECT_NE(Terminal.Memory.at(160), '\x5C');
  // The first frame has 10 mod 64 = 10 bytes, so the frames start at bytes 10, 20, 84 and 148 and
  // the last one ends before 160. At an address that is a multiple of 64 the first frame is a full
  // one.
  EXPECT_EQ(FrameCounts(100, 115), (std::vector<int>{10, 64, 64, 12}));
  // The total is reckoned from the length alone, 150 bytes in frames of 64 giving 3. The short
  // first frame makes a fourth one, and its progress is held at 3 of 3 instead of running past the
  // total.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {3, 3}, {3, 3}}));
}

TEST_F(USLBProtocolTest, LongWriteStartsOverAfterBadChecksumSeenAndIsBounded) {
  OpenWithCard();
  const QByteArray data = QByteArray(100, '\x33');
  Terminal.Faults.push_back({TUSLBFault::ErrorCode, 100, 115, 90});
  ASSERT_EQ(Protocol.WriteData(10, data), 0);
  // 10 refused, then a fresh start with frames of 64.
  EXPECT_EQ(FrameCounts(100, 115), (std::vector<int>{10, 64, 36}));
  EXPECT_EQ(Terminal.Memory.mid(10, 100), data);

  Terminal.Requests.clear();
  for (int i = 0; i < 10; ++i)
    Terminal.Faults.push_back({TUSLBFault::ErrorCode, 100, 115, 90});
  // More refusals are queued than restarts are allowed, so each start fails at its first frame.
  // The number of write requests is then the first try plus MaxWriteRestarts, and the refusal's
  // own code 90 comes back.
  EXPECT_EQ(Protocol.WriteData(0, data), 90);
  EXPECT_EQ(FrameCounts(100, 115).size(), size_t(Protocol.MaxWriteRestarts + 1));
}

TEST_F(USLBProtocolTest, LongWriteRetriesOnceAfterTimeout) {
  OpenWithCard();
  Terminal.Faults.push_back({TUSLBFault::Silent, 100, 115});
  ASSERT_EQ(Protocol.WriteData(0, QByteArray(70, '\x44')), 0);
  EXPECT_EQ(FrameCounts(100, 115), (std::vector<int>{64, 64, 6}));
  EXPECT_EQ(Terminal.Memory.left(70), QByteArray(70, '\x44'));
}

TEST_F(USLBProtocolTest, ProgressAbortEndsTransfersWith248) {
  OpenWithCard();
  // Returning false asks for the abort. It comes after the second frame, so the read keeps the 2 *
  // 64 = 128 bytes it already has, and the write has sent two frames.
  Protocol.OnProgress = [](int, int done) { return done < 2; };
  QByteArray data;
  EXPECT_EQ(Protocol.ReadData(0, 200, data), 248);
  EXPECT_TRUE(Protocol.UserAbort());
  EXPECT_EQ(data.size(), 128);
  EXPECT_EQ(Protocol.WriteData(0, QByteArray(200, '\x01')), 248);
  EXPECT_EQ(FrameCounts(100, 115).size(), 2u);
  EXPECT_EQ(USLBResultText(248), QStringLiteral("Abbruch durch Benutzer!"));
}

TEST_F(USLBProtocolTest, ResetUnknownCommandCountsAsSuccessAndWaitPollsStatus) {
  Terminal.Open = true;
  Terminal.KnowsReset = false;
  // A terminal without the reset command refuses it as unknown. That must not stop an activation,
  // so the stored result is cleared to 0 along with the returned one.
  EXPECT_EQ(Protocol.Reset(false), 0);
  EXPECT_EQ(Protocol.ResultCode(), 0);

  // The terminal comes back after two silent status polls.
  Terminal.Requests.clear();
  Terminal.Faults.push_back({TUSLBFault::Silent, 10});
  Terminal.Faults.push_back({TUSLBFault::Silent, 10});
  EXPECT_EQ(Protocol.Reset(true), 0);
  // The first two polls time out and the third is answered, which ends the wait.
  EXPECT_EQ(FrameCounts(10, 0).size(), 3u);

  // A terminal that never answers is given up after the limit.
  Terminal.Requests.clear();
  // Enough silent answers are queued to outlast the wait, so only the time limit can end it.
  for (int i = 0; i < 100; ++i)
    Terminal.Faults.push_back({TUSLBFault::Silent, 10});
  const uint64_t start = Clock.Now;
  EXPECT_EQ(Protocol.Reset(true), 244);
  EXPECT_GE(Clock.Now - start, 6000u);
  // The bound on the polls shows that the wait lets time pass between them and does not flood the
  // line.
  EXPECT_LT(FrameCounts(10, 0).size(), 30u);
}

TEST_F(USLBProtocolTest, ActivationResetsConfiguresAndDeactivationTurnsEventsOff) {
  int started = 0, ended = 0;
  Protocol.OnComStarted = [&] { ++started; };
  Protocol.OnComEnded = [&] { ++ended; };
  Protocol.SetActive(true);
  ASSERT_TRUE(Protocol.Active());
  EXPECT_EQ(Protocol.ResultCode(), 0);
  EXPECT_EQ(FrameCounts(1, 90).size(), 1u);
  // Reset comes before the configuration, and card events are switched on only by this last
  // request; OnComStarted fires once for the whole sequence.
  EXPECT_EQ(Terminal.Config, USLB_CONFIG_EVENT_ON_CARD);
  EXPECT_EQ(started, 1);

  Protocol.SetActive(false);
  EXPECT_FALSE(Protocol.Active());
  // The events are turned off while the line is still open, since the terminal would otherwise go
  // on sending frames nobody reads.
  EXPECT_EQ(Terminal.Config, 0);
  EXPECT_EQ(ended, 1);
}

TEST_F(USLBProtocolTest, ConfigurationTriedThreeTimesButOnceOnUnknownCommand) {
  Terminal.Faults.push_back({TUSLBFault::Silent, 20, 120});
  Terminal.Faults.push_back({TUSLBFault::Silent, 20, 120});
  Terminal.Faults.push_back({TUSLBFault::Silent, 20, 120});
  Protocol.SetActive(true);
  EXPECT_EQ(FrameCounts(20, 120).size(), 3u);
  // A failed configuration does not undo the activation: the reader stays usable, though the
  // terminal never confirmed its card events.
  EXPECT_TRUE(Protocol.Active());

  Protocol.SetActive(false);
  Terminal.Requests.clear();
  Terminal.KnowsConfig = false;
  Protocol.SetActive(true);
  // An answer of unknown command will not change by asking again, so the retries are kept for
  // silence.
  EXPECT_EQ(FrameCounts(20, 120).size(), 1u);
}

TEST_F(USLBProtocolTest, ActivationFailures) {
  Terminal.CanOpen = false;
  Protocol.SetActive(true);
  EXPECT_FALSE(Protocol.Active());
  EXPECT_EQ(Protocol.ResultCode(), 241);

  // An exception on the way closes the line again and is not passed on.
  Terminal.CanOpen = true;
  Protocol.OnComStarted = [] { throw EQXException(QStringLiteral("boom")); };
  // SetActive catches the exception of the callback, so a caller learns of the failure from the
  // state of the connection and not from a throw.
  EXPECT_NO_THROW(Protocol.SetActive(true));
  EXPECT_FALSE(Terminal.Open);
}

TEST_F(USLBProtocolTest, WhileSearchingNoResetWaitConfigurationOrEvents) {
  int started = 0;
  Protocol.OnComStarted = [&] { ++started; };
  Protocol.SetSearching(true);
  Terminal.Faults.push_back({TUSLBFault::Silent, 10}); // a wait would poll the status
  const uint64_t start = Clock.Now;
  Protocol.SetActive(true);
  EXPECT_TRUE(Protocol.Active());
  // While searching, the activation spends a fixed 600 ms on the clock. The queued silence is
  // there to be noticed: a status poll would run into it and add its time-out.
  EXPECT_EQ(Clock.Now - start, 600u);
  EXPECT_TRUE(FrameCounts(20, 120).empty());
  EXPECT_TRUE(FrameCounts(10, 0).empty());
  EXPECT_EQ(started, 0);
}

TEST_F(USLBProtocolTest, CardEventFrames) {
  int inserted = 0, removed = 0;
  std::vector<int> states;
  Protocol.OnCardInserted = [&] { ++inserted; };
  Protocol.OnCardRemoved = [&] { ++removed; };
  Protocol.OnCard = [&](int state) { states.push_back(state); };
  Protocol.SetActive(true);

  // OnCard gets the state, the chip code and the extra byte packed into one number: 7 * 65536 + 42
  // * 256 + 101 = 469605.
  Terminal.SendCardEvent(101, 42, 7);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(Protocol.CardStatus().CardCode, 42);
  Terminal.SendCardEvent(10, 0, 0);
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(Protocol.CardStatus().CardPresent());
  // A status of an unknown chip is no insertion.
  Terminal.SendCardEvent(100, 3, 0);
  EXPECT_EQ(inserted, 1);
  // OnCard hears of the unknown chip as well, 3 * 256 + 100 = 868, although OnCardInserted does
  // not.
  EXPECT_EQ(states, (std::vector<int>{7 * 65536 + 42 * 256 + 101, 10, 3 * 256 + 100}));

  // Another frame is no event; nothing arriving times out quietly.
  for (char c : USLBAnswerFrame(20, 120, 0))
    Terminal.Rx.push_back(quint8(c));
  // The first call takes the configuration answer off the line without reporting it. The second
  // finds nothing and ends with 244, which stays a result code and reaches no callback.
  Protocol.HandleCardEvent();
  Protocol.HandleCardEvent();
  EXPECT_EQ(Protocol.ResultCode(), 244);
  EXPECT_EQ(states.size(), 3u);
  EXPECT_EQ(inserted + removed, 2);
}

// A card pulled and put back quickly: both frames arrive before the event is handled.
TEST_F(USLBProtocolTest, EveryWaitingEventFrameIsHandled) {
  std::vector<std::string> events;
  Protocol.OnCardInserted = [&] { events.push_back("inserted"); };
  Protocol.OnCardRemoved = [&] { events.push_back("removed"); };
  Protocol.SetActive(true);
  for (char c : USLBAnswerFrame(10, 10, 0) + USLBAnswerFrame(10, 100, 42))
    Terminal.Rx.push_back(quint8(c));
  // One call has to empty the line, because no further received-data event would come for the
  // second frame.
  Protocol.HandleCardEvent();
  EXPECT_EQ(events, (std::vector<std::string>{"removed", "inserted"}));
  EXPECT_TRUE(Protocol.CardStatus().CardPresent());
  EXPECT_TRUE(Terminal.Rx.empty());
}

// A card pulled while a command runs: the terminal's frame arrives before the
// answer, or waits in the line for the next command. Each is kept and
// reported, in order, once the command has ended.
TEST_F(USLBProtocolTest, EventFramesArrivingDuringACommandAreReportedWhenItEnds) {
  std::vector<std::string> events;
  Protocol.OnCardInserted = [&] { events.push_back("inserted"); };
  Protocol.OnCardRemoved = [&] {
    // Unlock succeeds only while a command still holds the lock, so the text records whether the
    // callback came too early. A handler must be able to send commands of its own, which a held
    // lock would refuse with 243; if it was held, it is taken again to leave the command as it
    // was.
    events.push_back(Protocol.Unlock() ? "removed while locked" : "removed");
    if (events.back() != "removed")
      Protocol.Lock();
  };
  ActivateWithCard();

  // Before the answer of a command.
  Terminal.Faults.push_back({TUSLBFault::Precede, 20, 120, 0, 0, RemovedFrame});
  // The event frame is set aside and the wait for the real answer goes on, so the command still
  // succeeds.
  EXPECT_EQ(Protocol.SetConfig(0, USLB_CONFIG_EVENT_ON_CARD), 0);
  EXPECT_EQ(events, std::vector<std::string>{"removed"});
  EXPECT_FALSE(Protocol.CardStatus().CardPresent());

  // Two frames before an answer, in the order they came.
  events.clear();
  Terminal.Faults.push_back({TUSLBFault::Precede, 20, 10, 0, 0, InsertedFrame + RemovedFrame});
  TUSLBReaderInfo info;
  EXPECT_EQ(Protocol.GetReaderInfo(info), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"inserted", "removed"}));

  // Waiting in the line when a command starts, before its received-data event ran.
  events.clear();
  for (char c : InsertedFrame)
    Terminal.Rx.push_back(quint8(c));
  // A command clears old bytes off the line before it sends. Event frames found there are kept and
  // not thrown away with the rest.
  EXPECT_EQ(Protocol.GetReaderInfo(info), 0);
  EXPECT_EQ(events, std::vector<std::string>{"inserted"});
  EXPECT_EQ(Protocol.CardStatus().CardCode, 42);

  // In the middle of a long read: reported after the frame it came with.
  events.clear();
  int frames = 0;
  Protocol.OnProgress = [&](int, int) {
    // The fault is queued once the first frame is done, so the removal frame arrives in front of
    // the second frame's answer.
    if (++frames == 1)
      Terminal.Faults.push_back({TUSLBFault::Precede, 100, 15, 0, 0, RemovedFrame});
    return true;
  };
  QByteArray data;
  // The removal does not end the read here, because the emulated card goes on answering; only the
  // frame in the line says it left.
  EXPECT_EQ(Protocol.ReadData(0, 130, data), 0);
  EXPECT_EQ(data, Terminal.Memory.left(130));
  EXPECT_EQ(events, std::vector<std::string>{"removed"});
}

// An answer that comes after its command gave up waiting is discarded whole,
// by its frame's length. Card data in it never counts as an event, not even
// a byte 10 followed by what checks as an event frame ("card removed").
TEST_F(USLBProtocolTest, ALateAnswerIsDiscardedWholeAndNeverReadAsEvents) {
  std::vector<std::string> events;
  Protocol.OnCardInserted = [&] { events.push_back("inserted"); };
  Protocol.OnCardRemoved = [&] { events.push_back("removed"); };
  ActivateWithCard();
  // Offset 20 lies in the first 64 bytes, so the late answer to the first frame carries these
  // bytes as card data.
  Terminal.Memory.replace(20, RemovedFrame.size(), RemovedFrame);
  const QByteArray lateRead = USLBAnswerFrame(100, 15, quint8(RemovedFrame.size()), RemovedFrame);
  const auto line = [&](const QByteArray &bytes) {
    for (char c : bytes)
      Terminal.Rx.push_back(quint8(c));
  };
  TUSLBReaderInfo info;

  // The first frame of a long read times out and is read again; its late
  // answer waits in the line for the next frame's request.
  Terminal.Faults.push_back({TUSLBFault::Late, 100, 15, 0, Protocol.ComTimeoutRead + 20});
  QByteArray data;
  EXPECT_EQ(Protocol.ReadData(0, 130, data), 0);
  EXPECT_EQ(data, Terminal.Memory.left(130));
  // This command clears whatever the long read left on the line, so a removal wrongly found there
  // would be reported by now.
  EXPECT_EQ(Protocol.GetReaderInfo(info), 0);
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_TRUE(Terminal.Rx.empty());

  // A card event behind the late answer is still reported, once.
  line(lateRead + InsertedFrame);
  EXPECT_EQ(Protocol.GetReaderInfo(info), 0);
  EXPECT_EQ(events, std::vector<std::string>{"inserted"});

  // A late answer where the command's answer was expected fails the command
  // and goes whole, its data with it.
  events.clear();
  Terminal.Faults.push_back({TUSLBFault::Precede, 20, 10, 0, 0, lateRead});
  // The read's answer stands where the info answer should, giving 250. The true info answer is
  // then left on the line, and the next command has to discard it before its own request.
  EXPECT_EQ(Protocol.GetReaderInfo(info), 250);
  EXPECT_EQ(Protocol.GetReaderInfo(info), 0);
  EXPECT_TRUE(events.empty()) << events.front();

  // Bytes of no known frame leave no frame to go by: they go unread.
  line(QByteArray("\x07", 1) + RemovedFrame);
  // The header 07 0A 0A has no length in the table, so the start of the next frame cannot be
  // found. Searching on for a byte 10 would take the removal frame here for a real event.
  EXPECT_EQ(Protocol.GetReaderInfo(info), 0);
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_TRUE(Terminal.Rx.empty());
}

TEST_F(USLBProtocolTest, CardAlreadyPresentReportedWhenEventsAreOff) {
  int inserted = 0;
  Protocol.OnCardInserted = [&] { ++inserted; };
  Protocol.EnableEventOnCard = false;
  Terminal.State = 100;
  Terminal.CardCode = 102;
  Protocol.SetActive(true);
  EXPECT_EQ(Terminal.Config, 0);
  // With events off no frame would ever announce the card, so the activation itself reports the
  // one found in the terminal.
  EXPECT_EQ(inserted, 1);
}

} // namespace

namespace {

// The terminal on a byte stream: frames split or run together still get one
// answer each, a damaged frame gets the terminal's checksum error.
TEST(USLBTerminal, AnswersFramesOfAByteStream) {
  TUSLBTerminal terminal;
  terminal.State = 100;
  terminal.CardCode = 102;
  // The payload is word address 4 and two data bytes, so the data lands at offset 8 of the memory.
  const QByteArray write = USLBBuildFrame(100, 115, 2, QByteArray("\x00\x04\x00\xAB\xCD", 5));
  const QByteArray status = USLBBuildFrame(10, 0, 0, {});
  QByteArray answers;
  for (char c : write + status)
    answers += terminal.Feed(QByteArray(1, c));
  // Fed one byte at a time, the terminal must stay quiet until a frame is complete, then answer
  // and start afresh; otherwise the collected answers would not match.
  EXPECT_EQ(answers, USLBAnswerFrame(100, 115, 0) + USLBAnswerFrame(10, 100, 102));
  EXPECT_EQ(terminal.Memory.mid(8, 2), QByteArray("\xAB\xCD", 2));

  QByteArray damaged = status;
  // Index 3 is the checksum of the four-byte status request, so command and length still read well
  // and only the check fails.
  damaged[3] = char(damaged[3] ^ 1);
  EXPECT_EQ(terminal.Feed(damaged), USLBAnswerFrame(10, USLB_ERROR_ANSWER, USLB_BAD_CHECKSUM_SENT));
}

} // namespace
