// The PC/SC connector against the in-memory smart-card subsystem: reader
// list and selection, the status thread and its events on the main thread,
// attributes, closing, and a daemon that stops and comes back.
#include "readers/transport/PCSCConnector.h"
#include "tests/readers/transport/fake/FakePcscApi.h"
#include "tests/readers/transport/fake/ProcessEvents.h"
#include "tools/virtualcard/VirtualSle4442Card.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <reader.h>

using namespace pcscfake;

namespace {

// The two names differ only by the -CL part, so a reader has to be picked by its whole name.
const QString ReaderA = QStringLiteral("OMNIKEY CardMan 5x21-CL 00 00");
const QString ReaderB = QStringLiteral("OMNIKEY CardMan 5x21 00 00");

// Exposes the state processing for tests that need transitions the subsystem cannot be made to show.
class TestConnector : public TPCSCConnector {
public:
  using TPCSCConnector::ProcessReaderState;
  using TPCSCConnector::TPCSCConnector;
};

// Each test gets its own fake subsystem and a closed connector on top of it. The callbacks turn
// events into words in m_Events, and the tests compare that list as a whole, so a missing, extra
// or misplaced event fails them.
class PCSCConnectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_Connector = std::make_unique<TestConnector>(nullptr, m_Api);
    // Builds one callback per event name. Besides recording, each call checks that the connector
    // itself is the sender and that it runs on the main thread, so every test that sees an event
    // also tests the hand-over from the status thread.
    const auto record = [this](const char *name) {
      return [this, name](TObject *sender) {
        EXPECT_EQ(sender, m_Connector.get());
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        m_Events.append(QString::fromLatin1(name));
      };
    };
    m_Connector->SetOnCardInserted(record("inserted"));
    m_Connector->SetOnCardActive(record("active"));
    m_Connector->SetOnCardRemoved(record("removed"));
    m_Connector->SetOnCardInvalid(record("invalid"));
    m_Connector->SetOnReaderWaiting(record("waiting"));
    // Errors go into a list of their own, so a test can demand that a sequence of events came
    // without any failure.
    m_Connector->SetOnError([this](TObject *, TErrSource source, uint32_t code) {
      m_Errors.append({source, code});
    });
  }

  // Selects ReaderA among the attached readers and opens the connector.
  void OpenReaderA() {
    // The readers must be attached before the list is fetched, and the list fetched before
    // selecting, because the selection is an index into it. The index is looked up by name, so no
    // order of the list is assumed. A failed ASSERT only leaves this helper, which is why callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    m_Api->AddReader(ReaderA);
    m_Api->AddReader(ReaderB);
    ASSERT_TRUE(m_Connector->UpdateReaderList());
    m_Connector->SetUseReaderNum(static_cast<int>(m_Connector->ReaderList().indexOf(ReaderA)));
    ASSERT_EQ(m_Connector->SelectedReader(), ReaderA);
    ASSERT_TRUE(m_Connector->Open());
    ASSERT_TRUE(m_Connector->Opened());
  }

  // The expected list holds everything since the last clear, not just the news. With "waiting"
  // already recorded, waiting for {"waiting", "inserted", "active"} runs the event loop until two
  // more events are in, then compares the order too.
  bool WaitForEvents(const QStringList &expected) {
    return ProcessEventsUntil([&] { return m_Events.size() >= expected.size(); }) && m_Events == expected;
  }

  struct Error {
    TErrSource source;
    uint32_t code;
    bool operator==(const Error &) const = default;
  };

  // Shared with the connector, so a card inserted here is what the connector sees.
  std::shared_ptr<FakePcscApi> m_Api = std::make_shared<FakePcscApi>();
  std::unique_ptr<TestConnector> m_Connector;
  QStringList m_Events;
  QList<Error> m_Errors;
};

TEST_F(PCSCConnectorTest, WithoutReaderNothingIsSelected) {
  EXPECT_FALSE(m_Connector->UpdateReaderList());
  EXPECT_EQ(m_Connector->NumReaders(), 0);
  // Index 0 is already out of range on an empty list and gives -1, the value for no selection.
  m_Connector->SetUseReaderNum(0);
  EXPECT_EQ(m_Connector->UseReaderNum(), -1);
  EXPECT_TRUE(m_Connector->SelectedReader().isEmpty());
  EXPECT_FALSE(m_Connector->Open());
  EXPECT_FALSE(m_Connector->Connect());
  EXPECT_TRUE(m_Errors.isEmpty()); // no reader is no failure
}

