#include "app/cardui/CardAdministration.h"
#include "app/cardui/CardProperties.h"
#include "app/cardui/CardPropertiesView.h"
#include "app/cardui/SimpleVorlan.h"
#include "app/cardui/ValueCard.h"
#include "library/core/ui/QXNumEdit.h"
#include "tests/app/cardui/CardUiFixture.h"
#include "tests/app/cardui/FakeValueCardController.h"
#include "tests/support/RoundTrips.h"
#include "tests/support/StatementLog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

using qxtest::CardUiTest;
using qxtest::WhenModalOpens;
using TStrings = std::vector<std::string>;

const TCardNodeTypes AnyType = {TCardNodeType::ntGroup, TCardNodeType::ntValueCard,
                                TCardNodeType::ntRootGroup, TCardNodeType::ntUnknown};

// The tree as lines: two spaces per level, the text and the image index.
void Dump(const QAbstractItemModel &model, const QModelIndex &parent, int depth, TStrings &lines) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    lines.push_back(std::string(size_t(depth) * 2, ' ') + index.data().toString().toStdString() + " [" +
                    std::to_string(index.data(TCardTreeModel::ImageIndexRole).toInt()) + "]");
    Dump(model, index, depth + 1, lines);
  }
}

// A node is found by its key whether the keys lie close together or far apart;
// a key given twice finds its first node.
TEST(CardTreeModel, FindsANodeByItsKeyWhereverTheKeysLie) {
  const std::vector<std::vector<int>> keySets = {{3, 1, 2, 2}, {1, 2000000000, 7, 7}, {40, 9000, 5, 5}};
  for (const std::vector<int> &keys : keySets) {
    TCardTree tree = CardTreeTop();
    for (int pk : keys) {
      TCardTreeNode node;
      node.PK = pk;
      node.Up = 0;
      node.Row = int(tree[0].Children.size());
      tree[0].Children.push_back(int(tree.size()));
      tree.push_back(node);
    }
    TCardTreeModel model;
    model.SetTree(tree);
    for (size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(model.NodeOfKey(keys[i]),
                int(std::find(keys.begin(), keys.end(), keys[i]) - keys.begin()) + 1)
          << keys[i];
    EXPECT_EQ(model.NodeOfKey(0), 0);
    for (int missing : {4, 8, 6000, -1, 2000000001})
      EXPECT_EQ(model.NodeOfKey(missing), -1) << missing;
  }
}

// Root groups, groups and cards of every status below the two root groups:
//   Serie 1: Haus A (Karte 10, Karte 11 inactive, Karte 13 deleted, Waschküche: Kasten),
//            Haus B inactive (Karte 12), Haus C (Karte 14 inactive), Muster Karte
//   top:     Alt inactive (Karte 20 inactive)
class CardAdministration : public CardUiTest {
protected:
  void SetUp() override {
    CardUiTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    root1 = RootGroup(TCardSeries::srSeries1);
    root2 = RootGroup(TCardSeries::srSeries2);
    sample = Row(R"(SELECT "PK" FROM "Cards" WHERE "Description" = 'Muster Karte')")[0].toInt();
    // A changed description does not change what a root group shows.
    ExecSQL(Db(), R"(UPDATE "Cards" SET "Description" = 'Geändert' WHERE "PK" = ?)", {root2});
    hausA = Group("Haus A", root1);
    card10 = ValueCard("Karte 10", hausA, 10, TCardStatus::csActive, "Notiz zu Karte 10");
    card11 = ValueCard("Karte 11", hausA, 11, TCardStatus::csInactive);
    card13 = ValueCard("Karte 13", hausA, 13, TCardStatus::csDeleted);
    laundry = Group("Waschküche", hausA);
    box = Group("Kasten", laundry);
    hausB = Group("Haus B", root1, TCardStatus::csInactive);
    card12 = ValueCard("Karte 12", hausB, 12);
    hausC = Group("Haus C", root1);
    card14 = ValueCard("Karte 14", hausC, 14, TCardStatus::csInactive);
    old = Group("Alt", 0, TCardStatus::csInactive);
    card20 = ValueCard("Karte 20", old, 20, TCardStatus::csInactive);

    frame = std::make_unique<TFCardAdministration>(*database);
    frame->resize(320, 480);
    frame->OnUpdateControls = [this] {
      ++updates;
      selectedWhileUpdating = frame->SelectedCardID(AnyType);
    };
  }
  void TearDown() override {
    frame.reset();
    CardUiTest::TearDown();
  }

  TStrings Tree() const {
    TStrings lines;
    Dump(*frame->TVCards->model(), {}, 0, lines);
    return lines;
  }
  QModelIndex IndexOf(int pk) const {
    const QAbstractItemModel &model = *frame->TVCards->model();
    const QModelIndexList found =
        model.match(model.index(0, 0), TCardTreeModel::PKRole, pk, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
  }
  void Select(int pk) { ASSERT_TRUE(frame->SelectCardByID(pk, AnyType)) << pk; }
  QRect RectOf(int pk) {
    frame->SelectCardByID(pk, AnyType);
    return frame->TVCards->visualRect(frame->TVCards->currentIndex());
  }

public: // the cases below name entries as members
  int root1 = 0, root2 = 0, sample = 0, hausA = 0, hausB = 0, hausC = 0, laundry = 0, box = 0, old = 0;
  int card10 = 0, card11 = 0, card12 = 0, card13 = 0, card14 = 0, card20 = 0;
  std::unique_ptr<TFCardAdministration> frame;
  int updates = 0;
  int selectedWhileUpdating = -1;
};

TEST_P(CardAdministration, TheFilterDecidesWhichEntriesTheTreeShowsWithTheirImages) {
  struct TCase {
    QAction *TFCardAdministration::*Action;
    TStrings Expected;
  };
  const TCase cases[] = {
      {&TFCardAdministration::AFActive,
       {"Kartenverwaltung [0]", "  Automatentypen Serie 1 [4]", "    Haus A [0]", "      Waschküche [0]",
        "        Kasten [0]", "      Karte 10 [2]", "    Haus C [0]", "    Muster Karte [2]",
        "  Automatentypen Serie 2 [4]"}},
      {&TFCardAdministration::AFAll,
       {"Kartenverwaltung [0]", "  Automatentypen Serie 1 [4]", "    Haus A [0]", "      Waschküche [0]",
        "        Kasten [0]", "      Karte 10 [2]", "      Karte 11 [3]", "    Haus B [1]",
        "      Karte 12 [2]", "    Haus C [0]", "      Karte 14 [3]", "    Muster Karte [2]",
        "  Automatentypen Serie 2 [4]", "  Alt [1]", "    Karte 20 [3]"}},
      // The root groups are active: below them nothing shows.
      {&TFCardAdministration::AFInactive, {"Kartenverwaltung [0]", "  Alt [1]", "    Karte 20 [3]"}},
  };
  for (const TCase &c : cases) {
    (frame.get()->*c.Action)->trigger();
    frame->TVCards->expandAll();
    SCOPED_TRACE((frame.get()->*c.Action)->text().toStdString());
    EXPECT_EQ(Tree(), c.Expected);
    EXPECT_TRUE((frame.get()->*c.Action)->isChecked());
  }
  // The filter is the process's: another frame starts with it.
  TFCardAdministration other(*database);
  EXPECT_TRUE(other.AFInactive->isChecked());
  EXPECT_EQ(TFCardAdministration::Filter(), TCardFilter::cfInactive);
}

TEST_P(CardAdministration, TheRebuildKeepsTheSelectionAndUpdatesTheMainWindowOnce) {
  frame->SetupComponents();
  EXPECT_EQ(frame->SelectedCardID(AnyType), 0); // nothing selected yet
  for (int pk : {card10, hausA, root1}) {
    Select(pk);
    updates = 0;
    frame->ARefresh->trigger();
    EXPECT_EQ(frame->SelectedCardID(AnyType), pk);
    EXPECT_EQ(updates, 1);
  }
  ASSERT_TRUE(frame->SelectCardByID(0, {}));
  frame->SetupComponents();
  EXPECT_EQ(frame->TVCards->currentIndex(), frame->TVCards->model()->index(0, 0));
}

// However many entries the table holds, the tree is one statement and the
// first selection of a value card after a rebuild reads that card's row alone.
TEST_P(CardAdministration, TheTreeIsOneStatementAndASelectionReadsOnlyItsRow) {
  qxtest::TStatementLog log(database->Data());
  if (!log.Available())
    GTEST_SKIP() << "the statements are logged on SQLite";
  frame->AFAll->trigger();
  EXPECT_EQ(log.Matching(QStringLiteral("FROM \"Cards\"")).size(), 1)
      << log.Statements().join('\n').toStdString();
  for (int pass = 0; pass < 2; ++pass) {
    database->CloseDataSets();
    frame->SetupComponents();
    Select(card12);
    log.Clear();
    TCardProperties *card = frame->SelectedCard({TCardNodeType::ntValueCard});
    ASSERT_NE(card, nullptr);
    // Besides the schema version, which a statement reading every column checks first.
    EXPECT_EQ(log.Statements().size() - log.Matching(QStringLiteral("schema_version")).size(), 1)
        << log.Statements().join('\n').toStdString();
    EXPECT_EQ(card->CardNumber(), 12);
    EXPECT_EQ(card->Description(), "Karte 12");
    EXPECT_TRUE(log.Matching(QStringLiteral("ORDER BY")).isEmpty())
        << log.Statements().join('\n').toStdString();
    EXPECT_EQ(log.Matching(QStringLiteral("\"PK\" = %1").arg(card12)).size(), 1);
  }
}

// A click on a value card reads its row through a statement the connection
// prepared at an earlier click (one round trip on a server, no new parse on
// SQLite) and asks nothing of its children: a value card is a leaf.
TEST_P(CardAdministration, AClickOnAValueCardRunsOneStatementPreparedBefore) {
  frame->AFAll->trigger();
  const auto click = [this](int pk) {
    Select(pk);
    ASSERT_NE(frame->SelectedCard({TCardNodeType::ntValueCard}), nullptr) << pk;
    EXPECT_TRUE(frame->ADelete->isEnabled()) << pk;
  };
  click(card10);
  qxtest::TRoundTrips trips(database->Data());
  click(card11);
  click(card12);
  click(card11); // asked before: its row is known
  if (trips.Available()) {
    EXPECT_EQ(trips.Count(), 2) << trips.Sent().toStdString();
  } else {
    EXPECT_EQ(
        qxtest::PreparedRuns(database->Data(), QStringLiteral(R"(SELECT * FROM "Cards" WHERE "PK" = ?)")), 3);
    EXPECT_EQ(
        qxtest::PreparedRuns(
            database->Data(),
            QStringLiteral(R"(SELECT 1 FROM "Cards" WHERE ("Parent" = ?) AND ("Status" <> ?) LIMIT 1)")),
        0);
  }
}

TEST_P(CardAdministration, TheMainWindowSeesTheEntryBeingSelected) {
  frame->SetupComponents();
  frame->show();
  frame->TVCards->expandAll();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  const QRect target = RectOf(card10);
  Select(hausA);
  updates = 0;
  QTest::mouseClick(frame->TVCards->viewport(), Qt::LeftButton, {}, target.center());
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(selectedWhileUpdating, card10);
  EXPECT_EQ(frame->SelectedCardID({TCardNodeType::ntValueCard}), card10);
  EXPECT_EQ(frame->SelectedCardID({TCardNodeType::ntGroup}), 0);
  TCardProperties *card = frame->SelectedCard({TCardNodeType::ntValueCard});
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->CardNumber(), 10);
  EXPECT_EQ(card->Description(), "Karte 10");
  EXPECT_EQ(frame->SelectedCard({TCardNodeType::ntGroup}), nullptr);
  // A right click selects too.
  QTest::mouseClick(frame->TVCards->viewport(), Qt::RightButton, {}, RectOf(hausC).center());
}

TEST_P(CardAdministration, ActionStatesFollowTheEntryAndTheCardUser) {
  const std::vector<std::pair<const char *, int>> entries = {
      {"nichts", -1},
      {"Kartenverwaltung", 0},
      {"Stammgruppe", root1},
      {"Gruppe mit Einträgen", hausA},
      {"leere Gruppe", box},
      {"Wertkarte", card10},
      {"inaktive Gruppe", hausB},
      // Only an inactive card below it, hidden by the default filter.
      {"Gruppe mit verborgener Karte", hausC}};
  struct TExpected {
    bool New, Edit, Delete;
  };
  // clang-format off
  const std::map<std::string, std::pair<TExpected, TExpected>> expected = {
      //                                  normal card user       energy card user
      {"nichts",                       {{false, false, false}, {false, false, false}}},
      {"Kartenverwaltung",             {{true,  false, false}, {false, false, false}}},
      {"Stammgruppe",                  {{true,  false, false}, {true,  false, false}}},
      {"Gruppe mit Einträgen",         {{true,  true,  false}, {true,  true,  false}}},
      {"leere Gruppe",                 {{true,  true,  true},  {true,  true,  true}}},
      {"Wertkarte",                    {{true,  true,  true},  {false, true,  true}}},
      {"inaktive Gruppe",              {{true,  true,  false}, {false, true,  false}}},
      {"Gruppe mit verborgener Karte", {{true,  true,  false}, {true,  true,  false}}},
  };
  // clang-format on
  for (bool energy : {false, true}) {
    GlobalSettings().SetUser(energy ? TQXCardUser::uUser8 : TQXCardUser::uSchulthess);
    for (const auto &[name, pk] : entries) {
      TFCardAdministration::SetFilter(pk == hausC ? TCardFilter::cfActive : TCardFilter::cfAll);
      frame->SetupComponents();
      if (pk < 0)
        frame->TVCards->setCurrentIndex({});
      else
        Select(pk);
      frame->UpdateActionStates();
      const TExpected want = energy ? expected.at(name).second : expected.at(name).first;
      SCOPED_TRACE(std::string(name) + (energy ? " (Energie)" : ""));
      EXPECT_EQ(frame->ANewValueCard->isEnabled(), want.New);
      EXPECT_EQ(frame->ANewCardGroup->isEnabled(), want.New);
      EXPECT_EQ(frame->AEdit->isEnabled(), want.Edit);
      EXPECT_EQ(frame->ADelete->isEnabled(), want.Delete);
    }
  }
}

TEST_P(CardAdministration, SelectingByNumberOrKeyFindsEntriesTheFilterHides) {
  frame->SetupComponents();
  EXPECT_TRUE(frame->SelectCardByNumber(0));
  EXPECT_EQ(frame->TVCards->currentIndex(), frame->TVCards->model()->index(0, 0));
  EXPECT_TRUE(frame->SelectCardByNumber(10));
  EXPECT_EQ(frame->SelectedCardID({TCardNodeType::ntValueCard}), card10);
  EXPECT_EQ(TFCardAdministration::Filter(), TCardFilter::cfActive);

  // Deleted entries stay gone; a key of another node type is no match.
  EXPECT_FALSE(frame->SelectCardByNumber(13));
  EXPECT_FALSE(frame->SelectCardByID(card13, AnyType));
  EXPECT_FALSE(frame->SelectCardByID(hausA, {TCardNodeType::ntValueCard}));
  EXPECT_FALSE(frame->SelectCardByNumber(99));
  EXPECT_EQ(TFCardAdministration::Filter(), TCardFilter::cfActive);
  EXPECT_EQ(frame->SelectedCardID(AnyType), card10);

  // An active card below an inactive group, found by its number.
  EXPECT_TRUE(frame->SelectCardByNumber(12));
  EXPECT_EQ(frame->SelectedCardID({TCardNodeType::ntValueCard}), card12);
  EXPECT_EQ(TFCardAdministration::Filter(), TCardFilter::cfAll);
  EXPECT_TRUE(frame->AFAll->isChecked());

  // An inactive card found by its key.
  TFCardAdministration::SetFilter(TCardFilter::cfActive);
  frame->SetupComponents();
  EXPECT_TRUE(frame->SelectCardByID(card11, {TCardNodeType::ntValueCard}));
  EXPECT_EQ(frame->SelectedCardID(AnyType), card11);
}

TEST_P(CardAdministration, AnUnknownValueCardIsAddedOnceBelowTheSelectedGroup) {
  frame->SetupComponents();
  Select(laundry);
  frame->AddValueCard(4711);
  const int added = frame->SelectedCardID({TCardNodeType::ntValueCard});
  ASSERT_NE(added, 0);
  EXPECT_EQ(
      Row(R"(SELECT "CardNumber", "Status", "Parent", "Type", "Description" FROM "Cards" WHERE "PK" = ?)",
          {added}),
      QVariantList({4711, 0, laundry, 1, "4711"}));
  EXPECT_FALSE(database->Table(TableCards).Active());

  frame->AddValueCard(4711);
  EXPECT_EQ(Count(R"("CardNumber" = 4711)"), 1);
  // A card the filter hides is found in the table, not added a second time.
  Select(hausA);
  frame->AddValueCard(11);
  EXPECT_EQ(Count(R"("CardNumber" = 11)"), 1);
  EXPECT_EQ(frame->SelectedCardID(AnyType), card11);

  // Without a group selected the card goes to the top; a filter that hides it is widened.
  TFCardAdministration::SetFilter(TCardFilter::cfInactive);
  frame->SetupComponents();
  Select(card20);
  frame->AddValueCard(815);
  const int atTop = frame->SelectedCardID({TCardNodeType::ntValueCard});
  ASSERT_NE(atTop, 0);
  EXPECT_EQ(Row(R"(SELECT "Parent" FROM "Cards" WHERE "PK" = ?)", {atTop})[0].toInt(), 0);
  EXPECT_EQ(TFCardAdministration::Filter(), TCardFilter::cfAll);
}

// A Mifare serial number is kept as its 32-bit pattern and named as the value frame names it.
TEST_P(CardAdministration, ACardNumberAboveTheIntegerRangeIsDescribedUnsigned) {
  frame->SetupComponents();
  Select(laundry);
  const int serial = int(uint32_t(3283263748u));
  frame->AddValueCard(serial);
  const int added = frame->SelectedCardID({TCardNodeType::ntValueCard});
  ASSERT_NE(added, 0);
  EXPECT_EQ(Row(R"(SELECT "CardNumber", "Description" FROM "Cards" WHERE "PK" = ?)", {added}),
            QVariantList({serial, "3283263748"}));
  EXPECT_EQ(frame->TVCards->currentIndex().data().toString(), "3283263748");
  EXPECT_TRUE(frame->SelectCardByNumber(serial));
  EXPECT_EQ(frame->SelectedCardID({TCardNodeType::ntValueCard}), added);
}

// --- the properties dialog through the actions

QStringList ParentKeys(const QComboBox *combo) {
  QStringList keys;
  for (int i = 0; i < combo->count(); ++i)
    keys << combo->itemData(i).toString();
  return keys;
}

TEST_P(CardAdministration, TheParentListLeavesOutTheEntryAndEverythingBelowIt) {
  frame->SetupComponents();
  struct TCase {
    const char *Name;
    int CardAdministration::*Entry;
    std::vector<int CardAdministration::*> Parents; // after "Kartenverwaltung", depth first
    int CardAdministration::*Chosen;                // null: nothing chosen
  };
  using F = CardAdministration;
  const TCase cases[] = {
      {"Haus A", &F::hausA, {&F::root1, &F::hausC, &F::root2}, &F::root1},
      {"Waschküche", &F::laundry, {&F::root1, &F::hausA, &F::hausC, &F::root2}, &F::hausA},
      {"Karte 10", &F::card10, {&F::root1, &F::hausA, &F::laundry, &F::box, &F::hausC, &F::root2}, &F::hausA},
      // Below an inactive group, which is not offered: nothing is chosen and OK keeps the parent.
      {"Karte 12", &F::card12, {&F::root1, &F::hausA, &F::laundry, &F::box, &F::hausC, &F::root2}, nullptr},
  };
  TFCardAdministration::SetFilter(TCardFilter::cfAll);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    frame->SetupComponents();
    Select(this->*c.Entry);
    QStringList expected{"0"};
    for (auto parent : c.Parents)
      expected << QString::number(this->*parent);
    QStringList seen;
    int chosen = -2;
    QString caption;
    WhenModalOpens<TFCardProperties>([&](TFCardProperties *dialog) {
      seen = ParentKeys(dialog->CBParent);
      chosen = dialog->CBParent->currentIndex() < 0 ? -1 : dialog->CBParent->currentData().toInt();
      caption = dialog->windowTitle() + "|" + dialog->GBProperties->title();
      dialog->EName->setText(dialog->EName->text() + " neu");
      dialog->BBOK->click();
    });
    frame->AEdit->trigger();
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(chosen, c.Chosen ? this->*c.Chosen : -1);
    const bool group = std::string(c.Name).rfind("Karte", 0) != 0;
    EXPECT_EQ(caption, group ? "Kartengruppe erfassen|Kartengruppeneigenschaften"
                             : "Karte erfassen|Karteneigenschaften");
    EXPECT_EQ(Row(R"(SELECT "Description", "Parent" FROM "Cards" WHERE "PK" = ?)", {this->*c.Entry}),
              QVariantList({QString(c.Name) + " neu", c.Chosen ? this->*c.Chosen : hausB}));
  }
}

