// The reader facade: forwarding, the reader list and its search, the choice
// of reader, handler chaining and the stored choice.
#include "readers/facade/CardReader.h"
#include "readers/facade/CardReaderServices.h"
#include "readers/facade/NoCardReader.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedCardReader.h"

#include "library/core/QXAppIdentity.h"
#include "library/core/QXRegistry.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using qxtest::TSimulatedCardReader;

// A second reader class with settings of its own.
class TOtherSimulatedSettings : public qxtest::TCustomSimulatedSettings {
  QX_DECLARE_CLASS(TOtherSimulatedSettings, qxtest::TCustomSimulatedSettings)
};

class TOtherSimulatedReader : public qxtest::TCustomSimulatedCardReader {
  QX_DECLARE_CLASS(TOtherSimulatedReader, qxtest::TCustomSimulatedCardReader)
public:
  TOtherSimulatedReader() = default;
  // The settings class ties stored settings to a reader class, so each reader class needs one of
  // its own; the tests rely on it to get from settings back to the reader.
  const TQXClassInfo *GetSettingsClass() override { return &TOtherSimulatedSettings::ClassInfo(); }
};

// Settings of a reader class that is not registered.
class TOrphanSettings : public TCardReaderSettings {
  QX_DECLARE_CLASS(TOrphanSettings, TCardReaderSettings)
public:
  QString GetText() const override { return {}; }
  bool Equals(const TCardReaderSettings *) const override { return false; }
};

// Gives the first living reader of the class, or null if there is none. InstantiateReaders must
// have run before, because the fixture uses the result without a check.
template <class T> T *Instance() {
  for (TCustomQXCardReader *reader : CardReaderInstances())
    if (auto *found = dynamic_cast<T *>(reader))
      return found;
  return nullptr;
}

// These are the same bytes the facade keeps in the registry, so tests can compare them with
// StoredChoice or store them themselves.
QByteArray StreamOf(const TCardReaderSettings &settings) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  settings.SaveToStream(buffer);
  return buffer.data();
}

QStringList Names(TCardReaderList *list) {
  QStringList names;
  for (int i = 0; i < list->Count(); ++i)
    names << list->Items(i)->GetName();
  return names;
}

// The placeholder comes with the reader services.
void RegisterReaders() {
  // The tests expect the devices in this order of registration, A and B before C. The second
  // settings class is registered as well because a stored choice names its class.
  qxtest::RegisterSimulatedCardReader();
  RegisterCardReader(TOtherSimulatedReader::ClassInfo());
  RegisterClass(TOtherSimulatedSettings::ClassInfo());
}

// The facade over the placeholder, a simulated reader with a contact device
// "A" and a Mifare device "B", and a second class with the Mifare device "C".
class Facade : public ::testing::Test {
protected:
  // Declared before the facade and therefore destroyed after it, so the services are still there
  // while the facade frees its readers.
  TCardReaderServices readers;
  std::unique_ptr<TCardReader> facade;
  // Both pointers are borrowed from the facade, which frees the readers it made. After
  // facade.reset() they dangle until NewFacade sets them again.
  TSimulatedCardReader *sim = nullptr;
  TOtherSimulatedReader *other = nullptr;
  int changes = 0;

  void SetUp() override {
    RegisterReaders();
    facade = NewFacade();
  }

  // The readers have to exist before Instance can find them, and they get their devices before
  // anything asks for the reader list, which is built once and then kept.
  std::unique_ptr<TCardReader> NewFacade() {
    auto result = QXCreate<TCardReader>();
    result->InstantiateReaders();
    sim = Instance<TSimulatedCardReader>();
    other = Instance<TOtherSimulatedReader>();
    sim->Devices = {{QStringLiteral("A"), 0},
                    {QStringLiteral("B"), CardReaderCapMifare | CardReaderCapCardEvents}};
    other->Devices = {{QStringLiteral("C"), CardReaderCapMifare}};
    // The capture holds the new object itself, because the member of the same name is not assigned
    // until this function has returned. Only events sent by the facade are counted.
    result->OnCardReaderChange = [this, facade = result.get()](TObject *Sender) {
      changes += Sender == facade;
    };
    return result;
  }

