// The reader base: try-lock, progress with abort, result texts, the caches of
// chip type and card codes, the registries and the placeholder reader.
#include "readers/facade/CardReader.h"
#include "readers/facade/CardReaderServices.h"
#include "readers/facade/NoCardReader.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedCardReader.h"

#include <gtest/gtest.h>

namespace {

using qxtest::TSimulatedCardReader;

// Drives a simulated reader through the reader base, with a fresh services object and one
// simulated device for each test of the fixture. A card is inserted first, then commands, progress
// calls or getters run, and the tests compare result codes, error texts and the number of
// callbacks made. Hooks on the reader let a test act in the middle of a command, which is how the
// lock and the abort are reached without threads. The remaining tests do without the fixture: they
// check which classes and instances the registries list, and how the placeholder reader answers.
class ReaderBase : public ::testing::Test {
protected:
  TCardReaderServices readers;
  // Declared after the services, so it is destroyed before them.
  std::unique_ptr<TSimulatedCardReader> reader = QXCreate<TSimulatedCardReader>();

  void SetUp() override { reader->Devices = {{QStringLiteral("Simulator 1"), 0}}; }
};

TEST_F(ReaderBase, SecondCommandWhileOneRunsFailsAtOnce) {
  reader->InsertCard(QByteArray(64, 'x'), TSmartCardType::SCT_I2C_2K);
  quint8 inner = 0xFF;
  // The hook runs inside the outer read, while that command still holds the lock. The filter on
  // the operation name keeps it from issuing a further write for any other command.
  reader->OnCommand = [&](const QString &operation) {
    if (operation == "ReadData")
      inner = reader->WriteData(0, "ab");
  };
  QByteArray data;
  EXPECT_EQ(reader->ReadData(0, 4, data), 0);
  EXPECT_EQ(inner, qxtest::SimBusy);
  EXPECT_EQ(data, "xxxx") << "the second command changed nothing";
  // The hook has to go before the next command, so that the write below runs alone and tests
  // nothing but the released lock.
  reader->OnCommand = nullptr;
  EXPECT_EQ(reader->WriteData(0, "ab"), 0) << "the lock is free again";
}

TEST_F(ReaderBase, LockIsReleasedWhenACommandThrows) {
  reader->InsertCard(QByteArray(64, 'x'), TSmartCardType::SCT_I2C_2K);
  // The exception hits one call only: the first read throws and the identical read after it must
  // succeed, which it could not do with the lock still held.
  reader->ThrowNext("ReadData");
  QByteArray data;
  EXPECT_THROW(reader->ReadData(0, 4, data), EQXException);
  EXPECT_EQ(reader->ReadData(0, 4, data), 0);
  // The lock does not nest. A second Lock() by the same thread answers false at once instead of
  // waiting, and Unlock() answers true only for a lock that is held.
  EXPECT_TRUE(reader->Lock()) << "nothing holds the lock";
  EXPECT_FALSE(reader->Lock());
  EXPECT_TRUE(reader->Unlock());
  EXPECT_FALSE(reader->Unlock()) << "unlocking a free lock is refused";
}

TEST_F(ReaderBase, ProgressReportsPartsAndAbortsWhenAHandlerSaysStop) {
  std::vector<std::pair<int, int>> reported;
  reader->OnProgress = [&](TObject *Sender, int Total, int Done, bool &Continue) {
    EXPECT_EQ(Sender, reader.get());
    reported.emplace_back(Total, Done);
    // With a total of 3 the handler agrees at 0 done and refuses at 1 done, so the second
    // DoProgress call is the one that turns false and sets the abort.
    Continue = Done < 1;
  };
  EXPECT_TRUE(reader->DoProgress(3, 0));
  EXPECT_FALSE(reader->DoProgress(3, 1));
  EXPECT_TRUE(reader->GetAborted());
  EXPECT_EQ(reader->GetErrorText(), "Abbruch durch den Benutzer!");
  EXPECT_TRUE(reader->DoProgress(3, 3)) << "the final call reports nothing";
  EXPECT_FALSE(reader->GetAborted()) << "and clears the abort";
  // The call with 3 of 3 is absent: when done equals total the handler is not asked, so it cannot
  // refuse a transfer that is already complete.
  EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}}));
}

