/*
 * Checks how a property of a memory card finds its place, when it accepts a write, and how it
 * shares values with others. The probe property, a word at an address, writes through the guards
 * of its base class and counts the assignments it receives. The backup tests share one card with
 * three linked probes; the relation tests follow object lifetimes through a flag set on
 * destruction.
 */
#include "TestMemoryCards.h"

#include <gtest/gtest.h>

namespace {

using namespace qxtest;
using S = TSmartCardType;

TEST(MemoryCardProperty, RelativeAddressesCountFromTheSLEHeader) {
  struct Case {
    S Type;
    bool Relative;
    int Effective;
    const char *Location;
  };
  // Relative 10 becomes 10 + 32 = 42 only on the SLE chip. The location is the word number behind
  // the header, 10 / 2 = 5; an absolute place inside the header has none unless the property names
  // a header word.
  const Case cases[] = {
      {S::SCT_SLE_4442, true, 42, "5"},
      {S::SCT_SLE_4442, false, 10, ""},
      {S::SCT_I2C_16K, true, 10, "5"},
      {S::SCT_CL_MIFARE_1K, true, 10, "5"},
  };
  for (const Case &c : cases) {
    auto card = NewMemoryCard(c.Type);
    card->WriteByte(c.Effective, 0x77);
    auto *property = CreateCardProperty<TProbeProperty>(card.get(), 10, c.Relative);
    EXPECT_EQ(property->EffectiveAddress(), c.Effective);
    EXPECT_EQ(property->GetAddress(), c.Effective);
    EXPECT_EQ(property->ReadByteValue(property->EffectiveAddress()), 0x77);
    EXPECT_EQ(property->GetLocationText(), c.Location);
    EXPECT_EQ(card->Properties()->IndexOf(property), 0);
  }
}

// Address 14 lies in the header, so the text is the property's own header word in parentheses.
// Address 40 and relative 8 are the same place: (40 - 32) / 2 = 4.
TEST(MemoryCardProperty, LocationTextInsideTheSLEHeaderNamesHeaderWords) {
  auto card = NewMemoryCard(S::SCT_SLE_4442);
  auto *user = CreateCardProperty<TProbeProperty>(card.get(), 14);
  user->HeaderWord = 8;
  EXPECT_EQ(user->GetLocationText(), "(8)");
  EXPECT_EQ(CreateCardProperty<TProbeProperty>(card.get(), 40)->GetLocationText(), "4");
  EXPECT_EQ(CreateCardProperty<TProbeProperty>(card.get(), 8, true)->GetLocationText(), "4");
}

TEST(MemoryCardProperty, ReadOnlyAndProtectedPlacesAreWrittenOnlyInUpdateMode) {
  auto card = NewMemoryCard(S::SCT_SLE_4442);
  auto *readOnly = CreateCardProperty<TProbeProperty>(card.get(), 100, false, true);
  auto *protectedPlace = CreateCardProperty<TProbeProperty>(card.get(), 20);
  // The property covers bytes 20 and 21; one protected byte is enough to make it read-only.
  card->SetProtected(21, true);
  EXPECT_TRUE(readOnly->GetReadOnly());
  EXPECT_TRUE(protectedPlace->GetReadOnly());

  const QByteArray before = card->Image();
  readOnly->SetValue(1);
  protectedPlace->SetValue(1);
  EXPECT_EQ(card->Image(), before);
  {
    // Update mode lasts as long as this object and lifts both the flag and the chip protection.
    // Outside it such writes are dropped without an error.
    TCardUpdateMode update(*card);
    readOnly->SetValue(1);
    protectedPlace->SetValue(2);
  }
  EXPECT_EQ(readOnly->GetValue(), 1);
  EXPECT_EQ(protectedPlace->GetValue(), 2);
}

TEST(MemoryCardProperty, UnavailableOrUnchangedValuesLeaveTheAreaAlone) {
  auto card = NewMemoryCard(S::SCT_I2C_1K);
  auto *property = CreateCardProperty<TProbeProperty>(card.get(), 10);
  property->SetAvailable(false);
  property->SetValue(5);
  EXPECT_EQ(property->GetValue(), 0xFFFF);
  property->SetAvailable(true);
  // Erased memory already holds 0xFFFF, so this write changes nothing and must not mark area 1.
  property->SetValue(0xFFFF);
  EXPECT_FALSE(card->GetWorkSpace(1)->Modified());
  property->SetValue(5);
  EXPECT_TRUE(card->GetWorkSpace(1)->Modified());
}

TEST(MemoryCardProperty, DataIsATextPaddedWithZeros) {
  auto card = NewMemoryCard(S::SCT_I2C_1K);
  auto *property = CreateCardProperty<TProbeProperty>(card.get(), 40);
  EXPECT_EQ(property->GetData(), Bytes("FFFF"));
  property->SetData("A");
  EXPECT_EQ(property->GetData(), Bytes("4100"));
  EXPECT_TRUE(property->GetModified());
  EXPECT_TRUE(card->GetWorkSpace(5)->Modified());

  // Both marks are cleared first, so any set afterwards comes from the two equal writes.
  card->GetWorkSpace(5)->SetModified(false);
  property->SetModified(false);
  property->SetData(Bytes("4100"));    // equal bytes of the full width
  property->WriteStringValue(40, "A"); // equal once padded
  EXPECT_FALSE(property->GetModified());
  EXPECT_FALSE(card->GetWorkSpace(5)->Modified());
  property->WriteSwappedStringValue(40, "XY");
  EXPECT_EQ(card->Image().mid(40, 2), "YX");
}

// --- backup groups

struct BackupGroup : ::testing::Test {
  // The card must stay the first member: members are initialised in order of declaration, and the
  // probes are created on it.
  std::unique_ptr<TTestMemoryCard> card = NewMemoryCard(S::SCT_I2C_1K);
  TProbeProperty *main = CreateCardProperty<TProbeProperty>(card.get(), 0);
  TProbeProperty *first = CreateCardProperty<TProbeProperty>(card.get(), 10);
  TProbeProperty *second = CreateCardProperty<TProbeProperty>(card.get(), 20);