TEST_P(CardAdministration, EditingWritesOnlyWhatTheOperatorConfirmed) {
  frame->SetupComponents();
  frame->show();
  frame->TVCards->expandAll();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  // Cancel: nothing changes.
  WhenModalOpens<TFCardProperties>([](TFCardProperties *dialog) {
    dialog->EName->setText("Verworfen");
    dialog->BBCancel->click();
  });
  Select(card10);
  frame->AEdit->trigger();
  EXPECT_EQ(Row(R"(SELECT "Description" FROM "Cards" WHERE "PK" = ?)", {card10})[0], "Karte 10");

  // A double click opens the dialog once; OK moves the card, deactivates it and renames it.
  int opened = 0;
  WhenModalOpens<TFCardProperties>([&](TFCardProperties *dialog) {
    ++opened;
    EXPECT_EQ(dialog->EName->text(), "Karte 10");
    EXPECT_EQ(dialog->MDescription->toPlainText(), "Notiz zu Karte 10");
    EXPECT_TRUE(dialog->ACBActive->isChecked());
    EXPECT_EQ(dialog->focusWidget(), dialog->EName);
    dialog->EName->setText("Karte Zehn");
    dialog->MDescription->setPlainText("Neue Notiz");
    dialog->CBParent->setCurrentIndex(dialog->CBParent->findData(hausC));
    dialog->ACBActive->setChecked(false);
    dialog->BBOK->click();
  });
  qxtest::DoubleClick(frame->TVCards->viewport(), RectOf(card10).center());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Row(R"(SELECT "Description", "Notes", "Parent", "Status" FROM "Cards" WHERE "PK" = ?)", {card10}),
            QVariantList({"Karte Zehn", "Neue Notiz", hausC, 1}));
  // Inactive now: gone from the default view; the selection is lost with it.
  frame->TVCards->expandAll();
  const TStrings tree = Tree();
  EXPECT_EQ(std::count(tree.begin(), tree.end(), "      Karte Zehn [3]"), 0);
  EXPECT_EQ(frame->SelectedCardID(AnyType), 0);
}

