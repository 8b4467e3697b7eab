// The Omnikey reader with SLE 4442 and Mifare cards in the in-memory
// subsystem: transfers in chunks with progress and abort, protection, PIN
// handling under the PSC safety rule, Mifare keys, card events.
#include "OKReaderFixture.h"

#include "cards/model/CardPSC.h"
#include "platform/syncapi/SyncStatus.h"
#include "readers/omnikey/OKMessages.h"
#include "tools/virtualcard/VirtualI2CCard.h"
#include "tools/virtualcard/VirtualMifareCard.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

using namespace oktest;
using virtualcard::VirtualMifareCard;
using virtualcard::VirtualSle4442Card;
namespace SyncStatus = syncapi::SyncStatus;

namespace {

// The three-byte PSC the virtual cards are built with; tests that unlock a card present the same
// bytes.
const QByteArray Psc = QByteArray::fromHex("1A2B3C");

// Byte i is (i * 7 + seed) modulo 256, so Pattern(40, 9) starts 9, 16, 23. As 7 is odd, no value
// repeats within 256 bytes, and a page read twice, dropped or swapped shows up in a comparison.
// Different seeds keep blocks written by one test apart.
QByteArray Pattern(int size, int seed) {
  QByteArray data(size, '\0');
  for (int i = 0; i < size; ++i)
    data[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return data;
}

// Kind 3 presents the PIN bytes passed in, whereas the kind 1 used in DerivedPINFromTheCardHeader
// has the reader work them out from the card.
quint8 PresentGiven(TOKCardReader &reader, const QByteArray &pin) {
  return reader.PresentPIN(3, pin);
}

TEST_F(OKReaderTest, Sle4442ReadsInPagesAndWritesAfterThePIN) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  VirtualSle4442Card card(Psc);
  // Fills bytes 32 to 255 and leaves the first 32 bytes, the area the protection bits cover, as
  // the virtual card sets them up.
  card.SetMemory(32, Pattern(224, 5));
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_SLE_4442);

  std::vector<std::pair<int, int>> progress;
  // The handler only records each call; it leaves the bool reference alone, which lets the
  // transfer run to its end.
  m_Reader->OnProgress = [&](TObject *, int total, int done, bool &) { progress.emplace_back(total, done); };
  QByteArray data;
  ASSERT_EQ(m_Reader->ReadData(0, 256, data), 0);
  EXPECT_EQ(data, card.Memory());
  // 32-byte pages: eight chunks, the last one reported by nothing
  EXPECT_EQ(progress.size(), 7u);
  // 256 bytes in 32-byte pages make a total of 8, and the last call comes with 7 done.
  EXPECT_EQ(progress.back(), std::make_pair(8, 7));

  const QByteArray written = Pattern(40, 9);
  EXPECT_EQ(m_Reader->WriteData(100, written), OKResult::WriteFailed); // no PIN yet
  // Code 0 counts as success whatever happened before, so the failed write leaves nothing behind
  // in this check.
  EXPECT_TRUE(m_Reader->CheckResult(0, false));
  ASSERT_EQ(PresentGiven(*m_Reader, Psc), 0);
  ASSERT_EQ(m_Reader->WriteData(100, written), 0);
  EXPECT_EQ(card.Memory().mid(100, 40), written);

  quint8 counter = 0;
  ASSERT_EQ(m_Reader->ReadErrorCounter(counter), 0);
  // The reader returns the number of attempts left, not the card's raw bit mask: three means that
  // the correct PSC cost none.
  EXPECT_EQ(counter, 3);
}

TEST_F(OKReaderTest, AbortStopsATransferAfterTheCurrentChunk) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  VirtualSle4442Card card(Psc);
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  ASSERT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_SLE_4442);
  // The first call has done = 1 and lets the transfer go on, the second has done = 2 and stops it.
  // By then the second page has been read, but only the 32 bytes of the first remain in the
  // result.
  m_Reader->OnProgress = [&](TObject *, int, int done, bool &go) { go = done < 2; };
  QByteArray data;
  EXPECT_EQ(m_Reader->ReadData(0, 256, data), OKResult::ReadFailed);
  EXPECT_EQ(m_Reader->LastStatus(), OKStatus::Aborted);
  EXPECT_TRUE(m_Reader->GetAborted());
  EXPECT_EQ(data, card.Memory().left(32)); // the stopped chunk is not kept

  // Without the handler nothing can stop the next read, which must also clear the aborted flag
  // left by the last one.
  m_Reader->OnProgress = nullptr;
  ASSERT_EQ(m_Reader->ReadData(0, 64, data), 0);
  EXPECT_FALSE(m_Reader->GetAborted());
}

