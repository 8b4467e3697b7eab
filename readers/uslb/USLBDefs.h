#pragma once

// Shared definitions of the USLB/UniReader terminal protocol: frame layout,
// answer lengths, chip codes, result codes and their texts.
#include "cards/model/SmartCardDefs.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXExceptions.h"

#include <QByteArray>
#include <QString>

// Result codes set by the host side (the terminal's own codes are 1 to 99).
inline constexpr quint8 USLB_OK = 0;
inline constexpr quint8 USLB_BAD_CHECKSUM_SENT = 90; // the terminal saw a bad checksum
inline constexpr quint8 USLB_EEP_ERROR = 98;
inline constexpr quint8 USLB_UNKNOWN_COMMAND = 99;
inline constexpr quint8 USLB_OPEN_FAILED = 241;
inline constexpr quint8 USLB_NOT_OPEN = 242;
inline constexpr quint8 USLB_BUSY = 243;
inline constexpr quint8 USLB_TIMEOUT = 244;
inline constexpr quint8 USLB_BAD_CHECKSUM = 245;
inline constexpr quint8 USLB_USER_ABORT = 248;
inline constexpr quint8 USLB_BAD_INTERFACE = 249;
inline constexpr quint8 USLB_INVALID_ANSWER = 250;

inline constexpr quint8 USLB_ERROR_ANSWER = 190; // A1 of an error answer
inline constexpr int USLB_MAX_PAYLOAD = 99;
inline constexpr int USLB_MAX_DATA = 100;
inline constexpr int USLB_MAX_BLOCK = 64;

// Configuration word bit: a card-event frame on every insertion and removal.
inline constexpr quint16 USLB_CONFIG_EVENT_ON_CARD = 0x0002;

class EUSLBError : public EQXException {
public:
  EUSLBError(quint8 code, const QString &message) : EQXException(message), m_Code(code) {}
  quint8 Code() const { return m_Code; }

private:
  quint8 m_Code;
};

// XOR of all bytes.
quint8 USLBChecksum(const QByteArray &bytes);
// A request frame: Cmd, Sub, Param, payload, checksum.
QByteArray USLBBuildFrame(quint8 Cmd, quint8 Sub, quint8 Param, const QByteArray &payload);
// Total answer length for the three header bytes; 0 when only the header is read.
int USLBAnswerLength(quint8 A0, quint8 A1, quint8 A2);

TSmartCardType USLBChipType(quint8 CardCode);
// The card code of a chip type the terminal handles, else 0.
quint8 USLBCardCode(TSmartCardType type);
// True for a status that shows a card in the terminal.
bool USLBCardPresent(quint8 State, quint8 CardCode);

// Firmware yyyy * 100 + ww from the 16-bit number yyww.
int USLBFirmware(quint8 high, quint8 low);

// The German text of a result code and the kind of dialog it is shown in.
QString USLBResultText(quint8 code);
TMsgDlgType USLBResultDlgType(quint8 code);

// The unit's initialisation: registers the switch "LogCT".
void RegisterUSLBDefs();
// True when "LogCT" was given on the command line.
bool USLBLogSwitchGiven();
