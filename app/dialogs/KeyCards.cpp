/*
 * Turns the card in the reader into a logon. ReadLogonCard reads the type word first and then
 * either stops, for an administration card, or goes on to the card number and its row in Users.
 * The step that fails tells the operator itself, so callers get an empty result and need no
 * message of their own.
 */
#include "app/dialogs/KeyCards.h"

#include "app/database/DataBaseTables.h"
#include "app/database/GlobalSettings.h"
#include "cards/model/SmartCardDefs.h"
#include "library/core/QXDialogService.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"

namespace {

constexpr const char *Unit = "KeyCards";

QX_RESOURCESTRING(SReadError, Unit, "Fehler beim Lesen der Karte.");
QX_RESOURCESTRING(SNotRegistered, Unit, "Karte ist nicht registriert!");
QX_RESOURCESTRING(SWrongCard, Unit, "Falsche oder unbekannte Karte gefunden [%s].");

constexpr quint16 KeyCardNumberAddress = 4;

bool ReadFailed() {
  ShowOperatorMessage(SReadError.Load(), mtInformation);
  return false;
}

} // namespace

quint16 CardTypeWord(TSmartCardType chip, const TWordBlock &words) {
  return HasSLEHeaderChip(chip) ? words[6] : words[0];
}

bool ReadCardTypeWord(quint16 &type) {
  TCardReader *reader = CardReader();
  TWordBlock words{};
  // The facade's codes (3: not read, 249: no reader) are not the reader's
  // own, so the reader's message table has no text for them.
  if (!reader || reader->ReadWordBlock(0, words) != 0)
    return ReadFailed();
  type = CardTypeWord(reader->GetSmartCardType(), words);
  return true;
}

bool ReadKeyCardNumber(int &number) {
  TCardReader *reader = CardReader();
  TCountedWords words;
  // Count goes in as the number of words wanted and is checked again after the read, so that a
  // short answer counts as a failure too.
  words.Count = 2;
  if (!reader || reader->ReadWords(KeyCardNumberAddress, words) != 0 || words.Count < 2)
    return ReadFailed();
  // The words 12 and 345 give the card number 12345. Two full words give at most 65600535, which
  // fits an int.
  number = int(words.Words[0]) * 1000 + int(words.Words[1]);
  return true;
}

void ShowWrongCard(const QString &what) {
  ShowOperatorMessage(Format(SWrongCard.Load(), {what}), mtInformation);
}

std::optional<TKeyCardRow> FindKeyCard(TDMDB &database, int cardNumber) {
  TQXADOTable &users = database.Table(TableUsers);
  // The table object is shared through the database, so it is closed below only if it was closed
  // on entry.
  const bool wasOpen = users.Active();
  if (!database.OpenTable(users, true))
    return std::nullopt;
  // The fields are copied out before the table closes, and the message waits until after that.
  std::optional<TKeyCardRow> row;
  if (users.Locate(QStringLiteral("CardNo"), cardNumber))
    row = TKeyCardRow{users.FieldValue(QStringLiteral("PK")).toInt(),
                      users.FieldValue(QStringLiteral("UserName")).toString()};
  if (!wasOpen)
    users.Close();
  if (!row)
    ShowOperatorMessage(SNotRegistered.Load(), mtInformation);
  return row;
}

std::optional<TLogonCard> ReadLogonCard(TDMDB &database) {
  quint16 type = 0;
  if (!ReadCardTypeWord(type))
    return std::nullopt;
  // No number is read: the type alone is enough, and the key-card row keeps its defaults.
  if (type == AdministrationCardType)
    return TLogonCard{true, {}};
  if (type != KeyCardType) {
    ShowWrongCard(QString::number(type));
    return std::nullopt;
  }
  int number = 0;
  if (!ReadKeyCardNumber(number))
    return std::nullopt;
  if (std::optional<TKeyCardRow> row = FindKeyCard(database, number))
    return TLogonCard{false, *row};
  return std::nullopt;
}

void ArmAutoLogoff(TDM &dm) {
  const TGlobalSettings &settings = GlobalSettings();
  const TSecurityMode mode = settings.SecurityMode();
  TQXTimer &timer = dm.TAutoLogoff();
  // A negative time becomes 0; cast directly, -1 would become 4294967295.
  timer.SetInterval(quint32(std::max(settings.AutoLogoffTime(), 0)));
  timer.SetEnabled(settings.AutoLogoff() &&
                   (mode == TSecurityMode::smMasterCard || mode == TSecurityMode::smKeyCard));
}