TEST_P(CardAdministration, NewEntriesAreStoredOnlyOnOkBelowTheSelectedGroup) {
  frame->SetupComponents();
  const int before = Count("1 = 1");
  WhenModalOpens<TFCardProperties>([](TFCardProperties *dialog) { dialog->BBCancel->click(); });
  Select(hausA);
  frame->ANewCardGroup->trigger();
  EXPECT_EQ(Count("1 = 1"), before);

  QString caption, name;
  WhenModalOpens<TFCardProperties>([&](TFCardProperties *dialog) {
    caption = dialog->windowTitle();
    name = dialog->EName->text();
    dialog->BBOK->click();
  });
  frame->ANewCardGroup->trigger();
  EXPECT_EQ(caption, "Kartengruppe erfassen");
  EXPECT_EQ(name, "Neue Kartengruppe");
  EXPECT_EQ(
      Row(R"(SELECT "Parent", "Type", "Status" FROM "Cards" WHERE "Description" = 'Neue Kartengruppe')"),
      QVariantList({hausA, 0, 0}));
  EXPECT_EQ(frame->SelectedCardID(AnyType),
            Row(R"(SELECT "PK" FROM "Cards" WHERE "Description" = 'Neue Kartengruppe')")[0].toInt());

  // A value card holds no entries: a new card goes next to the selected one.
  WhenModalOpens<TFCardProperties>([&](TFCardProperties *dialog) {
    caption = dialog->windowTitle();
    name = dialog->EName->text();
    dialog->BBOK->click();
  });
  Select(card10);
  frame->ANewValueCard->trigger();
  EXPECT_EQ(caption, "Karte erfassen");
  EXPECT_EQ(name, "Neue Wertkarte");
  EXPECT_EQ(Row(R"(SELECT "Parent", "Type" FROM "Cards" WHERE "Description" = 'Neue Wertkarte')"),
            QVariantList({hausA, 1}));
  frame->TVCards->expandAll();
  const TStrings tree = Tree();
  EXPECT_NE(std::find(tree.begin(), tree.end(), "      Neue Wertkarte [2]"), tree.end());
}

