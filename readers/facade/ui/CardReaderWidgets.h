#pragma once

// Reader entries in widgets: the combo box of the reader choice and menu items.
#include "readers/facade/CardReaderItem.h"

#include <functional>

class QAction;
class QActionGroup;
class QWidget;

// Appends the entry to the combo box: its display name, with Index as the line's data.
void AddToCombo(const TCardReaderItem &Entry, QWidget *Combo, int Index);

// Makes Item a radio item of Group showing the entry's display name; a click
// calls OnClick with the item; Tag is the item's data.
void AddToMenu(const TCardReaderItem &Entry, QAction *Item, QActionGroup *Group,
               std::function<void(QAction *)> OnClick, int Tag);

// Fills a combo box with the entries of List (signals blocked meanwhile),
// after the line "ohne" when IncludeNone, and selects the active reader's
// device. Choosing a line selects its entry in the facade (CardReader());
// "ohne" selects none. Any widget but a combo box raises EQXException
// "Klasse <class> wird nicht unterstützt!".
void FillCombo(TCardReaderList &List, QWidget *Combo, bool IncludeNone);
