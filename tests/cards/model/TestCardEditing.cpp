/*
 * Checks how the properties of a smart card turn bytes of the card's `Image` into text and back,
 * and how a grid, a check list and a menu present them. The first tests call properties directly;
 * the `CardGrid` fixture sends the same data through `ShowInGrid`, then reads cells, draws them
 * and edits them. `Image` is the shared state: tests write raw bytes into it and expect the
 * properties to follow. An area has to be marked as loaded before `ShowInGrid` for its rows to
 * appear. Several tests free card, grid or property in varying order, because each side must drop
 * its link to the other.
 */
#include "TestCards.h"

#include <gtest/gtest.h>

namespace {

using namespace qxtest;
using S = TSmartCardType;

using CardEditing = CardTest;

// --- raw cells

TEST_F(CardEditing, RawCellsShowTheirValueInTheCardsTextFormat) {
  // Word cell 5 covers bytes 10 and 11, so both properties look at the same data. The high byte
  // comes first: 0x12 and 0x34 give 0x1234, which is 4660 in decimal.
  auto card = NewTestCard(S::SCT_I2C_1K);
  card->Image[10] = '\x12';
  card->Image[11] = '\x34';
  TCardEditByteSmartCardProperty *byte =
      static_cast<TCardEditByteSmartCardProperty *>(card->ByteProperties()->Items(10));
  TCardEditWordSmartCardProperty *word =
      static_cast<TCardEditWordSmartCardProperty *>(card->WordProperties()->Items(5));
  struct Case {
    uint8_t format;
    const char *byteText;
    const char *wordText;
  };
  const Case cases[] = {
      {0, "18", "4660"},
      {1, "12", "1234"},
      {2, "0001 0010", "0001 0010  0011 0100"},
      {7, "18", "4660"},
  };
  for (const Case &c : cases) {
    // The format is switched on the card after both properties were fetched, so `GetText` has to
    // consult it on every call. Format 7 is expected to give the same decimal text as format 0.
    card->SetTextFormat(c.format);
    EXPECT_EQ(byte->GetText(), c.byteText) << int(c.format);
    EXPECT_EQ(word->GetText(), c.wordText) << int(c.format);
  }
  EXPECT_EQ(byte->GetCaption(), "10");
  EXPECT_EQ(byte->GetSize(), 1);
  EXPECT_EQ(word->GetSize(), 2);
  EXPECT_EQ(byte->GetHint(), "Byte-Kartenplatz, Werte von 0 bis 255 sind möglich.");
  EXPECT_EQ(word->GetHint(), "Word-Kartenplatz, Werte von 0 bis 65535 sind möglich.");
  EXPECT_EQ(byte->GetValuesText(), "0..255");
  EXPECT_EQ(word->GetValuesText(), "0..65535");
  EXPECT_TRUE(byte->IsValid() && word->IsValid());
  EXPECT_FALSE(byte->GetReadOnly() || word->GetReadOnly());
}

TEST_F(CardEditing, RawCellsTakeNumbersInTheirRange) {
  auto card = NewTestCard(S::SCT_I2C_1K);
  auto *byte = static_cast<TCardEditByteSmartCardProperty *>(card->ByteProperties()->Items(0));
  // Word cell 1 lies in bytes 2 and 3, clear of byte cell 0, so the two properties cannot disturb
  // each other's value.
  auto *word = static_cast<TCardEditWordSmartCardProperty *>(card->WordProperties()->Items(1));
  struct Case {
    const char *text;
    int byteValue; // -1: range error
    int wordValue;
  };
  const Case cases[] = {
      {"200", 200, 200}, {" 7 ", 7, 7},        {"$FF", 255, 255}, {"0x1a", 26, 26},   {"256", -1, 256},
      {"-1", -1, -1},    {"65535", -1, 65535}, {"65536", -1, -1}, {"zwölf", 99, 999}, // unreadable: the value
                                                                                      // stays
  };
  for (const Case &c : cases) {
    // Known start values are set again for each case, so unreadable text can be told from text
    // read as a number: after "zwölf" the cells must still hold 99 and 999.
    byte->SetValue(99);
    word->SetValue(999);
    if (c.byteValue < 0)
      EXPECT_THROW(byte->SetText(c.text), ERangeError) << c.text;
    else {
      byte->SetText(c.text);
      EXPECT_EQ(byte->GetValue(), c.byteValue) << c.text;
    }
    if (c.wordValue < 0)
      EXPECT_THROW(word->SetText(c.text), ERangeError) << c.text;
    else {
      word->SetText(c.text);
      EXPECT_EQ(word->GetValue(), c.wordValue) << c.text;
    }
  }
  byte->SetDefault();
  word->SetDefault();
  // Bytes 0, 2 and 3 went back to zero. Byte 1 belongs to neither property and keeps its FF, which
  // shows that no write spilled over.
  EXPECT_EQ(card->Image.left(4), QByteArray::fromHex("00FF0000"));
}

TEST_F(CardEditing, LocationTextsOfAnAddress) {
  auto card = NewTestCard(S::SCT_CL_MIFARE_4K);
  struct Case {
    int address;
    const char *mifare;
    const char *word;
  };
  // The parts are sector, block and byte, then the 16-byte block counted from the start. Below
  // 2048 a sector has 4 blocks: 53 = 3 * 16 + 5, so sector 0, block 3, byte 5. From 2048 on it has
  // 16 blocks: 4095 - 2048 = 2047, and 2047 / 256 = 7, so sector 32 + 7 = 39. The word address is
  // half the address, rounded down.
  const Case cases[] = {
      {0, "000-000-00 | 000", "0"},       {53, "000-003-05 | 003", "26"},
      {2047, "031-003-15 | 127", "1023"}, {2048, "032-000-00 | 128", "1024"},
      {4095, "039-015-15 | 255", "2047"}, {0x1FFFF, "535-015-15 | 8191", "65535"},
  };
  for (const Case &c : cases) {
    auto *property = CreateCardProperty<TTestProperty>(card.get(), c.address, false, 9);
    EXPECT_EQ(property->GetMifareLocationText(), c.mifare);
    EXPECT_EQ(property->GetWordAddressText(), c.word);
    EXPECT_EQ(property->GetAddressText(), QString::number(c.address));
    delete property;
  }
  // 0x1FFFF is the last address with a location text; the next one raises a range error.
  auto *beyond = CreateCardProperty<TTestProperty>(card.get(), 0x20000, false, 9);
  EXPECT_THROW(beyond->GetMifareLocationText(), ERangeError);
}

TEST_F(CardEditing, PropertyAssignCopiesCaptionAndFlags) {
  auto card = NewTestCard();
  TCustomSmartCardProperty *writable = card->Properties()->Items(0);
  TCustomSmartCardProperty *readOnly = card->Properties()->Items(2);
  const TResourceString other{nullptr, "Anderer Wert"};
  readOnly->SetCaption(&other);
  readOnly->SetModified(true);
  writable->Assign(readOnly);
  EXPECT_EQ(writable->GetCaption(), "Anderer Wert");
  EXPECT_TRUE(writable->GetReadOnly());
  EXPECT_TRUE(writable->GetModified());
  // The address must not be copied, or the target would from then on read and write the bytes of
  // the source.
  EXPECT_EQ(static_cast<TTestProperty *>(writable)->GetAddress(), 0);
  EXPECT_EQ(writable->GetBlankData(), QByteArray(1, '\0'));
}

// --- grid

class CardGrid : public CardEditing {
protected:
  void SetUp() override {
    CardEditing::SetUp();
    card = NewTestCard(S::SCT_I2C_1K); // properties at 0, 10 and 20 (read-only)
    card->Image[0] = '\x05';
    card->Image[20] = '\x06';
    card->GetWorkSpace(0)->SetLoaded(true);
    card->GetWorkSpace(2)->SetLoaded(true); // the area of address 10 is not loaded
    grid.OnRepaint = [this] { ++repaints; };
  }

