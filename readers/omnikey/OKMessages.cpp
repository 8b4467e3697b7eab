/*
 * Translates result codes into operator messages. OKCheckResult reduces a code to success or
 * failure and, on request, fetches text and dialog kind through OKMessage, which searches one
 * table and falls back to a general text carrying the code.
 */
#include "readers/omnikey/OKMessages.h"

#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

#include <iterator>

namespace {

QX_RESOURCESTRING(SCardReversed, "OKReaders", "Karte verkehrt eingesteckt oder verschmutzte Kontakte!");
QX_RESOURCESTRING(SPinVerify, "OKReaders", "Fehler bei PIN-Verify!");
QX_RESOURCESTRING(SReadWrite, "OKReaders", "Fehler beim Lesen / Schreiben der Karte!");
QX_RESOURCESTRING(SNoPinVerify, "OKReaders", "Kein PIN-Verify durchgeführt!");
QX_RESOURCESTRING(SMasterPinVerify, "OKReaders", "Fehler bei PIN-Verify von MasterCard!");
QX_RESOURCESTRING(SK256Address, "OKReaders", "Falsche Adressierung bei K256-Karte!");
QX_RESOURCESTRING(SInvalidTime, "OKReaders", "Ungültige Zeit übertragen!");
QX_RESOURCESTRING(SDisplay, "OKReaders", "Display wurde nicht gesetzt!");
QX_RESOURCESTRING(SBacklight, "OKReaders", "Backlight wurde nicht gesetzt!");
QX_RESOURCESTRING(SChecksum, "OKReaders", "Falsche Checksumme in der Befehlssequenz!");
QX_RESOURCESTRING(SEeprom, "OKReaders", "Fehler beim Lesen / Schreiben des internen Speichers (EEP)!");
QX_RESOURCESTRING(SUnknownCommand, "OKReaders", "Unbekannter Befehl übertragen!");
QX_RESOURCESTRING(SUserAbort, "OKReaders", "Abbruch durch Benutzer!");
QX_RESOURCESTRING(SWrongCard, "OKReaders", "Falsche Karte in der Station!");
QX_RESOURCESTRING(SNoCard, "OKReaders", "Keine Karte in der Station!");
QX_RESOURCESTRING(SGeneralError, "OKReaders", "Allgemeiner Fehler!");
QX_RESOURCESTRING(SOtherError, "OKReaders", "Fehler %s bei Kommunikation mit Omnikey Cardman!");

// Holds a pointer to the resource string and not its text, so the text is loaded only when a
// message is needed.
struct TMessageEntry {
  uint32_t Code;
  const TResourceString *Text;
  TMsgDlgType Type;
};

// Searched from the top and the first hit wins, so each code should appear once; the order is
// otherwise free. Small result bytes and 32-bit statuses share the table because their values do
// not overlap.
constexpr TMessageEntry Messages[] = {
    {3, &SCardReversed, mtInformation},
    {4, &SPinVerify, mtError},
    {5, &SReadWrite, mtError},
    {6, &SNoPinVerify, mtError},
    {7, &SMasterPinVerify, mtError},
    {8, &SK256Address, mtError},
    {40, &SInvalidTime, mtWarning},
    {50, &SDisplay, mtWarning},
    {55, &SBacklight, mtWarning},
    {90, &SChecksum, mtError},
    {98, &SEeprom, mtError},
    {99, &SUnknownCommand, mtWarning},
    {248, &SUserAbort, mtInformation},
    {0x80100065, &SWrongCard, mtInformation},
    {0x80100069, &SNoCard, mtInformation},
    {0x8130000A, &SGeneralError, mtInformation},
};

} // namespace

TOKMessage OKMessage(uint32_t Code) {
  for (const TMessageEntry &entry : Messages)
    if (entry.Code == Code)
      return {entry.Text->Load(), entry.Type};
  // A code outside the table is formatted first, as eight hexadecimal digits, and then inserted as
  // a string: 0x10 shows as 00000010.
  return {Format(SOtherError.Load(), {Format("%.8x", {Code})}), mtWarning};
}

bool OKCheckResult(uint32_t Code, bool ShowError) {
  if (Code == 0)
    return true;
  // Without a dialog service the message is dropped silently; the result is false in either case,
  // so callers must not rely on the operator having seen it.
  if (ShowError)
    if (const auto service = DialogService()) {
      const TOKMessage message = OKMessage(Code);
      service->MessageBox(message.Text, QString(), message.Type, {mbOK}, mbOK);
    }
  return false;
}
