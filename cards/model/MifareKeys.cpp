/*
 * Works out the six-byte key of a card block for a card user. MifareKeyRole sorts the block into a
 * role by its sector, the card type and the key index; KeyOfSet then takes the key from a fixed
 * value, from the sector table or from a digest of a text and the chip ID. Each key set has its
 * own plain function made from one template, which callers reach by user through MifareKeyRoutine
 * or by index through the registry. KeySets and KeySetRoutines run in parallel and must keep the
 * same order.
 */
#include "cards/model/MifareKeys.h"

#include "cards/model/SC_MifareDefs.h"
#include "library/core/QXExceptions.h"
#include "library/core/QXService.h"

#include <nettle/md2.h>

#include <algorithm>
#include <memory>

namespace {

// The program's key of each sector, shared by all key sets.
constexpr std::array<TMifareKey, MifareSectorCount> SectorKeys{{
    {0x7D, 0x21, 0x2A, 0xBE, 0xB1, 0xCE}, {0xF7, 0x14, 0x56, 0x20, 0x28, 0xC3},
    {0xB5, 0x1C, 0x9B, 0x99, 0x2B, 0x4A}, {0x1B, 0xDB, 0x73, 0x03, 0x2D, 0x45},
    {0x7C, 0xBB, 0xF0, 0x11, 0x99, 0x0F}, {0x4B, 0x34, 0x3A, 0xD6, 0xCC, 0x15},
    {0xAC, 0xA1, 0xB3, 0xA9, 0xDD, 0x21}, {0x60, 0x5B, 0x81, 0xB4, 0xF9, 0xB1},
    {0xA0, 0xDA, 0xD5, 0x64, 0xFB, 0xA1}, {0x5D, 0x00, 0x01, 0xAB, 0x50, 0x45},
    {0x74, 0x1A, 0x9E, 0x43, 0x9D, 0x7C}, {0x8C, 0x98, 0xA9, 0x50, 0xE9, 0x23},
    {0x61, 0x1B, 0x54, 0x7D, 0x61, 0x8A}, {0x53, 0xE7, 0xC4, 0xCE, 0xE7, 0x7C},
    {0x4F, 0x13, 0x76, 0xAA, 0x1D, 0xB5}, {0x2E, 0x2C, 0xA8, 0xEC, 0x17, 0xB4},
    {0xD8, 0x75, 0x60, 0x4A, 0xA3, 0xEA}, {0x50, 0x71, 0x51, 0x71, 0x6A, 0x08},
    {0x1E, 0xDF, 0x0C, 0x60, 0x7A, 0x14}, {0x06, 0x2D, 0x1D, 0x5D, 0x32, 0x47},
    {0x5D, 0x28, 0x0D, 0x15, 0x07, 0xCD}, {0xBA, 0x9E, 0xDB, 0x78, 0x0C, 0xB3},
    {0xD8, 0x1C, 0xDD, 0xC6, 0xB0, 0xE2}, {0x0C, 0x7E, 0x18, 0xAD, 0x23, 0x69},
    {0xA5, 0x1C, 0xFB, 0x1E, 0x4A, 0x18}, {0x9D, 0xF8, 0x2A, 0x0D, 0xAF, 0xFC},
    {0x95, 0xC1, 0x1A, 0xFE, 0x4C, 0x4E}, {0x19, 0xF7, 0xC7, 0x6E, 0xE1, 0xE3},
    {0x03, 0x19, 0x41, 0xEE, 0xBA, 0x29}, {0x1A, 0xFF, 0xA3, 0x8D, 0x55, 0xC1},
    {0x42, 0x69, 0x78, 0x38, 0x73, 0xA4}, {0xBE, 0x4A, 0xBC, 0xB8, 0x1F, 0x1A},
    {0x69, 0x33, 0xF6, 0x68, 0xF3, 0x69}, {0xA7, 0x3E, 0xEF, 0xC7, 0x2A, 0x76},
    {0x14, 0xF4, 0x59, 0xE0, 0x89, 0x69}, {0x7D, 0xBA, 0x1E, 0x5A, 0x15, 0x42},
    {0xEB, 0xDE, 0xB6, 0xFC, 0x19, 0x2D}, {0x88, 0xFC, 0xCA, 0xCE, 0x9D, 0xEF},
    {0x9A, 0xAC, 0xF1, 0xD1, 0xD5, 0xC2}, {0x02, 0x20, 0xDB, 0x91, 0x48, 0xA9},
}};

// A key set's own data. Key A of a derived block is MifareDerivedKey(TextA,
// chip ID), key B MifareDerivedKey(TextB, chip ID).
struct TMifareKeySet {
  // Identifies the set: MifareKeyRoutine searches by it, and the set's routine reports it back
  // through cardUser. The search stops at the first match, so a user must appear once.
  TQXCardUser User;
  const char *TextA;
  const char *TextB;
  // Key B of sectors 0 and 16; their key A is the same for all sets.
  TMifareKey DirectoryKeyB;
  // Key B of sector 15, whose key A is the directory's key A.
  TMifareKey Sector15KeyB;
};

// In registration order.
constexpr std::array<TMifareKeySet, 5> KeySets{{
    {TQXCardUser::uGlobal,
     "QX-MF/Global/A",
     "QX-MF/Global/B",
     {0x0A, 0xC5, 0x33, 0x44, 0xAD, 0x73},
     {0xA7, 0xFC, 0x51, 0x83, 0x9C, 0x9F}},
    {TQXCardUser::uNordiv_Maltoren,
     "QX-MF/Maltoren/A",
     "QX-MF/Maltoren/B",
     {0x62, 0xE6, 0x71, 0xF7, 0xE9, 0x08},
     {0xFD, 0x04, 0xFD, 0x2A, 0x47, 0xFE}},
    {TQXCardUser::uSchulthess,
     "QX-MF/Schulthess/A",
     "QX-MF/Schulthess/B",
     {0x98, 0xC7, 0x47, 0x3B, 0xE5, 0xBA},
     {0xE9, 0x45, 0x48, 0xDF, 0xCB, 0x71}},
    {TQXCardUser::uVZUG,
     "QX-MF/VZUG/A",
     "QX-MF/VZUG/B",
     {0xC1, 0xFD, 0x62, 0x7C, 0xB5, 0x92},
     {0x14, 0x7A, 0x47, 0x0D, 0x41, 0xF5}},
    {TQXCardUser::uUser8,
     "QX-MF/User8/A",
     "QX-MF/User8/B",
     {0x0A, 0xE7, 0xEF, 0xCD, 0xE7, 0x8D},
     {0x1A, 0x8B, 0x1F, 0x10, 0x29, 0x4E}},
}};

// Both ends belong to the range.
bool InRange(uint32_t value, uint32_t first, uint32_t last) {
  return value >= first && value <= last;
}

// Sectors 2..14 and 17..39: every sector outside the directory, sector 1 and sector 15.
bool IsApplicationSector(uint32_t sector) {
  return InRange(sector, 2, 14) || InRange(sector, 17, 39);
}

TMifareKey KeyOfSet(const TMifareKeySet &set, const QString &chipID, uint8_t block, uint8_t keyType,
                    uint8_t cardType, uint8_t keyIndex) {
  // Any key type other than MifareKeyTypeA is treated as key B.
  const bool keyA = keyType == MifareKeyTypeA;
  switch (MifareKeyRole(block, TQXCardType(cardType), keyIndex)) {
  case TMifareKeyRole::Directory:
    return keyA ? MifareMADKeyA : set.DirectoryKeyB;
  case TMifareKeyRole::Sector15:
    return keyA ? MifareMADKeyA : set.Sector15KeyB;
  case TMifareKeyRole::Derived:
    // The one role whose key depends on the chip ID, so it differs from card to card within a set.
    return MifareDerivedKey(keyA ? set.TextA : set.TextB, chipID);
  case TMifareKeyRole::SectorTable:
    break;
  }
  // For table sectors the set plays no part: key A comes from the shared table and key B is the
  // transport key.
  return keyA ? MifareSectorTableKey(block) : MifareTransportKey;
}

// A TMifareKeyRoutine is a bare function pointer and cannot carry a set with it, so the set's
// index is a template argument and each set gets a function of its own. Both cardUser and key are
// results.
template <size_t Set>
void KeySetRoutine(const QString &chipID, uint8_t block, uint8_t keyType, uint8_t &cardUser, uint8_t cardType,
                   uint8_t keyIndex, TMifareKey &key) {
  cardUser = uint8_t(KeySets[Set].User);
  key = KeyOfSet(KeySets[Set], chipID, block, keyType, cardType, keyIndex);
}

// Entry i must be the routine of KeySets[i], since MifareKeyRoutine finds the index in one table
// and uses it in the other. The size follows KeySets but the entries do not: a sixth set without a
// sixth entry here would leave a null pointer.
constexpr std::array<TMifareKeyRoutine, KeySets.size()> KeySetRoutines{
    &KeySetRoutine<0>, &KeySetRoutine<1>, &KeySetRoutine<2>, &KeySetRoutine<3>, &KeySetRoutine<4>};

} // namespace