TEST_P(CardAdministration, TheTreeKeepsWhatWasExpandedAndSelectsTheNewEntry) {
  frame->SetupComponents();
  const auto expand = [&](int pk) {
    Select(pk);
    frame->TVCards->expand(frame->TVCards->currentIndex());
  };
  for (int pk : {root1, hausA, laundry})
    expand(pk);
  const auto expanded = [&] {
    std::vector<int> entries;
    for (int pk : {root1, hausA, laundry, box, hausC})
      if (frame->TVCards->isExpanded(IndexOf(pk)))
        entries.push_back(pk);
    return entries;
  };
  const std::vector<int> before = {root1, hausA, laundry};
  ASSERT_EQ(expanded(), before);

  // A new group below the collapsed "Kasten", a new card next to "Karte 10".
  WhenModalOpens<TFCardProperties>([](TFCardProperties *dialog) { dialog->BBOK->click(); });
  Select(box);
  frame->ANewCardGroup->trigger();
  const int group = Row(R"(SELECT "PK" FROM "Cards" WHERE "Description" = 'Neue Kartengruppe')")[0].toInt();
  EXPECT_EQ(frame->SelectedCardID(AnyType), group);
  EXPECT_TRUE(frame->TVCards->isExpanded(frame->TVCards->currentIndex().parent()));
  WhenModalOpens<TFCardProperties>([](TFCardProperties *dialog) { dialog->BBOK->click(); });
  Select(card10);
  frame->ANewValueCard->trigger();
  const int card = Row(R"(SELECT "PK" FROM "Cards" WHERE "Description" = 'Neue Wertkarte')")[0].toInt();
  EXPECT_EQ(frame->SelectedCardID(AnyType), card);

  // Deleting it selects the group it was in; a refresh changes nothing.
  dialogs->Answers = {mrYes};
  frame->ADelete->trigger();
  EXPECT_EQ(frame->SelectedCardID(AnyType), hausA);
  frame->ARefresh->trigger();
  EXPECT_EQ(frame->SelectedCardID(AnyType), hausA);
  const std::vector<int> after = {root1, hausA, laundry, box};
  EXPECT_EQ(expanded(), after);
}