TEST_F(OKReaderTest, CardPulledDuringATransferEndsItWithAnError) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  VirtualSle4442Card card(Psc);
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  ASSERT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_SLE_4442);
  // Pulls the card from inside the progress call after the second page, so the failure hits the
  // third page in the middle of a running transfer.
  m_Reader->OnProgress = [&](TObject *, int, int done, bool &) {
    if (done == 2)
      m_Api->Remove(ContactReader);
  };
  QByteArray data;
  EXPECT_EQ(m_Reader->ReadData(0, 256, data), OKResult::ReadFailed);
  EXPECT_EQ(m_Reader->LastStatus(), static_cast<uint32_t>(SCARD_W_REMOVED_CARD));
  // Both pages read before the card went are kept, 2 * 32 bytes; an abort at the same call would
  // keep only one.
  EXPECT_EQ(data.size(), 64);
  EXPECT_EQ(OKMessage(m_Reader->LastStatus()).Text, QStringLiteral("Keine Karte in der Station!"));
}

TEST_F(OKReaderTest, ProtectionIsReadAndUnchangedProtectionIsNoFailure) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  VirtualSle4442Card card(Psc);
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  TProtectionFlags flags{};
  ASSERT_EQ(m_Reader->ReadProtection(flags), 0);
  TProtectionFlags expected{};
  // A true flag means a protected byte. On the card a protected byte has a cleared bit, so these
  // four flags match the F0 in the first byte of ProtectionBits below.
  expected[0] = expected[1] = expected[2] = expected[3] = true;
  EXPECT_EQ(flags, expected);

  // Writing back the flags just read changes nothing and therefore succeeds, although setting a
  // new flag is refused.
  EXPECT_EQ(m_Reader->WriteProtection(flags), 0);
  flags[10] = true;
  EXPECT_EQ(m_Reader->WriteProtection(flags), OKResult::WriteProtectionFailed);
  EXPECT_EQ(m_Reader->LastStatus(), SyncStatus::UnsupportedCard);
  // Flag 10 is bit 2 of the second byte; had it reached the card, that byte would be FB instead of
  // FF.
  EXPECT_EQ(card.ProtectionBits(), QByteArray::fromHex("F0FFFFFF"));
}

TEST_F(OKReaderTest, PSCIsPresentedOnlyWithAllAttemptsLeft) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  VirtualSle4442Card card(Psc);
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  // A wrong PSC costs one attempt: the card's error counter goes from 0x07, three bits set, to
  // 0x03, two bits set.
  EXPECT_EQ(PresentGiven(*m_Reader, QByteArray::fromHex("000000")), OKResult::PINFailed);
  EXPECT_EQ(card.ErrorCounter(), 0x03);
  // The right PSC now would be the second try: refused without trying.
  EXPECT_EQ(PresentGiven(*m_Reader, Psc), OKResult::PINFailed);
  // The refusal reports the same status as a wrong PIN, so the status alone does not tell whether
  // the card was asked. The unchanged error counter on the next line does.
  EXPECT_EQ(m_Reader->LastStatus(), SyncStatus::WrongPin);
  EXPECT_EQ(card.ErrorCounter(), 0x03);
  quint8 counter = 0;
  ASSERT_EQ(m_Reader->ReadErrorCounter(counter), 0);
  // 0x03 has two bits set, which the reader turns into two attempts left.
  EXPECT_EQ(counter, 2);
  // The refused PSC did not unlock the card either, so writing still fails.
  EXPECT_EQ(m_Reader->WriteData(40, QByteArray(4, 'x')), OKResult::WriteFailed);
}

