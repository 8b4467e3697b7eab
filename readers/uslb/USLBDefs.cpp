/*
 * Holds the fixed rules of the terminal protocol as tables and stateless functions. A request is
 * framed and closed with an XOR checksum; the three header bytes of an answer then decide how many
 * bytes still have to be read. Card codes and result codes are looked up in small tables, with a
 * defined fallback for a value that has no row. The command line switch for logging is registered
 * and queried here too.
 */
#include "readers/uslb/USLBDefs.h"

#include "library/core/QXCmdLine.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

using enum TSmartCardType;

namespace {

constexpr const char *Unit = "USLBDefs";

QX_RESOURCESTRING(SLogCTCaption, Unit, "Logging USLB");
QX_RESOURCESTRING(SLogCTDescription, Unit, "Aktiviert das Logging für UniReader- und USLB-Kartenleser");
QX_RESOURCESTRING(SUnknownError, Unit, "Unbekannter Fehler ist aufgetreten! [%d]");

QX_RESOURCESTRING(SNoCard, Unit, "Keine Karte in der Station!");
QX_RESOURCESTRING(SWrongCard, Unit, "Falsche Karte in der Station!");
QX_RESOURCESTRING(SCardReversed, Unit, "Karte verkehrt eingesteckt oder verschmutzte Kontakte!");
QX_RESOURCESTRING(SPinVerifyFailed, Unit, "Fehler bei PIN-Verify!");
QX_RESOURCESTRING(SReadWriteFailed, Unit, "Fehler beim Lesen / Schreiben der Karte!");
QX_RESOURCESTRING(SNoPinVerify, Unit, "Kein PIN-Verify durchgeführt!");
QX_RESOURCESTRING(SMasterPinFailed, Unit, "Fehler bei PIN-Verify von MasterCard!");
QX_RESOURCESTRING(SWrongK256Address, Unit, "Falsche Adressierung bei K256-Karte!");
QX_RESOURCESTRING(SInvalidTime, Unit, "Ungültige Zeit übertragen!");
QX_RESOURCESTRING(SDisplayNotSet, Unit, "Display wurde nicht gesetzt!");
QX_RESOURCESTRING(SBacklightNotSet, Unit, "Backlight wurde nicht gesetzt!");
QX_RESOURCESTRING(SCommandChecksum, Unit, "Falsche Checksumme in der Befehlssequenz!");
QX_RESOURCESTRING(SMemoryFailed, Unit, "Fehler beim Lesen / Schreiben des internen Speichers (EEP)!");
QX_RESOURCESTRING(SUnknownCommand, Unit, "Unbekannter Befehl übertragen!");
QX_RESOURCESTRING(SPortNotOpened, Unit, "Fehler beim Öffnen der Schnittstelle!");
QX_RESOURCESTRING(SPortClosed, Unit, "Schnittstelle nicht geöffnet!");
QX_RESOURCESTRING(SPortBusy, Unit, "Schnittstelle bereits von anderer Applikation geöffnet!");
QX_RESOURCESTRING(STimeout, Unit, "Timeout beim Warten auf Antwort!");
QX_RESOURCESTRING(SAnswerChecksum, Unit, "Falsche Checksumme empfangen!");
QX_RESOURCESTRING(SCancelled, Unit, "Abbruch durch Benutzer!");
QX_RESOURCESTRING(SNoInterfaceAction, Unit, "Aktion für Kommunikations-Interface ist nicht definiert.");
QX_RESOURCESTRING(SInvalidAnswer, Unit, "Ungültige Antwort!");

struct TResultEntry {
  quint8 Code;
  TResourceString Text;
  TMsgDlgType Type;
};

// A code without a row still gets a message: USLBResultText puts the number into SUnknownError and
// USLBResultDlgType answers mtWarning, so 246 is shown as a warning ending in [246].
const TResultEntry ResultTable[] = {
    {1, SNoCard, mtInformation},     {2, SWrongCard, mtInformation},    {3, SCardReversed, mtInformation},
    {4, SPinVerifyFailed, mtError},  {5, SReadWriteFailed, mtError},    {6, SNoPinVerify, mtError},
    {7, SMasterPinFailed, mtError},  {8, SWrongK256Address, mtError},   {40, SInvalidTime, mtWarning},
    {50, SDisplayNotSet, mtWarning}, {55, SBacklightNotSet, mtWarning}, {90, SCommandChecksum, mtError},
    {98, SMemoryFailed, mtError},    {99, SUnknownCommand, mtWarning},  {241, SPortNotOpened, mtError},
    {242, SPortClosed, mtError},     {243, SPortBusy, mtInformation},   {244, STimeout, mtError},
    {245, SAnswerChecksum, mtError}, {248, SCancelled, mtInformation},  {249, SNoInterfaceAction, mtError},
    {250, SInvalidAnswer, mtError},
};

const TResultEntry *FindResult(quint8 code) {
  for (const TResultEntry &entry : ResultTable)
    if (entry.Code == code)
      return &entry;
  return nullptr;
}

struct TChipCode {
  quint8 Code;
  TSmartCardType Type;
};

// Searched in both directions, by code and by type. The first match wins, so a code or a type must
// not appear twice.
const TChipCode ChipCodes[] = {
    {1, SCT_MX_1K},    {4, SCT_MX_4K},     {42, SCT_SLE_4442},
    {102, SCT_I2C_2K}, {116, SCT_I2C_16K}, {156, SCT_I2CX_256K},
};

bool OneOf(quint8 value, std::initializer_list<quint8> values) {
  for (quint8 v : values)
    if (v == value)
      return true;
  return false;
}

} // namespace