TEST_P(CardAdministration, DeletingAsksAndKeepsTheRow) {
  frame->SetupComponents();
  Select(box);
  dialogs->Answers = {mrNo};
  frame->ADelete->trigger();
  ASSERT_EQ(dialogs->Boxes.size(), 1u);
  EXPECT_EQ(dialogs->Boxes[0].Text, "Soll der gewählte Eintrag 'Kasten' wirklich gelöscht werden?");
  EXPECT_EQ(dialogs->Boxes[0].Type, mtConfirmation);
  EXPECT_EQ(Row(R"(SELECT "Status" FROM "Cards" WHERE "PK" = ?)", {box})[0].toInt(), 0);

  dialogs->Answers = {mrYes};
  frame->ADelete->trigger();
  EXPECT_EQ(Row(R"(SELECT "Status" FROM "Cards" WHERE "PK" = ?)", {box})[0].toInt(), 2);
  TFCardAdministration::SetFilter(TCardFilter::cfAll);
  frame->SetupComponents();
  frame->TVCards->expandAll();
  const TStrings tree = Tree();
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                          [](const std::string &line) { return line.find("Kasten") != line.npos; }),
            0);
  // The group above it is empty now.
  Select(laundry);
  EXPECT_TRUE(frame->ADelete->isEnabled());
}