TEST_F(OKReaderTest, PINIsChangedOnlyAfterThisCardsPINWasPresented) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  VirtualSle4442Card card(Psc);
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  const QByteArray newPsc = QByteArray::fromHex("445566");
  // The reader needs the current PIN to change it and has not seen one since the card was
  // inserted. It fails without asking the card, as the counter still at 0x07 shows.
  EXPECT_EQ(m_Reader->ChangePIN(3, newPsc), OKResult::PINFailed);
  EXPECT_EQ(card.Psc(), Psc);
  EXPECT_EQ(card.ErrorCounter(), 0x07);

  ASSERT_EQ(PresentGiven(*m_Reader, Psc), 0);
  ASSERT_EQ(m_Reader->ChangePIN(3, newPsc), 0);
  EXPECT_EQ(card.Psc(), newPsc);
  const QByteArray third = QByteArray::fromHex("778899");
  ASSERT_EQ(m_Reader->ChangePIN(3, third), 0); // from the PIN just set
  EXPECT_EQ(card.Psc(), third);

  // Pulled and put back: the PIN presented before is forgotten.
  ASSERT_NO_FATAL_FAILURE(Remove(ContactReader));
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  // The PIN remembered from before the card was pulled would still be right for this card, yet it
  // must not be used: another card could have been put in meanwhile.
  EXPECT_EQ(m_Reader->ChangePIN(3, newPsc), OKResult::PINFailed);
  EXPECT_EQ(card.Psc(), third);
  EXPECT_EQ(card.ErrorCounter(), 0x07);
}

TEST_F(OKReaderTest, DerivedPINFromTheCardHeader) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  // The PSC depends on the header, but a virtual card takes its PSC when it is constructed. This
  // first card only supplies the header bytes from which the real card's PSC is derived.
  VirtualSle4442Card probe;
  // QByteArray::fromHex skips the space, so this is the same six bytes that go into the real card
  // below. Both must stay equal, or the derived PSC no longer fits.
  probe.SetMemory(10, QByteArray::fromHex("0102030405 06"));
  // The 1 is the same kind that PresentPINBytes gets below; the derivation uses the first 32 bytes
  // of the card.
  const TCardPSC derived = DeriveCardPSC(probe.Memory().left(32), 1);
  VirtualSle4442Card card(QByteArray(reinterpret_cast<const char *>(derived.data()), 3));
  card.SetMemory(10, QByteArray::fromHex("010203040506"));
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  // The zero bytes are not the card's PIN; the reader has to read the header and derive the PSC
  // itself. The write that follows proves that the card accepted it.
  ASSERT_EQ(m_Reader->PresentPINBytes(1, 0, 0, 0), 0);
  EXPECT_EQ(m_Reader->WriteData(64, QByteArray(2, 'y')), 0);
}

TEST_F(OKReaderTest, PINOperationsOnOtherCards) {
  ASSERT_NO_FATAL_FAILURE(Open());
  virtualcard::VirtualI2CCard card(14);
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  const QByteArray before = card.Memory();
  // On a card without a PIN, presenting one succeeds and does nothing, so callers need not tell
  // card types apart first. Changing the PIN and the protection calls do report failure.
  EXPECT_EQ(m_Reader->PresentPIN(3, Psc), 0);
  EXPECT_EQ(m_Reader->ChangePIN(3, Psc), OKResult::NotSLE4442);
  TProtectionFlags flags{};
  EXPECT_EQ(m_Reader->ReadProtection(flags), OKResult::ReadProtectionFailed);
  EXPECT_EQ(m_Reader->WriteProtection(flags), OKResult::WriteProtectionFailed);
  EXPECT_EQ(m_Reader->VerifyKey(TMifareKeyKind::Transport, 4, {}), 0); // nothing to authenticate
  // None of the calls above, failing or succeeding, may have written to the chip.
  EXPECT_EQ(card.Memory(), before);
}