TEST_F(ReaderBase, AbortedTransferAnswersTheAbortTextWhateverTheCode) {
  reader->InsertCard(QByteArray(64, 'x'), TSmartCardType::SCT_I2C_2K);
  reader->ProgressParts = 4;
  // Progress 0 and 1 pass and 2 is refused, so the read stops midway through its four parts.
  reader->OnProgress = [](TObject *, int, int Done, bool &Continue) { Continue = Done < 2; };
  QByteArray data;
  EXPECT_EQ(reader->ReadData(0, 8, data), qxtest::SimAborted);
  // An aborted read hands out no partial data, although some parts had already been reported as
  // done.
  EXPECT_TRUE(data.isEmpty());
  EXPECT_EQ(reader->GetErrorText(), "Abbruch durch den Benutzer!");
}

TEST_F(ReaderBase, UnknownCodeTextNamesClassAndCode) {
  reader->SetError(&TSimulatedCardReader::ClassInfo(), 0xAB);
  EXPECT_TRUE(reader->HasError());
  // The code appears in hexadecimal, padded on the left with blanks, and the class passed to
  // SetError supplies the name in brackets.
  EXPECT_EQ(reader->GetErrorText(), "Unbekannter Fehler:       AB (TSimulatedCardReader)");
}

TEST_F(ReaderBase, CardCodesAreReadOncePerCard) {
  int typeReads = 0, userReads = 0;
  // The services hold one callback for the type and one for the user. Each counts its calls, so
  // the counters show when a getter really went to the card and when the cache answered.
  readers.SetCardCodeReaders(
      [&](TCustomQXCardReader &Reader) {
        EXPECT_EQ(&Reader, reader.get());
        ++typeReads;
        return CardTypeCode(TQXCardType::qxValueCard);
      },
      [&](TCustomQXCardReader &) {
        ++userReads;
        return CardUserCode(TQXCardUser::uSchulthess);
      });
  reader->InsertCard(QByteArray(64, 0), TSmartCardType::SCT_I2C_2K);
  EXPECT_EQ(reader->GetCardType(), TQXCardType::qxValueCard);
  // The enum getter and the code getter share one cached value: four getter calls so far lead to
  // one type read and one user read.
  EXPECT_EQ(reader->GetCardTypeCode(), CardTypeCode(TQXCardType::qxValueCard));
  EXPECT_EQ(reader->GetCardUser(), TQXCardUser::uSchulthess);
  EXPECT_EQ(reader->GetCardUserCode(), CardUserCode(TQXCardUser::uSchulthess));
  EXPECT_EQ(typeReads, 1);
  EXPECT_EQ(userReads, 1);

  // Forgetting reads nothing by itself. The new read happens in the next getter, so both getters
  // must be called before the counters are compared.
  reader->ForgetCardCodes();
  reader->GetCardTypeCode();
  reader->GetCardUserCode();
  EXPECT_EQ(typeReads, 2) << "codes forgotten after a write are read again";
  EXPECT_EQ(userReads, 2);

  // The same bytes and chip type are inserted again, yet this counts as a new card: the caches
  // follow the insertion, not the content.
  reader->InsertCard(QByteArray(64, 0), TSmartCardType::SCT_I2C_2K);
  reader->GetCardTypeCode();
  reader->GetCardUserCode();
  EXPECT_EQ(typeReads, 3) << "a new card is read again";
  reader->RemoveCard();
  // Even without a card the getter calls the type callback again. The user code is not requested
  // after the removal, so its counter stays at 3.
  reader->GetCardTypeCode();
  EXPECT_EQ(typeReads, 4) << "the removal forgets the codes too";
  EXPECT_EQ(userReads, 3);
}

TEST_F(ReaderBase, WithoutTheCardManagerTheCodesStayUnknown) {
  // No card code readers were set in this test, so the getters fall back to qxEmpty and uUnknown
  // rather than failing.
  reader->InsertCard(QByteArray(64, 0), TSmartCardType::SCT_I2C_2K);
  EXPECT_EQ(reader->GetCardTypeCode(), CardTypeCode(TQXCardType::qxEmpty));
  EXPECT_EQ(reader->GetCardUserCode(), CardUserCode(TQXCardUser::uUnknown));
}

