/*
 * Pins the fixed rules of the USLB reader's wire format and code tables: the answer length by
 * header, the XOR checksum, chip codes, the firmware number, result texts and the logging switch.
 * The tests call free functions and compare them with values written out by hand, so no reader or
 * terminal is needed. Only the last test depends on order, as it registers the switch, finds it
 * unset and then processes a command line.
 */
#include "readers/uslb/USLBDefs.h"

#include "library/core/QXCmdLine.h"

#include <gtest/gtest.h>

namespace {

TEST(USLBDefs, AnswerLengthTable) {
  // L is the whole frame length, and 0 marks a header that is no known answer. A block read
  // depends on its count: {100, 15, 64} gives 64 + 5 = 69.
  struct Case {
    quint8 A0, A1, A2;
    int L;
  } cases[] = {
      {100, 190, 1, 5}, {7, 190, 99, 5},   {1, 90, 0, 5},   {10, 104, 42, 5}, {20, 10, 93, 7},
      {20, 20, 0, 7},   {20, 30, 93, 33},  {20, 30, 92, 0}, {20, 110, 0, 5},  {20, 120, 0, 5},
      {30, 12, 0, 5},   {30, 11, 0, 0},    {40, 10, 0, 5},  {40, 11, 0, 0},   {100, 11, 0, 37},
      {100, 20, 0, 37}, {100, 15, 64, 69}, {100, 16, 0, 5}, {100, 130, 0, 5}, {100, 121, 0, 0},
      {55, 10, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(USLBAnswerLength(c.A0, c.A1, c.A2), c.L) << int(c.A0) << "/" << int(c.A1) << "/" << int(c.A2);
}

TEST(USLBDefs, RequestFrameEndsWithXorOfAllBytes) {
  const QByteArray frame = USLBBuildFrame(100, 15, 64, QByteArray("\x01\x02\x00", 3));
  EXPECT_EQ(frame, QByteArray("\x64\x0F\x40\x01\x02\x00\x28", 7));
  // The checksum is part of the XOR, so a whole frame yields 0: the six bytes before it give 0x28,
  // and 0x28 ^ 0x28 = 0.
  EXPECT_EQ(USLBChecksum(frame), 0);
  EXPECT_THROW(USLBBuildFrame(1, 2, 3, QByteArray(100, 'x')), ERangeError);
}

TEST(USLBDefs, ChipCodesAndPresence) {
  using enum TSmartCardType;
  EXPECT_EQ(USLBChipType(1), SCT_MX_1K);
  EXPECT_EQ(USLBChipType(4), SCT_MX_4K);
  EXPECT_EQ(USLBChipType(42), SCT_SLE_4442);
  EXPECT_EQ(USLBChipType(102), SCT_I2C_2K);
  EXPECT_EQ(USLBChipType(116), SCT_I2C_16K);
  EXPECT_EQ(USLBChipType(156), SCT_I2CX_256K);
  EXPECT_EQ(USLBChipType(3), SCT_UNKNOWN);
  EXPECT_EQ(USLBCardCode(SCT_SLE_4442), 42);
  // Presence needs both a state from 100 to 104 and a known chip code; 3 is unknown, so state 100
  // does not help it.
  EXPECT_TRUE(USLBCardPresent(100, 42));
  EXPECT_TRUE(USLBCardPresent(104, 1));
  EXPECT_FALSE(USLBCardPresent(105, 42));
  EXPECT_FALSE(USLBCardPresent(99, 42));
  EXPECT_FALSE(USLBCardPresent(100, 3));
}

TEST(USLBDefs, FirmwareYearAroundTheCentury) {
  // The two bytes form a number, high byte first: 0x02E7 = 743, read as 0743. Leading digits up to
  // 80 fall in the 2000s, 81 in the 1900s.
  EXPECT_EQ(USLBFirmware(0x02, 0xE7), 200743); // 0743
  EXPECT_EQ(USLBFirmware(0x1F, 0x40), 208000); // 8000
  EXPECT_EQ(USLBFirmware(0x1F, 0xA8), 198104); // 8104
}

TEST(USLBDefs, ResultTextsAndDialogKinds) {
  EXPECT_EQ(USLBResultText(0), QString());
  EXPECT_EQ(USLBResultText(1), QStringLiteral("Keine Karte in der Station!"));
  EXPECT_EQ(USLBResultDlgType(1), mtInformation);
  EXPECT_EQ(USLBResultText(98),
            QStringLiteral("Fehler beim Lesen / Schreiben des internen Speichers (EEP)!"));
  EXPECT_EQ(USLBResultDlgType(99), mtWarning);
  EXPECT_EQ(USLBResultText(241), QStringLiteral("Fehler beim Öffnen der Schnittstelle!"));
  EXPECT_EQ(USLBResultDlgType(244), mtError);
  EXPECT_EQ(USLBResultText(249), QStringLiteral("Aktion für Kommunikations-Interface ist nicht definiert."));
  EXPECT_EQ(USLBResultText(17), QStringLiteral("Unbekannter Fehler ist aufgetreten! [17]"));
  EXPECT_EQ(USLBResultDlgType(17), mtWarning);
}

TEST(USLBDefs, LogSwitchRegisteredWithoutHandler) {
  RegisterUSLBDefs();
  auto *parameter = CmdLineSwitches()->Find(QStringLiteral("logct"));
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(parameter->GetName(), QStringLiteral("LogCT"));
  EXPECT_EQ(parameter->GetCaption(), QStringLiteral("Logging USLB"));
  EXPECT_EQ(parameter->GetDescription(),
            QStringLiteral("Aktiviert das Logging für UniReader- und USLB-Kartenleser"));
  EXPECT_FALSE(USLBLogSwitchGiven());
  CmdLineSwitches()->ProcessSwitches({QStringLiteral("vorlan"), QStringLiteral("/LogCT")});
  EXPECT_TRUE(USLBLogSwitchGiven());
}

} // namespace