TEST_F(OKReaderTest, MifareBlocksWithTheirKeys) {
  ASSERT_NO_FATAL_FAILURE(Open());
  VirtualMifareCard card(VirtualMifareCard::Model::Classic1K, QByteArray::fromHex("04A1B2C3"));
  card.SetBlock(4, Pattern(16, 1));
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_CL_MIFARE_1K);
  QByteArray uid;
  ASSERT_EQ(m_Reader->GetUID(uid), 0);
  EXPECT_EQ(uid, QByteArray::fromHex("04A1B2C3"));

  QByteArray data;
  EXPECT_EQ(m_Reader->ReadData(4, 1, data), OKResult::ReadFailed); // not authenticated
  EXPECT_EQ(m_Reader->MifareAuthenticateDefault(TMifareKeyKind::MADKeyA, 4),
            OKResult::PINFailed); // MAD key A is not this sector's
  // The failed attempt with the MAD key must not keep the right key from opening the same sector
  // afterwards.
  ASSERT_EQ(m_Reader->MifareAuthenticateDefault(TMifareKeyKind::Transport, 4), 0);
  ASSERT_EQ(m_Reader->ReadData(4, 1, data), 0); // a whole block whatever the count
  EXPECT_EQ(data, Pattern(16, 1));

  // A Mifare write takes exactly one block of 16 bytes. One byte less or more is refused before
  // anything is stored, so block 5 is still all zeros.
  EXPECT_EQ(m_Reader->WriteData(5, Pattern(15, 2)), OKResult::WriteFailed);
  EXPECT_EQ(m_Reader->WriteData(5, Pattern(17, 2)), OKResult::WriteFailed);
  EXPECT_EQ(card.Block(5), QByteArray(16, '\0'));
  ASSERT_EQ(m_Reader->WriteData(5, Pattern(16, 2)), 0);
  EXPECT_EQ(card.Block(5), Pattern(16, 2));

  // Block 8 lies in another sector than blocks 4 and 5, since a sector here has four blocks, so it
  // needs its own authentication.
  ASSERT_EQ(m_Reader->VerifyKey(TMifareKeyKind::KeyB, 8, QByteArray::fromHex("FFFFFFFFFFFF")), 0); // as key B
  EXPECT_EQ(m_Reader->VerifyKey(TMifareKeyKind::KeyA, 8, QByteArray::fromHex("010203040506")),
            OKResult::PINFailed);
  // An unknown kind is named by its number, not put into the text as a character.
  for (const int kind : {4, 10, 200}) {
    // Taken as a character, kind 10 would put a line feed into the message; the text must contain
    // the digits instead.
    try {
      m_Reader->VerifyKey(TMifareKeyKind(kind), 8, {});
      // Reached only when VerifyKey returns; without this line a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const EOKCardReaderError &error) {
      EXPECT_EQ(error.Message(),
                QStringLiteral("Funktion TOKCardReader.VerifyKey(%1) ist nicht implementiert!").arg(kind));
    }
  }
}

TEST_F(OKReaderTest, KeyIsLoadedAgainOnANewConnection) {
  // The card forgets loaded keys when it is connected anew.
  ASSERT_NO_FATAL_FAILURE(Open());
  VirtualMifareCard card(VirtualMifareCard::Model::Classic1K);
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  QByteArray data;
  ASSERT_EQ(m_Reader->MifareAuthenticateDefault(TMifareKeyKind::Transport, 4), 0);
  // Closing and opening gives a new connection while the card stays in place. If the reader still
  // took the key for loaded, the next authentication would fail.
  ASSERT_EQ(m_Reader->Deactivate(), 0);
  ASSERT_EQ(m_Reader->Activate(), 0);
  ASSERT_TRUE(m_Reader->GetCardActive());
  ASSERT_EQ(m_Reader->MifareAuthenticateDefault(TMifareKeyKind::Transport, 4), 0);
  EXPECT_EQ(m_Reader->ReadData(4, 16, data), 0);
  // The same for a card pulled and put back while the reader stays open, this time with a block of
  // another sector.
  ASSERT_NO_FATAL_FAILURE(Remove());
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  ASSERT_EQ(m_Reader->MifareAuthenticateDefault(TMifareKeyKind::Transport, 8), 0);
  EXPECT_EQ(m_Reader->ReadData(8, 16, data), 0);
}

TEST_F(OKReaderTest, UIDFailureTellsWhetherACardIsThere) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  QByteArray uid;
  // Two results for the same failed call: UIDNoCard with an empty reader, UIDFailed when a card is
  // present but has no UID to give, like the SLE 4442 below.
  EXPECT_EQ(m_Reader->GetUID(uid), OKResult::UIDNoCard);
  VirtualSle4442Card card(Psc);
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  EXPECT_EQ(m_Reader->GetUID(uid), OKResult::UIDFailed);
  EXPECT_TRUE(uid.isEmpty());
}