TEST_F(ReaderBase, CardEventsBeepOnlyWithAcousticEvents) {
  std::vector<TCardReaderSound> sounds;
  readers.SetBeep([&](TCardReaderSound sound) { sounds.push_back(sound); });
  int inserted = 0, removed = 0;
  // Adds 1 only when the sender is this reader, so an event with a wrong sender would show up as a
  // count that is too low.
  reader->OnCardInserted = [&](TObject *Sender) { inserted += Sender == reader.get(); };
  reader->OnCardRemoved = [&](TObject *Sender) { removed += Sender == reader.get(); };
  reader->InsertCard({}, TSmartCardType::SCT_I2C_2K);
  reader->RemoveCard();
  // Turns off the sound only. The second insertion still reaches OnCardInserted, which gives two
  // insertions but a single Inserted sound.
  reader->SetAcousticEvents(false);
  reader->InsertCard({}, TSmartCardType::SCT_I2C_2K);
  EXPECT_EQ(sounds, (std::vector{TCardReaderSound::Inserted, TCardReaderSound::Removed}));
  EXPECT_EQ(inserted, 2);
  EXPECT_EQ(removed, 1);
}

TEST_F(ReaderBase, PINIsCutToThreeBytesAndPaddedWithZero) {
  reader->InsertCard({}, TSmartCardType::SCT_SLE_4442);
  // The expected call lists the PIN bytes in hex: "12345" keeps 31 32 33 and loses the rest, "1"
  // becomes 31 00 00, and an empty PIN becomes three zero bytes. The leading argument 3 is passed
  // through unchanged.
  const struct {
    QByteArray PIN;
    const char *Call;
  } cases[] = {{"12345", "PresentPINBytes 3 313233"},
               {"1", "PresentPINBytes 3 310000"},
               {"", "PresentPINBytes 3 000000"}};
  for (const auto &c : cases) {
    // The call log accumulates, so it is emptied before each case. Otherwise the comparison with a
    // single entry would also see earlier calls.
    reader->Calls.clear();
    reader->PresentPIN(3, c.PIN);
    EXPECT_EQ(reader->Calls, QStringList{c.Call}) << c.PIN.constData();
  }
  reader->Calls.clear();
  reader->ChangePIN(3, "ABCD");
  EXPECT_EQ(reader->Calls, QStringList{"ChangePINBytes 3 414243"});
}

TEST_F(ReaderBase, ChipFamiliesAndSLEAddressAdjustments) {
  reader->InsertCard({}, TSmartCardType::SCT_SLE_4442);
  EXPECT_TRUE(reader->IsSLE4442());
  EXPECT_TRUE(reader->IsProtectedSLE());
  EXPECT_FALSE(reader->IsMifare());
  EXPECT_EQ(reader->AdjustSLECount(10), 11);
  EXPECT_EQ(reader->SLEWordToByteAddress(5), 42);
  EXPECT_EQ(reader->GetMemorySize(), int(ChipMemorySize(TSmartCardType::SCT_SLE_4442)));
  // Each insertion replaces the chip type held by the reader, so the one object answers for three
  // chip types in turn.
  reader->InsertCard({}, TSmartCardType::SCT_SLE_4404);
  EXPECT_TRUE(reader->IsSLECard());
  // IsSLECard() covers more chips than IsProtectedSLE(): the 4404 belongs to the first group but
  // not to the second.
  EXPECT_FALSE(reader->IsProtectedSLE());
  EXPECT_EQ(reader->AdjustSLEWordAddress(5), 5);
  reader->InsertCard({}, TSmartCardType::SCT_CL_MIFARE_4K);
  EXPECT_TRUE(reader->IsMifareCard());
  // 65538.5 lies halfway and goes to the even 65538, which leaves 2 modulo 65536. Rounding halves
  // up would give 65539 and therefore 3.
  EXPECT_EQ(reader->RoundToWord(65536.0 + 2.5), 2) << "rounds half to even, modulo 65536";
}

TEST_F(ReaderBase, InfoTextDescribesTheDevice) {
  reader->Devices[0].Info = {QStringLiteral("Hersteller X"), QStringLiteral("Gerät Y"),
                             QStringLiteral("1.0")};
  EXPECT_EQ(reader->GetInfoText(),
            "Info über aktives Kartenterminal:\r\n\r\nTyp: Simulator 1\r\nSimulator 0\r\n"
            "Hersteller: Hersteller X\r\nGerät: Gerät Y\r\nFirmware: 1.0\r\n");
  // A second reader whose device list was never filled gets the fallback sentence instead of a
  // text with empty fields.
  auto empty = QXCreate<TSimulatedCardReader>();
  EXPECT_EQ(empty->GetInfoText(), "Kein Kartenterminal gefunden!");
}