  // The two column options give four fixed columns, so the value column used throughout these
  // tests is number 4.
  void Show(uint8_t viewMode = 3, bool setupColumns = true) {
    card->ShowInGrid(grid, setupColumns,
                     {TCardEditColumnOptions::coAddress, TCardEditColumnOptions::coCaption}, 0, viewMode);
  }

  // Members are destroyed in reverse order, so the grid goes before the card unless a test resets
  // `card` itself.
  std::unique_ptr<TTestCard> card;
  TCardEditGrid grid;
  int repaints = 0;
};

TEST_F(CardGrid, ShowsOneRowPerPropertyOfALoadedArea) {
  Show();
  EXPECT_EQ(card->ViewMode(), 3);
  EXPECT_EQ(card->ColumnOptions(), TCardEditColumnOptions({0, 4}));
  ASSERT_EQ(grid.ColCount(), 5);
  ASSERT_EQ(grid.FixedCols(), 4);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Card(), card.get());
  const auto *properties = card->Properties();
  EXPECT_EQ(grid.Objects(1), properties->Items(0));
  EXPECT_EQ(grid.Objects(2), properties->Items(2));
  const QStringList row1 = {"", "", "0", "Wert", "5 Stk."};
  const QStringList row2 = {"", "", "20", "Wert", "6 Stk."};
  for (int col = 0; col < 5; ++col) {
    EXPECT_EQ(grid.Cells(col, 1), row1[col]) << col;
    EXPECT_EQ(grid.Cells(col, 2), row2[col]) << col;
  }
  // A cell wider than its column widens it by its text plus 16 pixels.
  EXPECT_EQ(grid.ColWidths(4), 8 * 6 + 16);
  // "Wert" needs only 4 * 8 + 16 = 48 pixels, which does not exceed the default width, so this
  // column is not widened.
  EXPECT_EQ(grid.ColWidths(3), TCardEditGrid::DefaultColWidth);
}