  void SetUp() override {
    main->AddBackup(first);
    main->AddBackup(second);
  }
};

// Only main was given backups, yet the links are mutual: a group lists the other two and not its
// owner. Adding a known member or the property itself changes nothing.
TEST_F(BackupGroup, EveryMemberKnowsEveryOther) {
  for (TProbeProperty *p : {main, first, second}) {
    EXPECT_EQ(p->BackupGroup()->Count(), 2);
    EXPECT_LT(p->BackupGroup()->IndexOf(p), 0);
  }
  main->AddBackup(first);
  main->AddBackup(main);
  EXPECT_EQ(main->BackupGroup()->Count(), 2);
}

TEST_F(BackupGroup, AValueReachesEveryMemberAtItsOwnPlaceOnce) {
  // The copy runs through AssignTo, which calls SetValue on the target. A count of one shows that
  // this inner write does not spread again, and the addresses show that a copy leaves each
  // member's place alone.
  first->SetValue(0x1234);
  for (TProbeProperty *p : {main, first, second})
    EXPECT_EQ(p->GetValue(), 0x1234);
  EXPECT_EQ(main->Address(), 0);
  EXPECT_EQ(second->Address(), 20);
  EXPECT_EQ(main->Assigned, 1);
  EXPECT_EQ(second->Assigned, 1);
  EXPECT_EQ(first->Assigned, 0);
  EXPECT_FALSE(TCustomMemoryCardProperty::IsCopyingBackup());
}

TEST_F(BackupGroup, AReadOnlyMemberKeepsItsValue) {
  second->SetReadOnly(true);
  main->SetValue(7);
  EXPECT_EQ(first->GetValue(), 7);
  EXPECT_EQ(second->GetValue(), 0xFFFF);
  EXPECT_TRUE(second->ReadOnly()); // a backup copy keeps the member's flags
}

TEST_F(BackupGroup, AFreedMemberLeavesTheGroup) {
  delete second;
  EXPECT_EQ(main->BackupGroup()->Count(), 1);
  main->SetValue(9);
  EXPECT_EQ(first->GetValue(), 9);
}

TEST_F(BackupGroup, AssignOutsideACopyTakesPlaceAndFlags) {
  auto other = NewMemoryCard(S::SCT_I2C_1K);
  // Declared after its card, so it is destroyed before it.
  TProbeProperty copy(other.get(), 50, true, true);
  main->SetValue(3);
  copy.SetReadOnly(false);
  // No backup copy is running here, so Assign also takes over address and flags. The value 3 that
  // main had passed on no longer shows at the new place.
  first->Assign(&copy);
  EXPECT_EQ(first->Address(), 50);
  EXPECT_TRUE(first->Relative());
  EXPECT_EQ(first->GetValue(), 0xFFFF); // the copy's value at the new place
}

// --- relations

TEST(MemoryCardProperty, RelationsJudgeTheirMembersAndDieWithTheLast) {
  auto card = NewMemoryCard(S::SCT_I2C_1K);
  bool destroyed = false;
  // Released from its smart pointer because the relation frees itself once its last property is
  // gone.
  auto *relation = QXCreate<TEqualRelation>(&destroyed).release();
  auto *a = CreateCardProperty<TProbeProperty>(card.get(), 0);
  auto *b = CreateCardProperty<TProbeProperty>(card.get(), 2);
  a->SetRelation(relation);
  b->SetRelation(relation);
  relation->SetMember(a, 0);
  relation->SetMember(b, 1);
  EXPECT_THROW(relation->SetMember(a, 2), ERangeError);
  EXPECT_FALSE(relation->IsEmpty());

  // Both words are still 0xFFFF and therefore equal. Once they differ, both members become
  // invalid, since each asks the relation.
  EXPECT_TRUE(a->IsValid());
  a->SetValue(1);
  EXPECT_FALSE(a->IsValid());
  EXPECT_FALSE(b->IsValid());

  auto *other = QXCreate<TEqualRelation>().release();
  a->SetRelation(other); // a keeps its first relation
  EXPECT_EQ(a->Relation(), relation);
  // The refused relation has no property that would end it, so the test deletes it.
  delete other;

  // The first deletion only empties slot 0; the second leaves no member and destroys the relation.
  delete a;
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(relation->Members(0), nullptr);
  delete b;
  EXPECT_TRUE(destroyed);
}

TEST(MemoryCardProperty, RelationWithoutSlotsIsEmpty) {
  struct TNoSlots : TMemoryCardPropertyRelation {
    bool IsValid() const override { return true; }
  };
  // No member count is set, so even index 0 is out of range.
  TNoSlots relation;
  EXPECT_TRUE(relation.IsEmpty());
  EXPECT_THROW(relation.SetMember(nullptr, 0), ERangeError);
}

} // namespace
