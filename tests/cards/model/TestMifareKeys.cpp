/*
 * Checks how a Mifare key is chosen and computed. A registry holds one routine for each supported
 * key set; a routine takes chip ID, block, key type, card type and key index, and returns its user
 * number and the key. The block, card type and index first decide a role, and the role decides
 * whether the key is published, taken from the sector table or derived from the chip ID. The tests
 * follow that path from registration through roles to the keys themselves.
 */
#include "cards/model/MifareKeys.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXService.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using T = TQXCardType;
using R = TMifareKeyRole;

struct KeyAnswer {
  // Starts with a value that is no user number in these tests, so a routine that leaves it
  // untouched is noticed.
  uint8_t CardUser = 0xEE;
  TMifareKey Key{};
};

// Gathers the routine's two output arguments into one result; the defaults stand for a card of
// unknown type and its first key.
KeyAnswer Ask(TMifareKeyRoutine routine, uint8_t block, uint8_t keyType, T cardType = T::qxUnknown,
              uint8_t keyIndex = 0, const QString &chipID = QStringLiteral("04A1B2C3")) {
  KeyAnswer answer;
  routine(chipID, block, keyType, answer.CardUser, uint8_t(cardType), keyIndex, answer.Key);
  return answer;
}

TEST(MifareKeys, RoutinesRegisterInTheKeySetOrderOnce) {
  const auto routines = QXCreate<TMifareUserKeyAlgorithms>();
  RegisterMifareKeyRoutines(*routines);
  // The second call must add nothing, so registration can be repeated without shifting the order.
  RegisterMifareKeyRoutines(*routines);
  const TQXCardUser order[] = {TQXCardUser::uGlobal, TQXCardUser::uNordiv_Maltoren, TQXCardUser::uSchulthess,
                               TQXCardUser::uVZUG, TQXCardUser::uUser8};
  ASSERT_EQ(routines->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(routines->Items(i), MifareKeyRoutine(order[i])) << i;
    EXPECT_EQ(Ask(routines->Items(i), 4, MifareKeyTypeA).CardUser, uint8_t(order[i])) << i;
  }
  EXPECT_THROW(routines->Items(5), ERangeError);
  // Not each user has a key set of its own, so the lookup can return null.
  EXPECT_EQ(MifareKeyRoutine(TQXCardUser::uKVL), nullptr);

  // The installed registry takes further routines; without one there is none.
  EXPECT_EQ(UserKeyAlgorithms(), nullptr);
  const TQXInstalledService<TMifareUserKeyAlgorithms> installed(*routines);
  ASSERT_EQ(UserKeyAlgorithms(), routines.get());
  // This routine is already registered, so the count stays at 5.
  RegisterUserKeyAlgorithms({MifareKeyRoutine(TQXCardUser::uGlobal)});
  EXPECT_EQ(routines->Count(), 5);
}

TEST(MifareKeys, RoleOfABlock) {
  // Sectors 0 and 16 are the directory, and sector 15 keeps its role for each card type listed.
  // Elsewhere type and index decide: for qxServiceCard2, block 120 in sector 30 uses the table,
  // but block 124 in sector 31 a derived key. For qxParameterCard, index 0 derives in sectors 31
  // and 32, while index 1 already does so in sector 2.
  struct Case {
    uint8_t Block;
    T CardType;
    uint8_t KeyIndex;
    R Role;
  } cases[] = {
      {0, T::qxValueCard, 0, R::Directory},
      {3, T::qxUnknown, 0, R::Directory},
      {64, T::qxUnknown, 0, R::Directory},
      {67, T::qxUnknown, 0, R::Directory},
      {60, T::qxValueCard, 0, R::Sector15},
      {4, T::qxUnknown, 0, R::Derived},
      {7, T::qxIDCard, 1, R::Derived},
      {8, T::qxValueCard, 0, R::Derived},
      {8, T::qxIDCard, 0, R::SectorTable},
      {124, T::qxServiceCard2, 0, R::Derived},
      {255, T::qxServiceCard2, 0, R::Derived},
      {120, T::qxServiceCard2, 0, R::SectorTable},
      {124, T::qxParameterCard, 0, R::Derived},
      {143, T::qxParameterCard, 0, R::Derived},
      {160, T::qxParameterCard, 0, R::SectorTable},
      {8, T::qxParameterCard, 0, R::SectorTable},
      {8, T::qxParameterCard, 1, R::Derived},
      {68, T::qxParameterCard, 1, R::Derived},
      {60, T::qxParameterCard, 1, R::Sector15},
      {8, T::qxAdminCard4, 0, R::Derived},
      {255, T::qxAdminCard4, 2, R::Derived},
      {255, T::qxAdminCard, 0, R::SectorTable},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MifareKeyRole(c.Block, c.CardType, c.KeyIndex), c.Role)
        << int(c.Block) << " " << int(c.CardType);
}