TEST(ReaderRegistry, ClassesAreRegisteredOnceAndTheFacadeNever) {
  // Must come before the services object is created, because it checks the registry in the state
  // without one.
  EXPECT_TRUE(CardReaderClasses().empty()); // no reader services
  const TCardReaderServices readers;
  RegisterCardReader(TNoCardReader::ClassInfo());
  // The facade class is accepted without an exception but left out of the list, whereas a class
  // that is no reader raises. The list keeps the order of registration.
  RegisterCardReader(TCardReader::ClassInfo());
  qxtest::RegisterSimulatedCardReader();
  EXPECT_EQ(CardReaderClasses(),
            (std::vector{&TNoCardReader::ClassInfo(), &TSimulatedCardReader::ClassInfo()}));
  EXPECT_THROW(RegisterCardReader(TCardReaderItem::ClassInfo()), EQXException) << "not a reader class";
  // The lookup ignores case, and it finds the settings class although this test registers only
  // reader classes itself.
  EXPECT_EQ(FindClassByName("tnocardreadersettings"), &TNoCardReaderSettings::ClassInfo());
}

TEST(ReaderRegistry, InstancesJoinOnCreationAndLeaveOnDestructionFacadesNever) {
  const TCardReaderServices readers;
  auto facade = QXCreate<TCardReader>();
  auto first = QXCreate<TSimulatedCardReader>();
  auto second = QXCreate<TNoCardReader>();
  EXPECT_EQ(CardReaderInstances(), (std::vector<TCustomQXCardReader *>{first.get(), second.get()}));
  // Destroying the reader takes it out of the list at once, so no dangling pointer stays behind
  // for code that walks the instances.
  first.reset();
  EXPECT_EQ(CardReaderInstances(), (std::vector<TCustomQXCardReader *>{second.get()}));
}

TEST(NoCardReader, FailsEveryCardOperationAndIsAlwaysAvailable) {
  auto reader = QXCreate<TNoCardReader>();
  // The outputs start with non-default values, so the checks below prove that a failing call
  // resets them and does not merely leave them alone.
  QByteArray data = "old", uid = "old";
  TProtectionFlags flags;
  flags.fill(true);
  quint8 counter = 9;
  // The calls in a braced list run from left to right, so ReadProtection has already cleared the
  // flags when WriteProtection receives them.
  const quint8 results[] = {
      reader->ReadData(0, 4, data),
      reader->WriteData(0, "ab"),
      reader->ReadProtection(flags),
      reader->WriteProtection(flags),
      reader->ReadErrorCounter(counter),
      reader->PresentPIN(3, "123"),
      reader->PresentPINBytes(3, 1, 2, 3),
      reader->ChangePIN(3, "123"),
      reader->ChangePINBytes(3, 1, 2, 3),
      reader->GetUID(uid),
      reader->MifareAuthenticateDefault(TMifareKeyKind::Transport, 4),
      reader->VerifyKey(TMifareKeyKind::KeyA, 4, QByteArray(6, '\xFF')),
  };
  for (quint8 result : results)
    EXPECT_EQ(result, 1);
  EXPECT_TRUE(data.isEmpty());
  EXPECT_TRUE(uid.isEmpty());
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(flags, TProtectionFlags{});
  EXPECT_TRUE(reader->IsAvailable());
  EXPECT_FALSE(reader->GetCardActive());
  EXPECT_FALSE(reader->AutoSearch());
  EXPECT_FALSE(reader->CheckResult(1, true));
  EXPECT_EQ(reader->GetName(), "ohne");
}

TEST(NoCardReader, ListHoldsOneEntryLikeTheReader) {
  auto reader = QXCreate<TNoCardReader>();
  TCardReaderList *list = reader->GetReaderList();
  // An assertion that ends the test, because the next lines dereference the entry at index 0.
  ASSERT_EQ(list->Count(), 1);
  TCardReaderItem *entry = list->Items(0);
  EXPECT_EQ(entry->GetName(), "ohne");
  EXPECT_EQ(entry->GetCapabilities(), 0);
  EXPECT_EQ(entry->GetSettingsClass(), &TNoCardReaderSettings::ClassInfo());
  ASSERT_NE(entry->GetReaderSettings(), nullptr);
  EXPECT_TRUE(entry->GetReaderSettings()->Equals(reader->GetReaderSettings()));
  // An index just past the end or below zero gives a null pointer, not an exception, so callers
  // have to check the result.
  EXPECT_EQ(list->Items(1), nullptr);
  EXPECT_EQ(list->Items(-1), nullptr);
}

} // namespace