TEST_F(PCSCConnectorTest, ReaderListKeepsElevenAndWhatTheHandlerLeaves) {
  // Thirteen readers, "Reader 00" to "Reader 12", are two more than the limit. The first eleven,
  // 00 to 10, are kept; the handler then drops the two that end in 0, which leaves 01 to 09.
  for (int i = 0; i < 13; ++i)
    m_Api->AddReader(QStringLiteral("Reader %1").arg(i, 2, 10, QChar('0')));
  bool handled = false;
  m_Connector->SetOnReaderListChange([&](TObject *) {
    handled = true;
    EXPECT_EQ(m_Connector->ReaderList().size(), TCustomPCSCConnector::MaxReaders);
    // The handler edits the connector's own list, and NumReaders and the indexes follow what it
    // leaves. The limit has been applied by then, so the removed names are not replaced by "Reader
    // 11" or "Reader 12".
    m_Connector->ReaderList().removeIf([](const QString &name) { return name.endsWith('0'); });
  });
  ASSERT_TRUE(m_Connector->UpdateReaderList());
  EXPECT_TRUE(handled);
  EXPECT_EQ(m_Connector->NumReaders(), 9); // "Reader 00" and "Reader 10" removed
  EXPECT_EQ(m_Connector->ReaderList().first(), QStringLiteral("Reader 01"));
  EXPECT_EQ(m_Connector->ReaderList().last(), QStringLiteral("Reader 09"));
}

TEST_F(PCSCConnectorTest, SelectingAReader) {
  ASSERT_NO_FATAL_FAILURE(OpenReaderA());
  const int selected = m_Connector->UseReaderNum();
  m_Connector->SetUseReaderNum(selected); // unchanged: stays open
  EXPECT_TRUE(m_Connector->Opened());
  // A number beyond the list clears the selection and also closes the connector, unlike the
  // repeated number above.
  m_Connector->SetUseReaderNum(0x7FFFFFFF);
  EXPECT_EQ(m_Connector->UseReaderNum(), -1);
  EXPECT_TRUE(m_Connector->SelectedReader().isEmpty());
  EXPECT_FALSE(m_Connector->Opened());
  // With two readers the index is 0 or 1, so 1 - selected is the other one.
  m_Connector->SetUseReaderNum(1 - selected);
  EXPECT_EQ(m_Connector->SelectedReader(), ReaderB);
}

TEST_F(PCSCConnectorTest, InsertAndRemoveOnTheMainThread) {
  ASSERT_NO_FATAL_FAILURE(OpenReaderA());
  // The empty reader has to be reported before the card goes in; otherwise the first report could
  // already show the card and "waiting" would be missing.
  ASSERT_TRUE(WaitForEvents({"waiting"}));
  virtualcard::VirtualSle4442Card card(QByteArray::fromHex("FFFFFF"));
  m_Api->Insert(ReaderA, card);
  ASSERT_TRUE(WaitForEvents({"waiting", "inserted", "active"}));
  EXPECT_TRUE(m_Connector->Connected());
  // Both protocols are offered on connecting and the card settles on T=0, which AttrProtocol
  // reports below.
  EXPECT_EQ(m_Api->LastPreferredProtocols(), DWORD(SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1));
  // The driver supports no attribute: ATR from the card's status, protocol from the connect.
  EXPECT_EQ(m_Connector->AttrCardATR(), card.Atr());
  EXPECT_EQ(m_Connector->AttrProtocol(), SCARD_PROTOCOL_T0);
  EXPECT_TRUE(m_Connector->AttrICCType().isEmpty());
  EXPECT_TRUE(m_Connector->AttrVendorName().isEmpty());
  EXPECT_TRUE(m_Connector->ReaderState() & SCARD_STATE_PRESENT);

  m_Api->Remove(ReaderA);
  // A removal gives two events: the card is gone, and the reader is empty again. ATR and protocol
  // are reset with it.
  ASSERT_TRUE(WaitForEvents({"waiting", "inserted", "active", "removed", "waiting"}));
  EXPECT_FALSE(m_Connector->Connected());
  EXPECT_TRUE(m_Connector->AttrCardATR().isEmpty());
  EXPECT_EQ(m_Connector->AttrProtocol(), 0);
  EXPECT_TRUE(m_Errors.isEmpty());
}