// The scripted dialogs that let a card event happen while a question is open.
class TCardEventDuringQuestion : public qxtest::TFakeDialogService {
public:
  std::function<void()> CardEvent;

  TModalResult MessageBox(const QString &text, const QString &title, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton) override {
    if (CardEvent)
      CardEvent();
    return TFakeDialogService::MessageBox(text, title, type, buttons, defaultButton);
  }
};

// The controller runs in every dialog's message loop: a value card read there
// that the table does not know yet is stored and the tree read anew.
TEST_P(CardAdministration, AnEntryOutlivesACardEventThatRebuildsTheTreeWhileItsDialogIsOpen) {
  frame->SetupComponents();
  Select(card10);
  WhenModalOpens<TFCardProperties>([&](TFCardProperties *dialog) {
    frame->AddValueCard(4711);
    dialog->EName->setText("Karte Zehn");
    dialog->BBOK->click();
  });
  frame->AEdit->trigger();
  EXPECT_EQ(Row(R"(SELECT "Description", "Status" FROM "Cards" WHERE "PK" = ?)", {card10}),
            QVariantList({"Karte Zehn", 0}));
  EXPECT_EQ(Count(R"("CardNumber" = 4711)"), 1);

  auto questions = std::make_shared<TCardEventDuringQuestion>();
  questions->Answers = {mrYes};
  questions->CardEvent = [&] { frame->AddValueCard(4712); };
  SetDialogService(questions);
  Select(box);
  frame->ADelete->trigger();
  EXPECT_EQ(Row(R"(SELECT "Description", "Status" FROM "Cards" WHERE "PK" = ?)", {box}),
            QVariantList({"Kasten", 2}));
  EXPECT_EQ(Count(R"("CardNumber" = 4712)"), 1);
}