TMifareKeyRoutine TMifareUserKeyAlgorithms::Items(int index) const {
  // The index is tested while still signed; after the cast to size_t a negative one would be a
  // huge number.
  if (index < 0 || index >= Count())
    throw ERangeError();
  return m_Items[size_t(index)];
}

void TMifareUserKeyAlgorithms::Add(TMifareKeyRoutine routine) {
  // Null and routines already present are ignored, so registering twice neither adds entries nor
  // shifts the indexes of earlier ones.
  if (routine && std::find(m_Items.begin(), m_Items.end(), routine) == m_Items.end())
    m_Items.push_back(routine);
}

TMifareUserKeyAlgorithms *UserKeyAlgorithms() {
  return QXService<TMifareUserKeyAlgorithms>();
}

void RegisterUserKeyAlgorithms(std::initializer_list<TMifareKeyRoutine> routines) {
  // Without the registry service the call does nothing and reports nothing.
  if (TMifareUserKeyAlgorithms *registry = UserKeyAlgorithms())
    for (TMifareKeyRoutine routine : routines)
      registry->Add(routine);
}

TMifareKeyRole MifareKeyRole(uint8_t block, TQXCardType cardType, uint8_t keyIndex) {
  const uint32_t sector = MifareSectorOfBlock(block);
  // Sectors 0, 16 and 15 are settled first, so card type and key index have no effect on them.
  if (sector == 0 || sector == 16)
    return TMifareKeyRole::Directory;
  if (sector == 15)
    return TMifareKeyRole::Sector15;
  // Sector 1 is derived for every card type; the other sectors depend on it. Block 9 lies in
  // sector 2, so it is derived for qxValueCard but comes from the table for qxServiceCard2, whose
  // derived range starts at 31. For qxParameterCard key index 0 covers sectors 31..33, index 1 the
  // application sectors, and a higher index gives the table outside sector 1.
  const bool derived =
      sector == 1 || (sector == 2 && cardType == TQXCardType::qxValueCard) ||
      (InRange(sector, 31, 39) && cardType == TQXCardType::qxServiceCard2) ||
      (cardType == TQXCardType::qxParameterCard &&
       ((InRange(sector, 31, 33) && keyIndex == 0) || (IsApplicationSector(sector) && keyIndex == 1))) ||
      (IsApplicationSector(sector) && cardType == TQXCardType::qxAdminCard4);
  return derived ? TMifareKeyRole::Derived : TMifareKeyRole::SectorTable;
}

