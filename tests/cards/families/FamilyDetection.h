#pragma once

// The card manager on one simulated reader, knowing the classes of the
// families a test registers; the detection tests of every family start here.
#include "cards/manager/QXCardManager.h"
#include "tests/support/SimulatedCardReader.h"

#include <gtest/gtest.h>

#include <vector>

class FamilyDetection : public ::testing::Test {
protected:
  qxtest::TSimulatedCardReader *sim = nullptr;
  TQXCardManager *manager = nullptr;

  // Starts the manager on a reader with `capabilities`, the families registered in order.
  void StartManager(const std::vector<std::vector<TCardClassRegistration>> &families,
                    quint8 capabilities = 0) {
    RegisterQXSmartCardReader();
    qxtest::RegisterSimulatedCardReader();
    CardReader()->InstantiateReaders();
    for (TCustomQXCardReader *reader : CardReaderInstances())
      if (auto *found = dynamic_cast<qxtest::TSimulatedCardReader *>(reader))
        sim = found;
    ASSERT_NE(sim, nullptr);
    sim->Devices = {{QStringLiteral("Simulator"), capabilities}};
    manager = CardManager();
    for (const std::vector<TCardClassRegistration> &family : families)
      RegisterCardClasses(family);
    ASSERT_TRUE(manager->Initialize({}, false, 0, 0));
  }

  void TearDown() override {
    FinalizeCardManager();
    FinalizeQXSmartCardReader();
  }
};