quint8 USLBChecksum(const QByteArray &bytes) {
  quint8 chk = 0;
  for (char c : bytes)
    chk ^= quint8(c);
  return chk;
}

// The checksum is taken over header and payload before it is appended itself. Command 1, sub 90,
// parameter 0 without payload gives 1 xor 90 = 91, so the frame is 1, 90, 0, 91.
QByteArray USLBBuildFrame(quint8 Cmd, quint8 Sub, quint8 Param, const QByteArray &payload) {
  if (payload.size() > USLB_MAX_PAYLOAD)
    throw ERangeError(QStringLiteral("USLB request payload too long"));
  QByteArray frame;
  frame.reserve(payload.size() + 4);
  frame.append(char(Cmd)).append(char(Sub)).append(char(Param)).append(payload);
  frame.append(char(USLBChecksum(frame)));
  return frame;
}

// The total counts three header bytes, the data, T and the checksum, so 5 means an answer without
// data.
int USLBAnswerLength(quint8 A0, quint8 A1, quint8 A2) {
  // Tested before the command, because an error answer has the short form whichever command it
  // belongs to.
  if (A1 == USLB_ERROR_ANSWER)
    return 5;
  switch (A0) {
  case 1:
  case 10:
    return 5;
  case 20:
    if (OneOf(A1, {10, 20}))
      return 7;
    if (A1 == 30 && A2 == 93)
      return 33;
    if (OneOf(A1, {110, 120}))
      return 5;
    return 0;
  case 30:
    return OneOf(A1, {10, 12, 15, 20, 30}) ? 5 : 0;
  case 40:
    return A1 == 10 ? 5 : 0;
  case 100:
    // These carry 32 data bytes: 3 + 32 + 2 = 37.
    if (OneOf(A1, {10, 11, 20}))
      return 37;
    // A2 is the number of data bytes here, so a block of 64 makes an answer of 69 bytes.
    if (OneOf(A1, {15, 16}))
      return A2 + 5;
    if (OneOf(A1, {30, 35, 110, 111, 115, 116, 120, 130}))
      return 5;
    return 0;
  default:
    return 0;
  }
}

TSmartCardType USLBChipType(quint8 CardCode) {
  for (const TChipCode &chip : ChipCodes)
    if (chip.Code == CardCode)
      return chip.Type;
  return SCT_UNKNOWN;
}

quint8 USLBCardCode(TSmartCardType type) {
  for (const TChipCode &chip : ChipCodes)
    if (chip.Type == type)
      return chip.Code;
  return 0;
}

// Both halves are needed: state 100 with card code 42 is a card, but state 100 with a code missing
// from ChipCodes is not.
bool USLBCardPresent(quint8 State, quint8 CardCode) {
  return State >= 100 && State <= 104 && USLBChipType(CardCode) != SCT_UNKNOWN;
}

// The bytes 9 and 201 give 9 * 256 + 201 = 2505, thus year 25 and week 5, and the result is
// 202505. The century turns after 80: 8001 becomes 208001, while 8101 becomes 198101.
int USLBFirmware(quint8 high, quint8 low) {
  const int number = high * 256 + low;
  const int yy = number / 100;
  const int ww = number % 100;
  const int year = yy <= 80 ? 2000 + yy : 1900 + yy;
  return year * 100 + ww;
}

QString USLBResultText(quint8 code) {
  if (code == USLB_OK)
    return QString();
  if (const TResultEntry *entry = FindResult(code))
    return entry->Text.Load();
  return Format(SUnknownError.Load(), {int(code)});
}

TMsgDlgType USLBResultDlgType(quint8 code) {
  const TResultEntry *entry = FindResult(code);
  return entry ? entry->Type : mtWarning;
}

void RegisterUSLBDefs() {
  RegisterCmdLineSwitch(QStringLiteral("LogCT"), {}, SLogCTDescription, SLogCTCaption);
}

bool USLBLogSwitchGiven() {
  TCmdLineSwitches *switches = CmdLineSwitches();
  // Without a switch list the answer is false.
  return switches && switches->HasSwitch(QStringLiteral("LogCT"));
}
