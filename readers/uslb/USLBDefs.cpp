#include "readers/uslb/USLBDefs.h"

#include "library/core/QXCmdLine.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

using enum TSmartCardType;

namespace {

QX_RESOURCESTRING(SLogCTCaption, "USLBDefs", "Logging USLB");
QX_RESOURCESTRING(SLogCTDescription, "USLBDefs", "Aktiviert das Logging für UniReader- und USLB-Kartenleser");
QX_RESOURCESTRING(SUnknownError, "USLBDefs", "Unbekannter Fehler ist aufgetreten! [%d]");

struct TResultEntry {
  quint8 Code;
  TResourceString Text;
  TMsgDlgType Type;
};

const TResultEntry ResultTable[] = {
    {1, {"USLBDefs", "Keine Karte in der Station!"}, mtInformation},
    {2, {"USLBDefs", "Falsche Karte in der Station!"}, mtInformation},
    {3, {"USLBDefs", "Karte verkehrt eingesteckt oder verschmutzte Kontakte!"}, mtInformation},
    {4, {"USLBDefs", "Fehler bei PIN-Verify!"}, mtError},
    {5, {"USLBDefs", "Fehler beim Lesen / Schreiben der Karte!"}, mtError},
    {6, {"USLBDefs", "Kein PIN-Verify durchgeführt!"}, mtError},
    {7, {"USLBDefs", "Fehler bei PIN-Verify von MasterCard!"}, mtError},
    {8, {"USLBDefs", "Falsche Adressierung bei K256-Karte!"}, mtError},
    {40, {"USLBDefs", "Ungültige Zeit übertragen!"}, mtWarning},
    {50, {"USLBDefs", "Display wurde nicht gesetzt!"}, mtWarning},
    {55, {"USLBDefs", "Backlight wurde nicht gesetzt!"}, mtWarning},
    {90, {"USLBDefs", "Falsche Checksumme in der Befehlssequenz!"}, mtError},
    {98, {"USLBDefs", "Fehler beim Lesen / Schreiben des internen Speichers (EEP)!"}, mtError},
    {99, {"USLBDefs", "Unbekannter Befehl übertragen!"}, mtWarning},
    {241, {"USLBDefs", "Fehler beim Öffnen der Schnittstelle!"}, mtError},
    {242, {"USLBDefs", "Schnittstelle nicht geöffnet!"}, mtError},
    {243, {"USLBDefs", "Schnittstelle bereits von anderer Applikation geöffnet!"}, mtInformation},
    {244, {"USLBDefs", "Timeout beim Warten auf Antwort!"}, mtError},
    {245, {"USLBDefs", "Falsche Checksumme empfangen!"}, mtError},
    {248, {"USLBDefs", "Abbruch durch Benutzer!"}, mtInformation},
    {249, {"USLBDefs", "Aktion für Kommunikations-Interface ist nicht definiert."}, mtError},
    {250, {"USLBDefs", "Ungültige Antwort!"}, mtError},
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

QByteArray USLBBuildFrame(quint8 Cmd, quint8 Sub, quint8 Param, const QByteArray &payload) {
  if (payload.size() > USLB_MAX_PAYLOAD)
    throw ERangeError(QStringLiteral("USLB request payload too long"));
  QByteArray frame;
  frame.reserve(payload.size() + 4);
  frame.append(char(Cmd)).append(char(Sub)).append(char(Param)).append(payload);
  frame.append(char(USLBChecksum(frame)));
  return frame;
}

int USLBAnswerLength(quint8 A0, quint8 A1, quint8 A2) {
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
    if (OneOf(A1, {10, 11, 20}))
      return 37;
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

bool USLBCardPresent(quint8 State, quint8 CardCode) {
  return State >= 100 && State <= 104 && USLBChipType(CardCode) != SCT_UNKNOWN;
}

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
  return switches && switches->HasSwitch(QStringLiteral("LogCT"));
}