TEST_F(OKReaderTest, CardEventsResetTheCachedChipType) {
  ASSERT_NO_FATAL_FAILURE(Open());
  VirtualMifareCard mifare(VirtualMifareCard::Model::Classic4K);
  ASSERT_NO_FATAL_FAILURE(Insert(mifare));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_CL_MIFARE_4K);
  ASSERT_NO_FATAL_FAILURE(Remove());
  EXPECT_FALSE(m_Reader->GetCardActive());
  // The type cached for the Mifare card must go with the card, or the next one would be treated as
  // a 4K Mifare.
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_UNKNOWN);
  VirtualSle4442Card sle(Psc);
  ASSERT_NO_FATAL_FAILURE(Insert(sle));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_SLE_4442);
  EXPECT_EQ(m_Inserted, 2);
  EXPECT_EQ(m_Removed, 1);
}

// Closed, the reader sees no card come or go: a card it finds when it opens
// again arrives anew, whether it is the old one or another.
TEST_F(OKReaderTest, ACardFoundWhenTheReaderOpensAgainArrivesAnew) {
  ASSERT_NO_FATAL_FAILURE(Open());
  VirtualMifareCard mifare(VirtualMifareCard::Model::Classic4K);
  ASSERT_NO_FATAL_FAILURE(Insert(mifare));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_CL_MIFARE_4K);
  ASSERT_EQ(m_Reader->Deactivate(), 0);
  // The cards are swapped through the fake subsystem while the reader is closed, so no removal is
  // seen; only the insertion count can rise.
  m_Api->Remove(ContactlessReader);
  VirtualSle4442Card sle(Psc);
  m_Api->Insert(ContactlessReader, sle);
  ASSERT_EQ(m_Reader->Activate(), 0);
  // The second insertion is the SLE 4442 found on opening; the first was the Mifare card at the
  // start of the test.
  ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Inserted == 2; }));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_SLE_4442);

  // Before the event arrives, a new connection alone forgets the old card.
  ASSERT_EQ(m_Reader->Deactivate(), 0);
  m_Api->Remove(ContactlessReader);
  m_Api->Insert(ContactlessReader, mifare);
  ASSERT_EQ(m_Reader->Activate(), 0);
  // No events have been processed since Activate, so m_Inserted is still 2 here and the correct
  // type can only come from the new connection.
  ASSERT_TRUE(m_Reader->GetCardActive());
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_CL_MIFARE_4K);
  ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Inserted == 3; }));
  // Both cards were taken out while the reader was closed, and these removals are not reported
  // later.
  EXPECT_EQ(m_Removed, 0);
}

TEST_F(OKReaderTest, BusyReaderRefusesTransfers) {
  ASSERT_NO_FATAL_FAILURE(Open(ContactReader));
  VirtualSle4442Card card(Psc);
  ASSERT_NO_FATAL_FAILURE(Insert(card, ContactReader));
  // The lock stands for another operation in progress; while it is held, transfers fail and the
  // chip type is unknown.
  ASSERT_TRUE(m_Reader->Lock());
  QByteArray data;
  EXPECT_EQ(m_Reader->ReadData(0, 4, data), OKResult::ReadFailed);
  EXPECT_EQ(m_Reader->WriteData(40, QByteArray(1, 'x')), OKResult::WriteFailed); // not a read failure
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_UNKNOWN);
  m_Reader->Unlock();
  // Works again at once, so the unknown type reported under the lock was not kept.
  EXPECT_EQ(m_Reader->ReadData(0, 4, data), 0);
}

TEST_F(OKReaderTest, UnknownCardIsTheWrongCard) {
  class UnknownCard : public VirtualSle4442Card {
  public:
    // Only the ATR differs from a working SLE 4442, so the refusal can come from nothing but the
    // card's identification.
    QByteArray Atr() const override { return QByteArray::fromHex("3B00"); }
  } card;
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Insert(card));
  EXPECT_EQ(m_Reader->GetSmartCardType(), TSmartCardType::SCT_UNKNOWN);
  QByteArray data;
  EXPECT_EQ(m_Reader->ReadData(0, 4, data), OKResult::ReadFailed);
  // The read is refused with the unsupported-card status, which tells it apart from a transfer
  // that broke off.
  EXPECT_EQ(m_Reader->LastStatus(), SyncStatus::UnsupportedCard);
}

} // namespace