TEST_F(PCSCConnectorTest, AttributesTheDriverSupports) {
  // This ATR differs from the card's own, so the check below shows that the driver's attribute
  // wins over the card status.
  m_Api->SetAttribute(SCARD_ATTR_ATR_STRING, QByteArray::fromHex("3B0102"));
  // The length is given because the data has a null inside: 10 characters, the null and 4 more
  // make 15. The name must end at the null.
  m_Api->SetAttribute(SCARD_ATTR_VENDOR_NAME, QByteArray("HID Global\0junk", 15));
  m_Api->SetAttribute(SCARD_ATTR_VENDOR_IFD_SERIAL_NO, QByteArray("1234"));
  // Little-endian 2, which is T=1. The connect itself yields T=0, so the result can only come from
  // the attribute.
  m_Api->SetAttribute(SCARD_ATTR_CURRENT_PROTOCOL_TYPE, QByteArray::fromHex("02000000"));
  m_Api->SetAttribute(SCARD_ATTR_ICC_TYPE_PER_ATR, QByteArray::fromHex("01"));
  ASSERT_NO_FATAL_FAILURE(OpenReaderA());
  virtualcard::VirtualSle4442Card card(QByteArray::fromHex("FFFFFF"));
  m_Api->Insert(ReaderA, card);
  // The card goes in right after opening, so "waiting" may or may not come first; only "active" is
  // awaited.
  ASSERT_TRUE(ProcessEventsUntil([&] { return m_Events.contains("active"); }));
  EXPECT_EQ(m_Connector->AttrCardATR(), QByteArray::fromHex("3B0102"));
  EXPECT_EQ(m_Connector->AttrVendorName(), QStringLiteral("HID Global"));
  EXPECT_EQ(m_Connector->AttrVendorSerial(), QStringLiteral("1234"));
  EXPECT_EQ(m_Connector->AttrProtocol(), SCARD_PROTOCOL_T1);
  EXPECT_EQ(m_Connector->AttrICCType(), QStringLiteral("ISO7816A"));
}

TEST_F(PCSCConnectorTest, MuteCardIsInvalidNotInserted) {
  ASSERT_NO_FATAL_FAILURE(OpenReaderA());
  ASSERT_TRUE(WaitForEvents({"waiting"}));
  m_Api->InsertMute(ReaderA);
  ASSERT_TRUE(WaitForEvents({"waiting", "invalid"}));
  EXPECT_FALSE(m_Connector->Connect());
  // Exactly one error, from the explicit Connect: the "invalid" event alone reports none.
  ASSERT_EQ(m_Errors.size(), 1);
  EXPECT_EQ(m_Errors.first(), (Error{esConnect, static_cast<uint32_t>(SCARD_W_UNRESPONSIVE_CARD)}));
  m_Api->Remove(ReaderA);
  ASSERT_TRUE(WaitForEvents({"waiting", "invalid", "removed", "waiting"}));
}

// Calls the state processing directly on a connector that was never opened. No thread takes part
// and the events are there as soon as the call returns.
TEST_F(PCSCConnectorTest, StateTransitions) {
  const DWORD present = SCARD_STATE_PRESENT, empty = SCARD_STATE_EMPTY, mute = SCARD_STATE_MUTE;
  // PC/SC keeps a count of card changes in the upper 16 bits of the state; count(2) is 0x20000.
  const auto count = [](DWORD events) { return events << 16; };
  // In the last row both states say present and only the count, 2 against 4, gives away the
  // exchange. In the row before it the count stays at 2 and only the in-use bit changes, which is
  // no event.
  struct Case {
    DWORD oldState, newState;
    QStringList events;
  } cases[] = {
      {0, empty, {"waiting"}},
      {empty | count(1), present | count(2), {"inserted"}}, // no card to connect in the subsystem
      {present | count(2), empty | count(3), {"removed", "waiting"}},
      {empty, present | mute, {"invalid"}},
      {empty, present | SCARD_STATE_IGNORE, {}},
      {present | count(2), present | SCARD_STATE_INUSE | count(2), {}},
      // pulled and another card inserted between two waits
      {present | count(2), present | count(4), {"removed", "inserted"}},
  };
  for (const Case &c : cases) {
    m_Events.clear();
    m_Connector->ProcessReaderState(c.oldState, c.newState);
    EXPECT_EQ(m_Events, c.events) << std::hex << c.oldState << " -> " << c.newState;
  }
}

TEST_F(PCSCConnectorTest, CardConnectedBeforeTheFirstReportAndPulledIsRemoved) {
  m_Api->AddReader(ReaderA);
  ASSERT_TRUE(m_Connector->UpdateReaderList());
  m_Connector->SetUseReaderNum(0);
  virtualcard::VirtualSle4442Card card(QByteArray::fromHex("FFFFFF"));
  m_Api->Insert(ReaderA, card);
  // Connects without Open, so no status thread runs and the card's arrival has not been reported.
  ASSERT_TRUE(m_Connector->Connect());
  m_Api->Remove(ReaderA);
  // The status thread's first wait saw the reader empty already.
  m_Connector->ProcessReaderState(0, SCARD_STATE_EMPTY | 2 << 16);
  // The same step from 0 to empty gives just "waiting" in StateTransitions. Here "removed" comes
  // first, because the connector still held a connection to the card.
  EXPECT_EQ(m_Events, (QStringList{"removed", "waiting"}));
  EXPECT_FALSE(m_Connector->Connected());
  EXPECT_TRUE(m_Connector->AttrCardATR().isEmpty());
}