TEST(MifareKeys, KeysByRole) {
  const TMifareKeyRoutine global = MifareKeyRoutine(TQXCardUser::uGlobal);
  const TMifareKeyRoutine schulthess = MifareKeyRoutine(TQXCardUser::uSchulthess);
  // Directory and sector 15: the published MAD key A, the key set's own key B.
  for (uint8_t block : {1, 66, 61}) {
    EXPECT_EQ(Ask(global, block, MifareKeyTypeA).Key, MifareMADKeyA);
    EXPECT_NE(Ask(global, block, MifareKeyTypeB).Key, Ask(schulthess, block, MifareKeyTypeB).Key);
  }
  EXPECT_NE(Ask(global, 1, MifareKeyTypeB).Key, Ask(global, 61, MifareKeyTypeB).Key);
  // Other sectors: the shared sector table as key A, the transport key as key B.
  EXPECT_EQ(Ask(global, 9, MifareKeyTypeA).Key, MifareSectorTableKey(9));
  // Blocks 9 and 11 share sector 2, so this shows two things: the table works by sector, and a
  // different key set uses the same table.
  EXPECT_EQ(Ask(schulthess, 9, MifareKeyTypeA).Key, MifareSectorTableKey(11));
  EXPECT_EQ(Ask(schulthess, 9, MifareKeyTypeB).Key, MifareTransportKey);
}

TEST(MifareKeys, DerivedKeysBelongToCardAndKeySet) {
  const TMifareKeyRoutine global = MifareKeyRoutine(TQXCardUser::uGlobal);
  const TMifareKeyRoutine vzug = MifareKeyRoutine(TQXCardUser::uVZUG);
  const TMifareKey a = Ask(global, 4, MifareKeyTypeA).Key;
  EXPECT_EQ(Ask(global, 6, MifareKeyTypeA).Key, a);                              // one key per card
  EXPECT_EQ(Ask(global, 4, MifareKeyTypeA, T::qxUnknown, 0, "04a1b2c3").Key, a); // case of the ID
  EXPECT_NE(Ask(global, 4, MifareKeyTypeB).Key, a);
  EXPECT_NE(Ask(vzug, 4, MifareKeyTypeA).Key, a);
  // A change in the last digit of the chip ID is enough to give another key.
  EXPECT_NE(Ask(global, 4, MifareKeyTypeA, T::qxUnknown, 0, "04A1B2C4").Key, a);
  EXPECT_NE(a, MifareTransportKey);
}

// MD2 test vector of RFC 1319 and the first six bytes as the key.
TEST(MifareKeys, DerivedKeyIsTheStartOfTheMD2Digest) {
  // The digest covers the text followed directly by the chip ID, 62 characters in all, with no
  // separator. A key has 6 bytes, so the other 10 bytes of the digest are dropped.
  const TMifareKey key =
      MifareDerivedKey("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "0123456789");
  const TMifareKey expected{0xDA, 0x33, 0xDE, 0xF2, 0xA4, 0x2D};
  EXPECT_EQ(key, expected);
}

TEST(MifareKeys, SectorTable) {
  std::set<TMifareKey> keys;
  for (uint32_t sector = 0; sector < 40; ++sector) {
    // Sector 33, for example, runs from block 144 to 159, and both ends must give the same key.
    const int first = sector < 32 ? int(4 * sector) : int(128 + 16 * (sector - 32));
    const int last = first + (sector < 32 ? 3 : 15);
    EXPECT_EQ(MifareSectorTableKey(first), MifareSectorTableKey(last)) << sector;
    keys.insert(MifareSectorTableKey(first));
  }
  // The set drops duplicates, so 40 entries mean that no two sectors share a table key.
  EXPECT_EQ(keys.size(), 40u);
  EXPECT_THROW(MifareSectorTableKey(256), ERangeError);
  EXPECT_THROW(MifareSectorTableKey(-1), ERangeError);
}

} // namespace