TEST_F(CardGrid, CaptionColumnStaysEmptyOutsideThePropertyViews) {
  card->ShowInGrid(grid, true, {TCardEditColumnOptions::coCaption}, 0, 1);
  // The word view: cells of loaded areas only.
  EXPECT_EQ(grid.RowCount(), 1 + 8);
  ASSERT_EQ(grid.FixedCols(), 2);
  // Byte 0 is 5 and byte 1 is still FF, so the first word is 5 * 256 + 255 = 1535.
  EXPECT_EQ(grid.Cells(2, 1), "1535");
  EXPECT_EQ(grid.Cells(1, 1), "");
}

TEST_F(CardGrid, RowsOfAnEarlierFillingAreDropped) {
  Show();
  grid.SetRowCount(10);
  // Plants a leftover row holding the property of the area that is not loaded. The refill must
  // drop it even when the columns are not set up again.
  grid.SetObjects(9, static_cast<TCustomCardEditSmartCardProperty *>(card->Properties()->Items(1)));
  Show(3, false);
  EXPECT_EQ(grid.RowCount(), 3);

  card->GetWorkSpace(0)->SetLoaded(false);
  card->GetWorkSpace(2)->SetLoaded(false);
  Show();
  EXPECT_EQ(grid.RowCount(), 2); // one row below the fixed row stays, empty
  EXPECT_EQ(grid.Objects(1), nullptr);
  EXPECT_EQ(grid.Cells(4, 1), "");
}

TEST_F(CardGrid, ValueCellsAreColouredByTheirProperty) {
  Show();
  struct Case {
    int row;
    char value;
    bool focused;
    int col;
    bool ownerDrawn;
    TCardEditCellColour colour;
    const char *text;
  };
  using C = TCardEditCellColour;
  const Case cases[] = {
      {1, '\x05', false, 4, true, C::Default, "5 Stk."}, {1, '\xFF', false, 4, true, C::Red, "255 Stk."},
      {2, '\x06', false, 4, true, C::Yellow, "6 Stk."}, // read-only
      {2, '\xFF', false, 4, true, C::Red, "255 Stk."},  // red wins
      {1, '\x05', true, 4, false, C::Default, ""},      // the focused cell is the editor's
      {1, '\x05', false, 3, false, C::Default, ""},      {0, '\x05', false, 4, false, C::Default, ""},
  };
  for (const Case &c : cases) {
    // The image is changed behind the grid's back without another `ShowInGrid`, so `DrawCell` must
    // take text and colour from the property and not from the stored cell text.
    card->Image[c.row == 2 ? 20 : 0] = c.value;
    const TCardEditCellDrawing drawing = grid.DrawCell(c.col, c.row, c.focused);
    EXPECT_EQ(drawing.OwnerDrawn, c.ownerDrawn) << c.row << c.col;
    EXPECT_EQ(drawing.Background, c.colour) << c.row << c.col;
    EXPECT_EQ(drawing.Text, c.text);
    EXPECT_EQ(drawing.TextLeft, 2);
    EXPECT_EQ(drawing.TextTop, 2);
  }
}

TEST_F(CardGrid, EditingTheValueColumnStoresChangedTextsOfWritableProperties) {
  Show();
  EXPECT_EQ(grid.EditText(3, 1), "Wert");
  // The editor gets the bare number without the unit; other columns hand out their cell text as it
  // is.
  EXPECT_EQ(grid.EditText(4, 1), "5");
  EXPECT_EQ(grid.EditText(2, 1), "0");

  grid.SetEditText(4, 1, "7");
  EXPECT_EQ(card->Image[0], '\x07');
  EXPECT_EQ(grid.Cells(4, 1), "7 Stk.");
  EXPECT_EQ(repaints, 1);

  grid.SetEditText(4, 1, "");  // empty
  grid.SetEditText(4, 1, "7"); // unchanged
  grid.SetEditText(4, 2, "9"); // read-only
  grid.SetEditText(3, 1, "9"); // not the value column
  EXPECT_EQ(card->Image[0], '\x07');
  EXPECT_EQ(card->Image[20], '\x06');
  // The count is still 1, so none of the four ignored edits caused a repaint.
  EXPECT_EQ(repaints, 1);
}

