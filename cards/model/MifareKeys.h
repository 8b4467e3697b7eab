#pragma once

// Keys of Mifare Classic blocks: the key routines of the key sets, their
// registry and the program's per-sector key table.
//
// A key routine answers, for one card and one block, the 6-byte key A or B.
// Every key set decides by the block's role:
//   sectors 0 and 16 (the application directory): MAD key A / the set's MAD key B;
//   sector 15: MAD key A / the set's fixed sector-15 key B;
//   sector 1; sector 2 of value cards; sectors 31..39 of qxServiceCard2;
//   sectors 31..33 of parameter cards with key index 0; sectors 2..14 and
//   17..39 of parameter cards with key index 1 and of qxAdminCard4:
//     keys derived from the chip ID (MifareDerivedKey);
//   every other sector: the sector table's key / the transport key.
#include "cards/model/QXCardDefs.h"
#include "library/core/QXClasses.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

inline constexpr int MifareKeySize = 6;
using TMifareKey = std::array<uint8_t, MifareKeySize>;

inline constexpr TMifareKey MifareTransportKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr TMifareKey MifareMADKeyA{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};

// The key of a reader's Mifare authentication (VerifyKey, MifareAuthenticateDefault).
enum class TMifareKeyKind : uint8_t {
  Transport = 0, // the transport key (MifareTransportKey) as key A
  MADKeyA = 1,   // key A of the application directory (MifareMADKeyA)
  KeyA = 2,      // the given key as key A
  KeyB = 3,      // the given key as key B
};

// Key types as a key routine takes them.
inline constexpr uint8_t MifareKeyTypeA = 0;
inline constexpr uint8_t MifareKeyTypeB = 1;

// (chip ID text, block, key type, out: the routine's card user (ordinal),
//  card type (ordinal), key index, out: the key)
using TMifareKeyRoutine = void (*)(const QString &chipID, uint8_t block, uint8_t keyType, uint8_t &cardUser,
                                   uint8_t cardType, uint8_t keyIndex, TMifareKey &key);

// The registered key routines in registration order.
class TMifareUserKeyAlgorithms : public TQXObject {
  QX_DECLARE_CLASS(TMifareUserKeyAlgorithms, TQXObject)
public:
  int Count() const { return int(m_Items.size()); }
  // ERangeError outside 0 .. Count - 1.
  TMifareKeyRoutine Items(int index) const;
  // Appends the routine unless it is there.
  void Add(TMifareKeyRoutine routine);

private:
  std::vector<TMifareKeyRoutine> m_Items;
};

// The installed registry (the card manager's services hold it), or null.
TMifareUserKeyAlgorithms *UserKeyAlgorithms();
// Appends each routine to the installed registry unless it is already registered.
void RegisterUserKeyAlgorithms(std::initializer_list<TMifareKeyRoutine> routines);

// The role of a block's keys (see above).
enum class TMifareKeyRole { Directory, Sector15, Derived, SectorTable };
TMifareKeyRole MifareKeyRole(uint8_t block, TQXCardType cardType, uint8_t keyIndex);

// The program's key of the block's sector; ERangeError for a block above 255.
TMifareKey MifareSectorTableKey(int block);

// The first six bytes of the MD2 digest of the text followed by the chip ID
// in upper case (Latin-1 bytes): a per-card key of a key set.
TMifareKey MifareDerivedKey(const QByteArray &text, const QString &chipID);

// The key routine of a key set's card user; null for a user without a key set.
TMifareKeyRoutine MifareKeyRoutine(TQXCardUser user);
// Registers the key routines of the key sets in the order of the card users
// uGlobal, uNordiv_Maltoren, uSchulthess, uVZUG, uUser8.
void RegisterMifareKeyRoutines(TMifareUserKeyAlgorithms &Routines);