TEST_P(CardAdministration, ThePropertiesViewShowsTheSelectedRowAsStored) {
  TFCardPropertiesView view(*frame);
  frame->SetupComponents();
  struct TCase {
    int CardAdministration::*Entry; // null: the top
    bool Shown;
    const char *Description;
    const char *Notes;
  };
  const TCase cases[] = {
      {nullptr, false, "", ""},
      {&CardAdministration::card10, true, "Karte 10", "Notiz zu Karte 10"},
      {&CardAdministration::root2, true, "Automatentypen Serie 2",
       "Automaten der Serie 2 für Wertkarten mit Beträgen von 1 bis 65000"},
  };
  for (const TCase &c : cases) {
    Select(c.Entry ? this->*c.Entry : 0);
    view.Refresh();
    SCOPED_TRACE(c.Description);
    EXPECT_EQ(view.GBCardProperties->isVisibleTo(&view), c.Shown);
    if (c.Shown) {
      EXPECT_EQ(view.PCardDescription->text(), c.Description);
      EXPECT_EQ(view.MNotes->toPlainText(), c.Notes);
    }
    EXPECT_FALSE(database->Table(TableCards).Active());
  }
  // A row gone since the tree was read (another workstation) shows nothing.
  Select(box);
  ExecSQL(Db(), R"(DELETE FROM "Cards" WHERE "PK" = ?)", {box});
  view.Refresh();
  EXPECT_FALSE(view.GBCardProperties->isVisibleTo(&view));
}