  // The application key in the test's own registry.
  static std::unique_ptr<TRegistry> AppKey() {
    // A new registry object is opened for each access and the key is created if missing, so a test
    // can look for the value before anything was stored.
    auto registry = std::make_unique<TRegistry>();
    EXPECT_TRUE(registry->OpenKey(GetAppRegKey(HKEY_CURRENT_USER), true));
    return registry;
  }
  static bool HasStoredChoice() { return AppKey()->ValueExists(QStringLiteral("SmartCardReader")); }
  static QByteArray StoredChoice() { return AppKey()->ReadBinaryData(QStringLiteral("SmartCardReader")); }
  static void StoreChoice(const QByteArray &bytes) {
    AppKey()->WriteBinaryData(QStringLiteral("SmartCardReader"), bytes);
  }

  // The device is an index into Devices of this reader, not into the list of the facade: C is
  // device 0 here but entry 2 there. The cast requires a settings class derived from
  // TCustomSimulatedSettings.
  std::unique_ptr<TCardReaderSettings> SettingsOf(qxtest::TCustomSimulatedCardReader *reader, int device) {
    auto settings = TCardReaderSettings::CreateOfClass(*reader->GetSettingsClass(), reader);
    static_cast<qxtest::TCustomSimulatedSettings *>(settings.get())->Device = device;
    return settings;
  }
};

TEST_F(Facade, WithoutActiveReaderEveryOperationFails) {
  auto dialogs = qxtest::InstallFakeDialogService();
  EXPECT_EQ(facade->GetName(), "ohne");
  EXPECT_EQ(facade->GetCapabilities(), 0);
  TCardReaderInfo info;
  facade->GetInfo(info);
  EXPECT_EQ(info.Manufacturer, "Unbekannter Hersteller");
  EXPECT_EQ(info.Hardware, "Unbekannte Hardware");
  EXPECT_EQ(info.Firmware, "Unbekannte Firmware");
  EXPECT_EQ(facade->GetReaderSettings(), nullptr);
  EXPECT_EQ(facade->GetSettingsClass(), nullptr);
  EXPECT_FALSE(facade->GetCardActive());
  EXPECT_FALSE(facade->GetActive());
  EXPECT_FALSE(facade->IsAvailable());
  EXPECT_FALSE(facade->GetAborted());
  EXPECT_EQ(facade->GetErrorCode(), 1);
  EXPECT_EQ(facade->GetErrorText(), "Unbekannter Fehler:        1 (TCardReader)");
  EXPECT_EQ(facade->GetErrorSource(), &TCardReader::ClassInfo());
  EXPECT_EQ(facade->GetSmartCardType(), TSmartCardType::SCT_UNKNOWN);
  EXPECT_EQ(facade->GetCardType(), CardTypeFromCode(CardTypeCode(TQXCardType::qxEmpty)));
  EXPECT_EQ(facade->GetCardUserCode(), CardUserCode(TQXCardUser::uUnknown));
  EXPECT_EQ(facade->GetInfoText(), "");
  QByteArray data;
  TProtectionFlags flags{};
  quint8 counter = 0;
  // Without a reader each of these must return 1, the same code GetErrorCode reports.
  const quint8 results[] = {facade->ReadData(0, 4, data),
                            facade->WriteData(0, "ab"),
                            facade->ReadProtection(flags),
                            facade->WriteProtection(flags),
                            facade->ReadErrorCounter(counter),
                            facade->PresentPIN(3, "123"),
                            facade->ChangePINBytes(3, 1, 2, 3),
                            facade->GetUID(data),
                            facade->MifareAuthenticateDefault(TMifareKeyKind::Transport, 1),
                            facade->VerifyKey(TMifareKeyKind::KeyA, 4, "key")};
  for (quint8 result : results)
    EXPECT_EQ(result, 1);
  // Code 0 means success when a reader is active; here even 0 is refused, and no box appears
  // although messages are asked for.
  EXPECT_FALSE(facade->CheckResultCode(0, true));
  EXPECT_FALSE(facade->CheckResult(0, true));
  TCountedWords words;
  TWordBlock block;
  // The word functions report 249 instead of 1 when there is no reader, so callers cannot test for
  // a single code.
  EXPECT_EQ(facade->ReadWords(0, words), 249);
  EXPECT_EQ(facade->ReadWordBlock(0, block), 249);
  EXPECT_TRUE(dialogs->Boxes.empty());
  EXPECT_TRUE(dialogs->ModelessMessages.empty()) << "no reader search without a selection";
}

