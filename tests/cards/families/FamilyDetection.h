#pragma once

// The card manager (with the Mifare key routines) on one simulated reader,
// knowing the classes of the families a test registers; the detection tests of
// every family start here.
#include "cards/manager/CardManagerServices.h"
#include "readers/facade/CardReaderServices.h"
#include "tests/support/SimulatedCardReader.h"

#include <gtest/gtest.h>

#include <vector>

class FamilyDetection : public ::testing::Test {
protected:
  TCardReaderServices readers;
  std::unique_ptr<TCardManagerServices> cards;
  qxtest::TSimulatedCardReader *sim = nullptr;
  TQXCardManager *manager = nullptr;

  // Starts the manager on a reader with `capabilities`, the families registered in order.
  void StartManager(const std::vector<std::vector<TCardClassRegistration>> &families,
                    quint8 capabilities = 0) {
    qxtest::RegisterSimulatedCardReader();
    CardReader()->InstantiateReaders();
    for (TCustomQXCardReader *reader : CardReaderInstances())
      if (auto *found = dynamic_cast<qxtest::TSimulatedCardReader *>(reader))
        sim = found;
    ASSERT_NE(sim, nullptr);
    sim->Devices = {{QStringLiteral("Simulator"), capabilities}};
    cards = std::make_unique<TCardManagerServices>(readers);
    manager = CardManager();
    for (const std::vector<TCardClassRegistration> &family : families)
      RegisterCardClasses(family);
    ASSERT_TRUE(manager->Initialize({}, false, 0, 0));
  }

  void TearDown() override { cards.reset(); }
};