// A description is text, never markup: "<i></i>" shows its seven characters.
TEST_P(CardAdministration, ThePropertiesViewShowsADescriptionAsTyped) {
  TFCardPropertiesView view(*frame);
  frame->SetupComponents();
  const auto widthOf = [&](const char *description) {
    ExecSQL(Db(), R"(UPDATE "Cards" SET "Description" = ? WHERE "PK" = ?)", {description, card11});
    Select(card11);
    view.Refresh();
    return view.PCardDescription->sizeHint().width();
  };
  const int empty = widthOf("");
  // Rendered as markup the label would be as wide as an empty one.
  EXPECT_GT(widthOf("<i></i>"),
            empty + view.PCardDescription->fontMetrics().horizontalAdvance("<i></i>") / 2);
}

// The windows a click updates, wired as the main window wires them: the
// properties view and the value page, refreshed on each change of the selection.
class ClickedWindows {
public:
  explicit ClickedWindows(TFCardAdministration &frame) : view(frame), page(controller, frame) {
    frame.OnUpdateControls = [this] {
      view.Refresh();
      page.Refresh();
    };
  }
  Currency MaxLoad() const { return page.FSCCustom->NEVorlanValue->MaxValue(); }

  qxtest::TFakeValueCardController controller;
  TFCardPropertiesView view;
  TFValueCard page;
};

// The properties view and the value page share one read of the clicked entry:
// one statement a click, prepared at the first (one round trip on a server).
TEST_P(CardAdministration, AClickReadsTheEntryForAllItsWindowsInOneStatement) {
  ClickedWindows windows(*frame);
  frame->AFAll->trigger();
  Select(card10);
  qxtest::TRoundTrips trips(database->Data());
  qxtest::TStatementLog log(database->Data());
  for (int pk : {card11, card12, card14}) {
    Select(pk);
    EXPECT_EQ(windows.view.PCardDescription->text(),
              Row(R"(SELECT "Description" FROM "Cards" WHERE "PK" = ?)", {pk})[0]);
    EXPECT_EQ(windows.MaxLoad(), Currency::FromUnits(650)) << pk; // all below series 1
  }
  if (trips.Available())
    EXPECT_EQ(trips.Count(), 3) << trips.Sent().toStdString();
  else
    EXPECT_EQ(log.Statements().size(), 3u) << log.Statements().join('\n').toStdString();
}

// Each click reads the entry as it is stored now: a card another workstation
// renamed or moved below the other root group since the tree was read shows
// its new texts and the limits of its new series.
TEST_P(CardAdministration, AClickShowsWhatAnotherWorkstationChangedSinceTheTreeWasRead) {
  ClickedWindows windows(*frame);
  frame->SetupComponents();
  struct TCase {
    const char *Change;
    const char *Description;
    const char *Notes;
    int CardAdministration::*Parent;
    int MaxLoad;
  };
  const TCase cases[] = {
      {"nothing", "Karte 10", "Notiz zu Karte 10", &CardAdministration::hausA, 650},
      {"texts", "Karte 10 (Haus B)", "übergeben", &CardAdministration::hausA, 650},
      {"group", "Karte 10 (Haus B)", "übergeben", &CardAdministration::root2, 65000},
      {"both", "Karte 10", "zurück", &CardAdministration::hausC, 650},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Change);
    Select(hausA);
    // The other workstation, on a connection of its own.
    ExecSQL(Db(), R"(UPDATE "Cards" SET "Description" = ?, "Notes" = ?, "Parent" = ? WHERE "PK" = ?)",
            {c.Description, c.Notes, this->*c.Parent, card10});
    Select(card10);
    EXPECT_EQ(windows.view.PCardDescription->text(), QString::fromUtf8(c.Description));
    EXPECT_EQ(windows.view.MNotes->toPlainText(), QString::fromUtf8(c.Notes));
    EXPECT_EQ(windows.MaxLoad(), Currency::FromUnits(c.MaxLoad));
  }
}

QX_INSTANTIATE_DATABASE_TEST(CardAdministration);

} // namespace
