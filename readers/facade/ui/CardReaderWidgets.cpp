/*
 * Connects the combo box of the reader choice with the facade in both directions. Filling stores
 * each entry's list index as line data and preselects the line whose settings equal those of the
 * active reader; a later choice reads that data back and passes it to the facade.
 */
#include "readers/facade/ui/CardReaderWidgets.h"

#include "library/core/QXResourceString.h"
#include "readers/facade/CardReader.h"
#include "readers/facade/NoCardReader.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QSignalBlocker>

namespace {

QX_RESOURCESTRING(SClassNotSupported, "CardReaderWidgets", "Klasse %s wird nicht unterstützt!");

// The data of the line "ohne".
constexpr int NoneLine = -2;
// The child of a combo box that receives its changes; a new filling replaces it.
const char ChangeReceiverName[] = "CardReaderListChange";

QComboBox *ComboBox(QWidget *Combo) {
  auto *combo = qobject_cast<QComboBox *>(Combo);
  // A null widget fails the cast as well and is reported as "nil".
  if (!combo)
    throw EQXException(Format(SClassNotSupported.Load(), {Combo ? Combo->metaObject()->className() : "nil"}));
  return combo;
}

void SelectChosenLine(QComboBox *combo, int line) {
  // An emptied combo box reports line -1; that must not change the chosen reader.
  if (line < 0)
    return;
  const int index = combo->itemData(line).toInt();
  if (TCardReader *facade = CardReader())
    facade->SelectIndex(index == NoneLine ? -1 : index);
}

void InstallChangeHandler(QComboBox *combo) {
  // Deleting the old receiver also ends its connection. Without this, a combo box filled twice
  // would select the reader twice per change.
  delete combo->findChild<QObject *>(QLatin1String(ChangeReceiverName), Qt::FindDirectChildrenOnly);
  auto *receiver = new QObject(combo);
  receiver->setObjectName(QLatin1String(ChangeReceiverName));
  QObject::connect(combo, &QComboBox::currentIndexChanged, receiver,
                   [combo](int line) { SelectChosenLine(combo, line); });
}

} // namespace

void AddToCombo(const TCardReaderItem &Entry, QWidget *Combo, int Index) {
  ComboBox(Combo)->addItem(Entry.DisplayName(), Index);
}

void AddToMenu(const TCardReaderItem &Entry, QAction *Item, QActionGroup *Group,
               std::function<void(QAction *)> OnClick, int Tag) {
  Item->setText(Entry.DisplayName());
  Item->setCheckable(true);
  if (Group)
    Group->addAction(Item);
  Item->setData(Tag);
  // Each call adds a connection, so an item set up twice would run both handlers on one click.
  if (OnClick)
    QObject::connect(Item, &QAction::triggered, Item,
                     [Item, OnClick = std::move(OnClick)] { OnClick(Item); });
}

void FillCombo(TCardReaderList &List, QWidget *Combo, bool IncludeNone) {
  QComboBox *combo = ComboBox(Combo);
  // Clearing, adding and selecting below would otherwise emit currentIndexChanged and make the
  // facade switch readers during the filling.
  const QSignalBlocker blocker(combo);
  combo->clear();
  InstallChangeHandler(combo);
  if (IncludeNone)
    combo->addItem(NoCardReaderName(), NoneLine);
  TCardReader *facade = CardReader();
  TCustomQXCardReader *active = facade ? facade->ActiveReader() : nullptr;
  const TCardReaderSettings *activeSettings = active ? active->GetReaderSettings() : nullptr;
  // Stays in force when no entry matches: the line "ohne" if there is one, else no line.
  int selected = IncludeNone ? 0 : -1;
  bool found = false;
  for (int i = 0; i < List.Count(); ++i) {
    TCardReaderItem *entry = List.Items(i);
    AddToCombo(*entry, combo, i);
    const bool matches =
        activeSettings && entry->GetReaderSettings() && entry->GetReaderSettings()->Equals(activeSettings);
    // The first match wins when several entries have equal settings.
    if (matches && !found) {
      found = true;
      selected = IncludeNone ? i + 1 : i;
    }
  }
  // Needed for -1 too, since Qt selects the first line by itself when items enter an empty combo
  // box.
  combo->setCurrentIndex(selected);
}
