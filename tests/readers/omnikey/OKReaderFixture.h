#pragma once

// An Omnikey reader on the in-memory smart-card subsystem, with two Omnikey
// readers and one of another maker attached, and helpers to put cards in.
#include "readers/omnikey/OKReaders.h"
#include "tests/readers/transport/fake/FakePcscApi.h"
#include "tests/readers/transport/fake/ProcessEvents.h"

#include <gtest/gtest.h>

namespace oktest {

inline const QString ContactlessReader = QStringLiteral("OMNIKEY CardMan 5x21-CL 0");
inline const QString ContactReader = QStringLiteral("OMNIKEY CardMan 3121 0");
inline const QString OtherReader = QStringLiteral("SCM Microsystems SCR 3310 0");

class OKReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const QString &name : {ContactlessReader, ContactReader, OtherReader})
      m_Api->AddReader(name);
    m_Reader = QXCreate<TOKCardReader>(m_Api);
    m_Reader->SetAcousticEvents(false);
    m_Reader->OnCardInserted = [this](TObject *) { ++m_Inserted; };
    m_Reader->OnCardRemoved = [this](TObject *) { ++m_Removed; };
  }

  // Selects the reader (by its name) and opens it.
  void Open(const QString &name = ContactlessReader) {
    TPCSCConnector &connector = m_Reader->PCSCReader();
    if (connector.ReaderList().isEmpty()) {
      ASSERT_TRUE(connector.UpdateReaderList());
    }
    connector.SetUseReaderNum(static_cast<int>(connector.ReaderList().indexOf(name)));
    ASSERT_EQ(connector.SelectedReader(), name);
    ASSERT_EQ(m_Reader->Activate(), 0);
  }

  // Puts the card into the open reader and waits for the reader's event.
  void Insert(virtualcard::VirtualCard &card, const QString &name = ContactlessReader) {
    const int inserted = m_Inserted;
    m_Api->Insert(name, card);
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Inserted > inserted; }));
    ASSERT_TRUE(m_Reader->GetCardActive());
  }

  void Remove(const QString &name = ContactlessReader) {
    const int removed = m_Removed;
    m_Api->Remove(name);
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; }));
  }

  std::shared_ptr<pcscfake::FakePcscApi> m_Api = std::make_shared<pcscfake::FakePcscApi>();
  std::unique_ptr<TOKCardReader> m_Reader;
  int m_Inserted = 0;
  int m_Removed = 0;
};

} // namespace oktest
