// The reader choice in a combo box and reader entries as menu items.
#include "readers/facade/CardReader.h"
#include "readers/facade/CardReaderServices.h"
#include "readers/facade/ui/CardReaderWidgets.h"
#include "tests/support/SimulatedCardReader.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using qxtest::TSimulatedCardReader;

// Fills a combo box and a menu action from the reader list of the facade and checks both
// directions: the active entry decides the selected line, and a line chosen by the user selects
// the entry. The fixture puts a simulated reader with two devices behind the facade and counts its
// change events, so a test can tell a silent filling from a real selection. This function returns
// the visible lines in order for comparison.
QStringList Lines(const QComboBox &combo) {
  QStringList lines;
  for (int i = 0; i < combo.count(); ++i)
    lines << combo.itemText(i);
  return lines;
}

// The facade of the reader services over a simulated reader with the devices "A" and "B".
class ReaderCombo : public ::testing::Test {
protected:
  TCardReaderServices readers;
  TCardReader *facade = nullptr;
  TSimulatedCardReader *sim = nullptr;
  int changes = 0;

  void SetUp() override {
    // The class must be registered before InstantiateReaders() creates the readers, and only then
    // can the loop find the simulated one among the instances.
    qxtest::RegisterSimulatedCardReader();
    facade = CardReader();
    facade->InstantiateReaders();
    for (TCustomQXCardReader *reader : CardReaderInstances())
      if (auto *found = dynamic_cast<TSimulatedCardReader *>(reader))
        sim = found;
    sim->Devices = {{QStringLiteral("A")}, {QStringLiteral("B")}};
    // Attached last, so nothing that happens during the setup is counted.
    facade->OnCardReaderChange = [this](TObject *) { ++changes; };
  }
};

TEST_F(ReaderCombo, FillsQuietlyAndSelectsTheActiveDevice) {
  ASSERT_TRUE(facade->SelectIndex(1));
  // Selecting the device above may already have raised a change, and only the filling is to be
  // counted.
  changes = 0;
  QComboBox combo;
  combo.addItem(QStringLiteral("alt"));
  FillCombo(*facade->GetReaderList(), &combo, true);
  EXPECT_EQ(Lines(combo), (QStringList{"ohne", "A", "B"}));
  EXPECT_EQ(combo.currentIndex(), 2);
  EXPECT_EQ(combo.itemData(0).toInt(), -2);
  EXPECT_EQ(changes, 0) << "filling selects nothing in the facade";

  FillCombo(*facade->GetReaderList(), &combo, false);
  EXPECT_EQ(Lines(combo), (QStringList{"A", "B"}));
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_EQ(changes, 0);
}

TEST_F(ReaderCombo, ChoosingALineSelectsItsEntryOnce) {
  QComboBox combo;
  FillCombo(*facade->GetReaderList(), &combo, true);
  EXPECT_EQ(combo.currentIndex(), 0) << "no reader: the line \"ohne\"";
  FillCombo(*facade->GetReaderList(), &combo, true); // a second filling adds no second handler
  combo.setCurrentIndex(1);
  EXPECT_EQ(facade->SelectedIndex(), 0);
  EXPECT_EQ(facade->GetName(), "A");
  EXPECT_EQ(changes, 1);
  combo.setCurrentIndex(0);
  // The line "ohne" stands for no selection, so the facade goes back to index -1 and has no active
  // reader.
  EXPECT_EQ(facade->SelectedIndex(), -1);
  EXPECT_EQ(facade->ActiveReader(), nullptr);
  EXPECT_EQ(changes, 2);
}

TEST_F(ReaderCombo, OnlyComboBoxesAreAccepted) {
  QLineEdit edit;
  // Caught by hand because the message is checked too: it names the class of the refused widget.
  try {
    FillCombo(*facade->GetReaderList(), &edit, false);
    FAIL() << "no exception";
  } catch (const EQXException &error) {
    EXPECT_EQ(error.Message(), "Klasse QLineEdit wird nicht unterstützt!");
  }
}

TEST_F(ReaderCombo, EntryAsRadioMenuItem) {
  TCardReaderItem *entry = facade->GetReaderList()->Items(1);
  QActionGroup group(nullptr);
  QAction item(nullptr);
  QAction *clicked = nullptr;
  AddToMenu(
      *entry, &item, &group, [&](QAction *Sender) { clicked = Sender; }, 7);
  EXPECT_EQ(item.text(), "B");
  EXPECT_TRUE(item.isCheckable());
  EXPECT_EQ(item.actionGroup(), &group);
  EXPECT_EQ(item.data().toInt(), 7);
  // Triggers the action without showing a menu; the callback receives the action itself, whose
  // data holds the 7 passed above.
  item.trigger();
  EXPECT_EQ(clicked, &item);
}

} // namespace
