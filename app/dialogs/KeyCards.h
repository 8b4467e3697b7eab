#pragma once

// Administration and key cards as the logon dialogs and the security settings
// read them through the reader facade: the card-type word of the header block
// and the key-card number, the Users row a key card is registered in, and the
// controller's auto-logoff timer as the logon dialogs arm it.
#include "app/controller/DataModule.h"
#include "readers/facade/CardReader.h"

#include <optional>

// The card-type words of the cards that restrict access.
inline constexpr quint16 AdministrationCardType = 1300;
inline constexpr quint16 KeyCardType = 5119;

// The card-type word of the header block (block 0) of a card on `chip`: word 6
// on SLE chips, behind their own header, word 0 on other chips. Every place
// that reads the card type takes it so.
quint16 CardTypeWord(TSmartCardType chip, const TWordBlock &words);

// The card-type word from the header block of the card in the reader. False
// after "Fehler beim Lesen der Karte." when the block cannot be read.
bool ReadCardTypeWord(quint16 &type);

// The key-card number a * 1000 + b of the words a and b at word address 4.
// False after "Fehler beim Lesen der Karte." when they cannot be read.
bool ReadKeyCardNumber(int &number);

// "Falsche oder unbekannte Karte gefunden [what]." (information).
void ShowWrongCard(const QString &what);

// A registered key card: its row of the table Users.
struct TKeyCardRow {
  int PK = 0;
  // The user of the user security the card logs in; empty when none is linked.
  QString UserName;
};

// The Users row of the card number, the table opened with the error dialog;
// nothing when it cannot be opened or after "Karte ist nicht registriert!"
// when no row has the number.
std::optional<TKeyCardRow> FindKeyCard(TDMDB &database, int cardNumber);

// What the card in the reader logs on: an administration card, or the Users
// row of a registered key card. Nothing after the message to the operator for
// a card that cannot be read, an unregistered key card or any other card.
struct TLogonCard {
  bool Administration = false;
  TKeyCardRow KeyCard;
};
std::optional<TLogonCard> ReadLogonCard(TDMDB &database);

// The controller's auto-logoff timer: the configured time, running only with
// auto-logoff on and a start mode that asks for an administration or key card.
void ArmAutoLogoff(TDM &dm);