TEST_F(Facade, ForwardsToTheActiveReader) {
  auto dialogs = qxtest::InstallFakeDialogService();
  // The entries are A, B, C, so index 1 is the second device of sim.
  ASSERT_TRUE(facade->SelectIndex(1));
  sim->InsertCard(QByteArray("0123456789"), TSmartCardType::SCT_SLE_4442);
  EXPECT_EQ(facade->ActiveReader(), sim);
  EXPECT_EQ(facade->GetName(), "B");
  EXPECT_EQ(facade->GetCapabilities(), CardReaderCapMifare | CardReaderCapCardEvents);
  EXPECT_TRUE(facade->GetCardActive());
  EXPECT_TRUE(facade->IsSLE4442());
  QByteArray data;
  // Three bytes from address 2 of "0123456789" are "234".
  EXPECT_EQ(facade->ReadData(2, 3, data), 0);
  EXPECT_EQ(data, "234");
  // The error is set for the next call only; the facade then has to pass on code, text and source
  // of the reader unchanged.
  sim->FailNext("ReadData", qxtest::SimAddressError);
  EXPECT_EQ(facade->ReadData(0, 1, data), qxtest::SimAddressError);
  EXPECT_EQ(facade->GetErrorCode(), qxtest::SimAddressError);
  EXPECT_EQ(facade->GetErrorSource(), &TSimulatedCardReader::ClassInfo());
  EXPECT_EQ(facade->GetErrorText(), "Adresse außerhalb des Kartenspeichers");
  sim->Calls.clear();
  // Only as many characters as the length says are used: with 3, "12345" becomes the bytes 31 32
  // 33 of "123".
  facade->PresentPIN(3, "12345");
  EXPECT_EQ(sim->Calls, QStringList{"PresentPINBytes 3 313233"});
  // The second argument asks for a message, so the text of the reader for this code appears in a
  // box.
  EXPECT_FALSE(facade->CheckResult(qxtest::SimWrongPIN, true));
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Text, "Falsche PIN");
}

TEST_F(Facade, ListSpansAllReaderClassesUnderABusyMessage) {
  auto dialogs = qxtest::InstallFakeDialogService();
  TCardReaderList *list = facade->GetReaderList();
  EXPECT_EQ(Names(list), (QStringList{"A", "B", "C"})) << "the placeholder only on request";
  EXPECT_EQ(facade->GetReaderList(), list) << "built once";
  // Two requests but a single busy message: the second one got the finished list without a search.
  ASSERT_EQ(dialogs->ModelessMessages.size(), 1u);
  EXPECT_EQ(dialogs->ModelessMessages[0].Text, "Kartenleser werden gesucht, bitte warten...");
  EXPECT_TRUE(dialogs->ModelessMessages[0].Buttons.Contains(mbCancel));
  EXPECT_FALSE(dialogs->ModelessShown());

  // The changed setting makes the facade build the list again, so it is fetched anew. The
  // placeholder takes index 0 and moves the other entries up by one.
  facade->SetIncludeNoReader(true);
  EXPECT_EQ(Names(facade->GetReaderList()), (QStringList{"ohne", "A", "B", "C"}));
}

