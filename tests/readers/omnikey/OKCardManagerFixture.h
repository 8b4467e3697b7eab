#pragma once

// The card manager on the Omnikey reader, through the private pcscd that
// scripts/test starts, with our virtual cards lent to its two virtual readers.
// The Schulthess family is registered; the first virtual reader is selected.
#include "cards/families/SchulthessCards.h"
#include "cards/manager/CardManagerServices.h"
#include "cards/manager/QXCardManager.h"
#include "cards/model/MifareCard.h"
#include "readers/facade/CardReaderServices.h"
#include "readers/omnikey/OKReaders.h"
#include "tests/readers/transport/fake/ProcessEvents.h"
#include "tests/readers/transport/fake/VpcdTestEnvironment.h"
#include "tests/support/FakeDialogService.h"
#include "tests/support/TestCommand.h"
#include "tools/virtualcard/VirtualMifareCard.h"

#include <gtest/gtest.h>

#include <memory>

namespace oktest {

inline const TQXCardClass ValueCard = TQXCardClass::Of<TSchulthessValueCard>();

// Gives a Mifare card of that UID the keys of the class "Mifare Karte" in
// every sector, with data blocks read and written with key A or B.
inline void SetClassKeys(virtualcard::VirtualMifareCard &Chip, const QByteArray &UID) {
  const bool classic1K = Chip.BlockCount() == 64;
  auto keys = QXCreate<TNordivMFCard>(classic1K ? TSmartCardType::SCT_CL_MIFARE_1K
                                                : TSmartCardType::SCT_CL_MIFARE_4K);
  keys->SetChipID(QString::fromLatin1(UID));
  const auto bytes = [](const TMifareKey &key) {
    return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
  };
  for (int sector = 0; sector <= virtualcard::VirtualMifareCard::SectorOfBlock(Chip.BlockCount() - 1);
       ++sector) {
    const int trailer = virtualcard::VirtualMifareCard::TrailerOfSector(sector);
    const auto *area = dynamic_cast<TMifareWorkSpace *>(keys->GetWorkSpace(trailer));
    Chip.SetBlock(trailer,
                  bytes(area->GetKeyA(0)) + QByteArray::fromHex("7F078869") + bytes(area->GetKeyB(0)));
  }
}

class OKCardManagerEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    QX_SKIP_OUTSIDE_TEST_COMMAND(pcscfake::VpcdTestEnvironment::Missing());
    m_Vpcd = pcscfake::VpcdTestEnvironment::Get();
    m_Dialogs = qxtest::InstallFakeDialogService();
    m_Readers = std::make_unique<TCardReaderServices>();
    RegisterOKReaders();
    CardReader()->InstantiateReaders();
    for (TCustomQXCardReader *reader : CardReaderInstances())
      if (auto *found = dynamic_cast<TOKCardReader *>(reader))
        m_Reader = found;
    ASSERT_NE(m_Reader, nullptr);
    m_Reader->SetAcousticEvents(false);

    m_Cards = std::make_unique<TCardManagerServices>(*m_Readers);
    m_Manager = CardManager();
    std::vector<TQXCardClass> schulthess;
    for (const TCardClassRegistration &registration : RegisterSchulthessCards())
      schulthess.push_back(TQXCardClass::FromRegistration(registration));
    m_Manager->RegisterKnownCards(QStringLiteral("Schulthess"), schulthess);
    ASSERT_TRUE(m_Manager->Initialize(
        {}, false, 0, 0, {}, [this](TObject *) { ++m_Removed; }, {}, [this](TObject *) { ++m_Inserted; }));
    ASSERT_NO_FATAL_FAILURE(SelectReader(m_Vpcd.reader));
    // A card of an earlier test may not be seen as removed yet.
    ASSERT_TRUE(pcscfake::ProcessEventsUntil(
        [&] { return (m_Reader->PCSCReader().ReaderState() & SCARD_STATE_EMPTY) != 0; }));
  }

  void TearDown() override {
    // pcscd must see the card leave before the reader lets go of it: a reset
    // sent to vpcd for a card already gone spoils the next insertion.
    if (m_Connection && m_Connection->IsOpen())
      Remove();
    m_Connection.reset();
    m_Cards.reset();
    m_Readers.reset();
  }

  // Makes the virtual reader of that PC/SC name the manager's active reader.
  void SelectReader(const QString &name) {
    TOKSettings settings;
    settings.SetReaderNumber(static_cast<qint32>(m_Reader->PCSCReader().ReaderList().indexOf(name)));
    ASSERT_GE(settings.ReaderNumber(), 0) << name.toStdString();
    m_Manager->SelectReaderBySettings(&settings); // false when that reader is the one selected already
    ASSERT_TRUE(m_Manager->ReaderActive());
    ASSERT_EQ(m_Reader->PCSCReader().SelectedReader(), name);
  }

  void Insert(virtualcard::VirtualCard &card) {
    const int inserted = m_Inserted;
    m_Connection = std::make_unique<pcscfake::LentCard>(card, m_Vpcd.reader, m_Vpcd.port);
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Inserted > inserted; }));
    ASSERT_TRUE(m_Manager->CardPresent());
  }

  void Remove() {
    const int removed = m_Removed;
    ASSERT_TRUE(m_Connection->Close());
    ASSERT_TRUE(pcscfake::ProcessEventsUntil([&] { return m_Removed > removed; }));
    EXPECT_EQ(m_Manager->Card(), nullptr) << "the card object leaves with the card";
  }

  // Pulls the card and puts it in again: what follows starts from the card alone.
  void Reinsert(virtualcard::VirtualCard &card) {
    ASSERT_NO_FATAL_FAILURE(Remove());
    ASSERT_NO_FATAL_FAILURE(Insert(card));
  }

  pcscfake::VpcdTestEnvironment m_Vpcd;
  std::shared_ptr<qxtest::TFakeDialogService> m_Dialogs;
  std::unique_ptr<TCardReaderServices> m_Readers;
  std::unique_ptr<TCardManagerServices> m_Cards;
  TOKCardReader *m_Reader = nullptr;
  TQXCardManager *m_Manager = nullptr;
  std::unique_ptr<pcscfake::LentCard> m_Connection;
  int m_Inserted = 0;
  int m_Removed = 0;
};

} // namespace oktest