TMifareKey MifareSectorTableKey(int block) {
  // Refuses negative numbers before the conversion to unsigned, which would turn -1 into
  // 4294967295.
  if (block < 0)
    throw ERangeError();
  return SectorKeys[MifareSectorOfBlock(uint32_t(block))];
}

TMifareKey MifareDerivedKey(const QByteArray &text, const QString &chipID) {
  // Upper case makes the key independent of how the chip ID is typed: "04ab" and "04AB" give the
  // same key. An empty chip ID leaves the text alone as the source.
  const QByteArray source = text + chipID.toUpper().toLatin1();
  md2_ctx context;
  md2_init(&context);
  md2_update(&context, size_t(source.size()), reinterpret_cast<const uint8_t *>(source.constData()));
  std::array<uint8_t, MD2_DIGEST_SIZE> digest{};
  md2_digest(&context, digest.size(), digest.data());
  TMifareKey key{};
  // The key is the first 6 of the 16 digest bytes; the other ten are dropped.
  std::copy_n(digest.begin(), MifareKeySize, key.begin());
  return key;
}

TMifareKeyRoutine MifareKeyRoutine(TQXCardUser user) {
  for (size_t i = 0; i < KeySets.size(); ++i)
    if (KeySets[i].User == user)
      return KeySetRoutines[i];
  // A user without a key set gets null, so the caller must test the result before calling it.
  return nullptr;
}

void RegisterMifareKeyRoutines(TMifareUserKeyAlgorithms &Routines) {
  // Adds in the order of KeySets, so in an empty registry the index of a routine equals the index
  // of its set.
  for (TMifareKeyRoutine routine : KeySetRoutines)
    Routines.Add(routine);
}