TEST_F(CardGrid, APropertyFreedWhileShownLeavesItsRow) {
  Show();
  delete card->Properties()->Items(2);
  EXPECT_EQ(grid.Objects(2), nullptr);
  EXPECT_FALSE(grid.DrawCell(4, 2, false).OwnerDrawn);
  EXPECT_EQ(grid.Objects(1), card->Properties()->Items(0));
}

TEST_F(CardGrid, AGridFreedFirstIsForgotten) {
  auto own = std::make_unique<TCardEditGrid>();
  card->ShowInGrid(*own, true, {}, 0, 2);
  EXPECT_EQ(own->Card(), card.get());
  own.reset();
  card.reset(); // must not reach the freed grid
}

TEST_F(CardGrid, ACardFreedFirstLeavesNoPropertiesInTheGrid) {
  Show();
  card.reset();
  EXPECT_EQ(grid.Card(), nullptr);
  EXPECT_EQ(grid.Objects(1), nullptr);
  EXPECT_FALSE(grid.DrawCell(4, 1, false).OwnerDrawn);
  // With the property gone, the value column falls back to the stored cell text, unit included,
  // where a live property would give "5".
  EXPECT_EQ(grid.EditText(4, 1), "5 Stk.");
}

TEST_F(CardGrid, ShowingAnotherCardTakesTheGridOver) {
  Show();
  auto other = NewTestCard(S::SCT_I2C_1K);
  LoadAllWorkSpaces(*other);
  other->ShowInGrid(grid, true, {}, 0, 2);
  EXPECT_EQ(grid.Card(), other.get());
  EXPECT_EQ(grid.Objects(1), other->Properties()->Items(0));
  // The first card no longer owns the grid's contents, so its destruction must not clear what the
  // second card put there.
  card.reset();
  EXPECT_EQ(grid.Card(), other.get());
}

// --- area list, check list and menu

TEST_F(CardEditing, AreaListsAndMenu) {
  auto card = NewTestCard(S::SCT_SLE_4442);
  // The old entry must be replaced, not added to; the menu below starts with a leftover for the
  // same reason.
  QStringList list = {"alt"};
  card->FillWorkSpaceList(list);
  EXPECT_EQ(list, QStringList({"Bereich 0", "Bereich 1", "Bereich 2", "Bereich 3", "Bereich 4", "Bereich 5",
                               "Bereich 6", "Bereich 7"}));

  card->GetWorkSpace(2)->SetReadable(false);
  TCardEditCheckList checks;
  card->FillWorkSpaceCheckList(checks);
  ASSERT_EQ(checks.Items().size(), 8u);
  EXPECT_EQ(checks.Items()[1].Caption, "Bereich 1");
  EXPECT_TRUE(checks.Items()[1].Checked);
  EXPECT_FALSE(checks.Items()[2].Checked);
  // The check list writes through to the card: a changed tick sets the area's `Readable` at once,
  // in both directions.
  checks.SetChecked(1, false);
  checks.SetChecked(2, true);
  EXPECT_FALSE(card->GetWorkSpace(1)->Readable());
  EXPECT_TRUE(card->GetWorkSpace(2)->Readable());

  TCardEditMenuItem menu;
  menu.Items.push_back({"alt", 99, {}, {}});
  QList<int> clicked;
  card->BuildWorkSpaceMenu(menu, [&clicked](const TCardEditMenuItem &sender) { clicked << sender.Tag; });
  ASSERT_EQ(menu.Items.size(), 8u);
  EXPECT_EQ(menu.Items[5].Caption, "Bereich 5 löschen");
  EXPECT_EQ(menu.Items[5].Tag, 5);
  // The handler receives the clicked item, and its `Tag` carries the area index, so one handler
  // can serve the whole menu.
  menu.Items[5].Click();
  menu.Items[0].Click();
  EXPECT_EQ(clicked, QList<int>({5, 0}));

  card.reset();
  // The list outlives the card here and has to be emptied by it; index 0 is then out of range.
  EXPECT_TRUE(checks.Items().empty());
  EXPECT_THROW(checks.SetChecked(0, true), ERangeError);
}

} // namespace