TEST_F(PCSCConnectorTest, CloseEndsTheWaitAndDropsLaterChanges) {
  ASSERT_NO_FATAL_FAILURE(OpenReaderA());
  ASSERT_TRUE(WaitForEvents({"waiting"}));
  // Makes sure the thread is blocked in its wait, so that Close has to break it off.
  ASSERT_TRUE(ProcessEventsUntil([&] { return m_Api->Waiting(); }));
  const int contexts = m_Api->ContextsOpen();
  // Close returns only after the thread has ended: the next checks find no wait and one context
  // less without running the event loop.
  m_Connector->Close();
  EXPECT_FALSE(m_Connector->Opened());
  EXPECT_FALSE(m_Api->Waiting());
  EXPECT_EQ(m_Api->ContextsOpen(), contexts - 1); // the thread's own context is released
  virtualcard::VirtualSle4442Card card(QByteArray::fromHex("FFFFFF"));
  m_Api->Insert(ReaderA, card);
  QCoreApplication::processEvents();
  EXPECT_EQ(m_Events, QStringList{"waiting"});
  // Open again: a card already present is reported.
  ASSERT_TRUE(m_Connector->Open());
  // The list goes on from before the close. There is no second "waiting", as the first look after
  // reopening finds the card.
  ASSERT_TRUE(WaitForEvents({"waiting", "inserted", "active"}));
}

TEST_F(PCSCConnectorTest, ChangesQueuedForAFreedConnectorAreDropped) {
  ASSERT_NO_FATAL_FAILURE(OpenReaderA());
  virtualcard::VirtualSle4442Card card(QByteArray::fromHex("FFFFFF"));
  m_Api->Insert(ReaderA, card);
  ASSERT_TRUE(ProcessEventsUntil([&] { return m_Api->Waiting(); }));
  // Destroys the connector while it is open and changes may still be queued for the main thread.
  // Running the loop afterwards must not reach the freed object, and both its contexts must be
  // released.
  m_Connector.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(m_Api->ContextsOpen(), 0);
}

TEST_F(PCSCConnectorTest, DaemonStopsAndComesBack) {
  ASSERT_NO_FATAL_FAILURE(OpenReaderA());
  ASSERT_TRUE(WaitForEvents({"waiting"}));
  m_Api->SetServiceRunning(false);
  // The thread keeps trying, backing off, and reports the failure once.
  const int attempts = m_Api->EstablishAttempts();
  // Three more attempts give a repeated error the chance to show up; the extra processEvents then
  // delivers what is still queued.
  ASSERT_TRUE(ProcessEventsUntil([&] { return m_Api->EstablishAttempts() >= attempts + 3; }));
  QCoreApplication::processEvents();
  ASSERT_FALSE(m_Errors.isEmpty());
  EXPECT_EQ(m_Errors.first().source, esGetStatus);
  EXPECT_EQ(m_Errors.size(), 1);
  // An outage does not close the connector, so it recovers below without another Open.
  EXPECT_TRUE(m_Connector->Opened());

  m_Api->SetServiceRunning(true);
  virtualcard::VirtualSle4442Card card(QByteArray::fromHex("FFFFFF"));
  m_Api->Insert(ReaderA, card);
  ASSERT_TRUE(WaitForEvents({"waiting", "inserted", "active"}));
  EXPECT_TRUE(m_Connector->Connected()); // on a new context of the main thread as well
  EXPECT_EQ(m_Connector->AttrCardATR(), card.Atr());
}

TEST_F(PCSCConnectorTest, CardDatabaseCallsOnlyCheckTheirArguments) {
  // Each failing row spoils one argument only: the name, the context or the ATR. In the first row
  // fromHex skips the blank and yields six bytes.
  struct Case {
    QString name;
    SCARDCONTEXT context;
    QByteArray atr;
    int result;
  } cases[] = {
      {"I2C", 1, QByteArray::fromHex("3B04493243 2E"), 0},
      {"", 1, QByteArray::fromHex("3B04"), 87},
      {"I2C", 0, QByteArray::fromHex("3B04"), 87},
      {"I2C", 1, QByteArray(), 87},
  };
  for (const Case &c : cases)
    EXPECT_EQ(m_Connector->IntroduceCardATR(c.name, c.context, c.atr), c.result) << c.name.toStdString();
  m_Connector->RegisterCard(QStringLiteral("I2C"), QByteArray::fromHex("3B04"));
  m_Connector->UnregisterCard(QStringLiteral("I2C"));
  // None of the three calls may touch the subsystem, not even to establish a context.
  EXPECT_EQ(m_Api->ContextsEstablished(), 0);
}

} // namespace