TEST_F(Facade, CancelEndsTheSearchAfterTheReaderClassBeingSearched) {
  auto dialogs = qxtest::InstallFakeDialogService();
  // The click comes while sim is being searched. Its devices still enter the list, but the next
  // class is no longer asked, so C is missing.
  sim->OnSearch = [&] { dialogs->ClickModeless(mbCancel); };
  EXPECT_EQ(Names(facade->GetReaderList()), (QStringList{"A", "B"}));
  EXPECT_EQ(Names(facade->GetReaderList()), (QStringList{"A", "B"})) << "the partial list stays";
  // Index 2 would be C in the full list; in the partial one it lies beyond the end.
  EXPECT_EQ(facade->SelectIndex(2), false);
  facade->SetIncludeNoReader(true);
  // Changing the setting drops the partial list, and the new one runs through to C.
  EXPECT_EQ(Names(facade->GetReaderList()), (QStringList{"ohne", "A", "B", "C"}));
}

TEST_F(Facade, SelectByCapabilitiesTakesTheFirstFittingDevice) {
  // A comes first but has no Mifare capability, so B is taken.
  ASSERT_TRUE(facade->SelectByCapabilities(CardReaderCapMifare));
  EXPECT_EQ(facade->ActiveReader(), sim);
  EXPECT_EQ(facade->GetName(), "B");
  // A choice by capabilities sets no list index; code that needs the reader has to ask
  // ActiveReader.
  EXPECT_EQ(facade->SelectedIndex(), -1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(StoredChoice(), StreamOf(*sim->GetReaderSettings()));

  EXPECT_TRUE(facade->SelectByCapabilities(CardReaderCapMifare));
  EXPECT_EQ(changes, 1) << "an available reader that fits stays";

  sim->Devices[1].Available = false;
  EXPECT_TRUE(facade->SelectByCapabilities(CardReaderCapMifare));
  EXPECT_EQ(changes, 2) << "an unavailable one is chosen anew";

  // Zero demands nothing, so the first device, A, fits.
  EXPECT_TRUE(facade->SelectByCapabilities(0));
  EXPECT_EQ(facade->GetName(), "A");
  // One device must have all the bits asked for; having some of them is not enough.
  EXPECT_FALSE(facade->SelectByCapabilities(CardReaderCapMifare | 1));
}

TEST_F(Facade, ThePlaceholderIsNeverFoundByCapabilities) {
  sim->Devices.clear();
  other->Devices.clear();
  facade->SetIncludeNoReader(true);
  EXPECT_FALSE(facade->SelectByCapabilities(CardReaderCapMifare));
  // The placeholder would satisfy a demand for nothing, which is why it has to be left out
  // explicitly.
  EXPECT_FALSE(facade->SelectByCapabilities(0));
  EXPECT_EQ(facade->ActiveReader(), nullptr);
  EXPECT_EQ(changes, 0);

  // Chosen as "ohne" (or restored so), it does not count as a reader either.
  ASSERT_TRUE(facade->SelectIndex(0));
  EXPECT_EQ(facade->GetName(), "ohne");
  EXPECT_TRUE(facade->IsAvailable());
  EXPECT_FALSE(facade->SelectByCapabilities(0));
  sim->Devices = {{QStringLiteral("A")}};
  // A reader keeps the device list it has found, so new Devices take effect only after this call.
  sim->ForgetReaderList();
  EXPECT_TRUE(facade->SelectByCapabilities(0));
  EXPECT_EQ(facade->ActiveReader(), sim);
}

TEST_F(Facade, SelectIndexEdgeCases) {
  struct TStep {
    int Index;
    bool Result;
    const char *Name; // of the active reader afterwards
    int Changes;
  };
  // The steps build on each other: Name and Changes are the state after the step, with Changes
  // counted from the start. A refused index leaves both as they were.
  const TStep steps[] = {
      {5, false, "ohne", 0},  // beyond the list: nothing happens
      {-2, false, "ohne", 0}, // invalid
      {2, true, "C", 1},      // the other class
      {2, true, "C", 1},      // the same entry again: no change
      {0, true, "A", 2},      //
      {-1, true, "ohne", 3},  // no reader
      {-1, true, "ohne", 4},  // -1 counts as changed every time
      {3, false, "ohne", 4},
  };
  for (const TStep &step : steps) {
    EXPECT_EQ(facade->SelectIndex(step.Index), step.Result) << step.Index;
    EXPECT_EQ(facade->GetName(), step.Name) << step.Index;
    EXPECT_EQ(changes, step.Changes) << step.Index;
  }
  // The steps with C and A had stored a choice, so the value was deleted by the later -1.
  EXPECT_FALSE(HasStoredChoice()) << "no reader: the stored choice is removed";
}

TEST_F(Facade, ChangeOfReaderKeepsTheFacadeOpenOrClosed) {
  ASSERT_TRUE(facade->SelectIndex(0));
  EXPECT_EQ(facade->Activate(), 0);
  EXPECT_TRUE(sim->GetActive());
  sim->Calls.clear();
  // The facade is open, so the change closes sim and opens the reader of C.
  ASSERT_TRUE(facade->SelectIndex(2));
  EXPECT_EQ(sim->Calls, QStringList{"SetActive 0"});
  EXPECT_TRUE(other->GetActive());
  EXPECT_TRUE(facade->GetActive());
  facade->Deactivate();
  // After Deactivate the same change must open nothing.
  ASSERT_TRUE(facade->SelectIndex(1));
  EXPECT_FALSE(sim->GetActive());
}

TEST_F(Facade, CardEventsChainTheReadersHandlerAndTheFacades) {
  QStringList events;
  // These handlers belong to the reader and are set before it is chosen; the facade has to call
  // them first and then its own, with the reader as Sender.
  sim->OnCardInserted = [&](TObject *Sender) { events << (Sender == sim ? "reader inserted" : "?"); };
  sim->OnProgress = [&](TObject *, int, int Done, bool &) {
    events << QStringLiteral("reader progress %1").arg(Done);
  };
  facade->OnCardInserted = [&](TObject *Sender) { events << (Sender == sim ? "facade inserted" : "?"); };
  facade->OnProgress = [&](TObject *Sender, int, int Done, bool &Continue) {
    events << QStringLiteral("facade progress %1").arg(Done);
    // Continue stays true for part 0 and becomes false for part 1, so of the three parts the third
    // is never reported and the read ends as aborted.
    Continue = Sender == sim && Done == 0;
  };
  ASSERT_TRUE(facade->SelectIndex(0));
  // The card manager replaces the facade's handlers after the change of reader.
  facade->OnCardRemoved = [&](TObject *Sender) { events << (Sender == sim ? "facade removed" : "?"); };

  sim->InsertCard(QByteArray(64, 0), TSmartCardType::SCT_I2C_2K);
  sim->ProgressParts = 3;
  QByteArray data;
  EXPECT_EQ(facade->ReadData(0, 8, data), qxtest::SimAborted) << "the facade's handler stopped the transfer";
  // The reader has no handler of its own for removal, so only the one of the facade is expected.
  sim->RemoveCard();
  EXPECT_EQ(events,
            (QStringList{"reader inserted", "facade inserted", "reader progress 0", "facade progress 0",
                         "reader progress 1", "facade progress 1", "facade removed"}));

  events.clear();
  // Leaving a reader must give it back its own handlers, or its events would still reach the
  // facade.
  ASSERT_TRUE(facade->SelectIndex(2));
  sim->InsertCard({}, TSmartCardType::SCT_I2C_2K);
  EXPECT_EQ(events, QStringList{"reader inserted"}) << "the old reader has its own handlers back";
  other->InsertCard({}, TSmartCardType::SCT_I2C_2K);
  // The handler names only sim, so the "?" shows that the event came through with the new reader
  // as Sender.
  EXPECT_EQ(events, (QStringList{"reader inserted", "?"})) << "the new reader reaches the facade";
}

TEST_F(Facade, AHandlerMayChangeTheReaderWhileItRuns) {
  ASSERT_TRUE(facade->SelectIndex(0));
  // The change takes the facade's handler off sim while that very handler is running, so the call
  // in progress must survive the exchange.
  facade->OnCardInserted = [&](TObject *) { facade->SelectIndex(2); };
  sim->InsertCard({}, TSmartCardType::SCT_I2C_2K);
  EXPECT_EQ(facade->ActiveReader(), other);
  // The reader had no handler before it was chosen and must end up with none.
  EXPECT_FALSE(sim->OnCardInserted);
}

TEST_F(Facade, SelectBySettingsOpensTheDeviceOnceToTestIt) {
  EXPECT_FALSE(facade->SelectBySettings(nullptr));
  auto settingsB = SettingsOf(sim, 1);
  ASSERT_TRUE(facade->SelectBySettings(settingsB.get()));
  EXPECT_EQ(facade->GetName(), "B");
  // The device is opened as a test and closed again because the facade was closed.
  EXPECT_EQ(sim->Calls, (QStringList{"SetActive 1", "SetActive 0"})) << "a closed facade stays closed";
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(StoredChoice(), StreamOf(*settingsB));

  sim->Calls.clear();
  // False here means that nothing changed, not that something failed; the reader is not even
  // opened.
  EXPECT_FALSE(facade->SelectBySettings(SettingsOf(sim, 1).get())) << "the same device";
  EXPECT_TRUE(sim->Calls.isEmpty());

  sim->Devices[0].OpenResult = qxtest::SimOpenFailed;
  EXPECT_FALSE(facade->SelectBySettings(SettingsOf(sim, 0).get()));
  EXPECT_EQ(facade->ActiveReader(), sim) << "the instance stays the active reader";
  // The settings were already taken over when opening failed, so the reader now stands on A
  // although the call returned false and no change was reported.
  EXPECT_EQ(facade->GetName(), "A");
  EXPECT_EQ(changes, 1);

  auto orphan = QXCreate<TOrphanSettings>();
  // No reader gives TOrphanSettings as its settings class, so there is nothing to select.
  EXPECT_FALSE(facade->SelectBySettings(orphan.get())) << "no reader for these settings";
}

TEST_F(Facade, StoredChoiceRoundTrip) {
  ASSERT_TRUE(facade->SelectIndex(2));
  const QByteArray stored = StoredChoice();
  EXPECT_EQ(stored, StreamOf(*SettingsOf(other, 0)));
  // This also frees sim and other; NewFacade below sets both again.
  facade.reset();
  EXPECT_EQ(CardReaderInstances().size(), 0u) << "the facade frees the instances it made";

  facade = NewFacade();
  facade->LoadSelection();
  EXPECT_EQ(facade->ActiveReader(), other);
  EXPECT_EQ(facade->GetName(), "C");
  // Loading a choice leaves the facade closed, as selecting by settings does.
  EXPECT_FALSE(facade->GetActive());
  EXPECT_EQ(StoredChoice(), stored);
}

TEST_F(Facade, StoredDeviceThatCannotOpenFallsBackToTheFirstEntry) {
  StoreChoice(StreamOf(*SettingsOf(other, 0)));
  other->Devices[0].OpenResult = qxtest::SimOpenFailed;
  facade->LoadSelection();
  // The stored C cannot be opened, so the first entry of the list, A, is selected instead.
  EXPECT_EQ(facade->SelectedIndex(), 0);
  EXPECT_EQ(facade->GetName(), "A");
}

TEST_F(Facade, DamagedStoredChoiceSelectsNothingAndIsLogged) {
  auto sink = std::make_shared<TQXMemoryLogSink>();
  AddLogSink(sink);
  // Without this no lines would reach the sink, and the cases that expect a log entry would fail.
  ComponentLogger()->SetEnabled(true);
  const QByteArray name = "TSimulatedReaderSettings";
  // The stored bytes are a length of four bytes, lowest first, then the class name and the fields.
  // 18000000 is 24, the length of "TSimulatedReaderSettings"; 07000000 fits "TNobody". Data too
  // short to hold a length counts as no choice and is not logged.
  const struct {
    const char *What;
    QByteArray Bytes;
    bool Logged;
  } cases[] = {
      {"empty", {}, false},
      {"shorter than a length", QByteArray::fromHex("180000"), false},
      {"length beyond the end", QByteArray::fromHex("FF000000") + name, true},
      {"negative length", QByteArray::fromHex("FFFFFFFF") + name, true},
      {"field missing", QByteArray::fromHex("18000000") + name + QByteArray::fromHex("01"), true},
      {"unknown class", QByteArray::fromHex("07000000") + "TNobody" + QByteArray::fromHex("00000000"), true},
  };
  for (const auto &c : cases) {
    sink->Clear();
    StoreChoice(c.Bytes);
    EXPECT_NO_THROW(facade->LoadSelection()) << c.What;
    EXPECT_EQ(facade->ActiveReader(), nullptr) << c.What;
    EXPECT_EQ(changes, 0) << c.What;
    EXPECT_EQ(sink->Lines().join('\n').contains("Stored reader choice ignored"), c.Logged) << c.What;
  }
  // A value of another registry type must be survived just like damaged bytes.
  AppKey()->WriteString(QStringLiteral("SmartCardReader"), QStringLiteral("kein Binärwert"));
  EXPECT_NO_THROW(facade->LoadSelection());
  EXPECT_EQ(facade->ActiveReader(), nullptr);
  // The sink was added to the shared log and would otherwise go on collecting in later tests.
  RemoveLogSink(sink);
}

TEST_F(Facade, MissingStoredChoiceSelectsNothing) {
  facade->LoadSelection();
  EXPECT_EQ(facade->ActiveReader(), nullptr);
  EXPECT_EQ(changes, 0);
}

TEST_F(Facade, ReadWordsHighByteFirst) {
  ASSERT_TRUE(facade->SelectIndex(0));
  QByteArray memory;
  // Each byte holds its own address, so a word shows where it was read: word 2 is bytes 4 and 5,
  // 0x0405.
  for (int i = 0; i < 96; ++i)
    memory.append(char(i));
  sim->InsertCard(memory, TSmartCardType::SCT_I2C_2K);

  TCountedWords words;
  words.Count = 3;
  EXPECT_EQ(facade->ReadWords(2, words), 0);
  EXPECT_EQ(words.Count, 3);
  EXPECT_EQ(words.Words[0], 0x0405);
  EXPECT_EQ(words.Words[2], 0x0809);

  words.Count = 40;
  EXPECT_EQ(facade->ReadWords(0, words), 0);
  // Count is both request and result: 40 is cut to 32 and written back. The last word, 31, is
  // bytes 62 and 63, 0x3E3F.
  EXPECT_EQ(words.Count, 32) << "at most 32 words";
  EXPECT_EQ(words.Words[31], 0x3E3F);

  words.Count = 3;
  // Word 47 is bytes 94 and 95, the last of the 96, so three words from there run past the end.
  EXPECT_EQ(facade->ReadWords(47, words), 3) << "beyond the card";
  // Word 0x8000 starts at byte 0x10000, which no longer fits in 16 bits; it must raise an error
  // and not wrap to address 0.
  EXPECT_THROW(facade->ReadWords(0x8000, words), ERangeError) << "byte address beyond 16 bits";

  TWordBlock block;
  // A block is 16 words or 32 bytes, so block 1 runs from byte 0x20 to 0x3F, and block 3 would
  // start at 96, just beyond the card.
  EXPECT_EQ(facade->ReadWordBlock(1, block), 0);
  EXPECT_EQ(block[0], 0x2021);
  EXPECT_EQ(block[15], 0x3E3F);
  EXPECT_EQ(facade->ReadWordBlock(3, block), 3);
}

TEST_F(Facade, AutoSearchSelectsTheFirstEntryAfterASuccessfulSearch) {
  EXPECT_FALSE(facade->AutoSearch());
  EXPECT_EQ(changes, 0);
  other->AutoSearchResult = true;
  EXPECT_TRUE(facade->AutoSearch());
  // The search of the second class succeeded, yet the first entry of the whole list is selected.
  EXPECT_EQ(facade->SelectedIndex(), 0);
  // Every search asks sim too: once in the failed attempt and once in the successful one.
  EXPECT_EQ(sim->Calls.count("AutoSearch"), 2);
}

TEST_F(Facade, ApplicationNameDefaultsToTheProduct) {
  EXPECT_EQ(facade->ApplicationName(), GetProductName());
  facade->SetApplicationName(QStringLiteral("Kasse"));
  EXPECT_EQ(facade->ApplicationName(), "Kasse");
}

TEST(FacadeLifetime, DestroyedFacadeLeavesForeignReadersWithTheirOwnHandlers) {
  const TCardReaderServices readers;
  RegisterReaders();
  auto own = QXCreate<TSimulatedCardReader>();
  own->Devices = {{QStringLiteral("A"), CardReaderCapMifare}};
  int ownEvents = 0, facadeEvents = 0;
  own->OnCardInserted = [&](TObject *) { ++ownEvents; };
  auto facade = QXCreate<TCardReader>();
  facade->OnCardInserted = [&](TObject *) { ++facadeEvents; };
  ASSERT_TRUE(facade->SelectByCapabilities(CardReaderCapMifare));
  EXPECT_EQ(facade->ActiveReader(), own.get());
  // The three are own, the placeholder and the second class. The facade makes instances only for
  // classes that have none yet, so there is no second TSimulatedCardReader.
  EXPECT_EQ(CardReaderInstances().size(), 3u);
  facade.reset();
  // The facade frees what it made and leaves a reader made by others to its owner.
  EXPECT_EQ(CardReaderInstances(), std::vector<TCustomQXCardReader *>{own.get()});
  own->InsertCard({}, TSmartCardType::SCT_I2C_2K);
  EXPECT_EQ(ownEvents, 1);
  EXPECT_EQ(facadeEvents, 0);
}

TEST(FacadeLifetime, DestroyedActiveReaderIsForgotten) {
  const TCardReaderServices readers;
  RegisterReaders();
  auto facade = QXCreate<TCardReader>();
  auto reader = QXCreate<TSimulatedCardReader>();
  reader->Devices = {{QStringLiteral("A"), 0}};
  ASSERT_TRUE(facade->SelectByCapabilities(0));
  // The reader goes while it is active; the facade must drop its pointer and then behave as if
  // none had been selected.
  reader.reset();
  EXPECT_EQ(facade->ActiveReader(), nullptr);
  EXPECT_EQ(facade->GetName(), "ohne");
}

TEST(FacadeLifetime, TheAccessorGivesTheFacadeOfTheReaderServicesWhileTheyLive) {
  // Holds only while no TCardReaderServices is alive, so a test that left one behind would show up
  // here.
  EXPECT_EQ(CardReader(), nullptr);
  auto readers = std::make_unique<TCardReaderServices>();
  const auto other = QXCreate<TCardReader>();
  ASSERT_NE(CardReader(), nullptr);
  EXPECT_EQ(CardReader(), readers->Facade());
  // A facade created separately does not take the place of the one the services own.
  EXPECT_NE(CardReader(), other.get());
  qxtest::RegisterSimulatedCardReader();
  CardReader()->InstantiateReaders();
  // Only the placeholder and the simulated class are registered here, hence two.
  EXPECT_EQ(CardReaderInstances().size(), 2u);
  readers.reset(); // the facade frees the instances it made
  EXPECT_EQ(CardReader(), nullptr);
  // The registered classes go with the services, so RegisterReaders has to run again for each new
  // TCardReaderServices.
  EXPECT_TRUE(CardReaderClasses().empty());
  EXPECT_TRUE(CardReaderInstances().empty());
}

} // namespace
