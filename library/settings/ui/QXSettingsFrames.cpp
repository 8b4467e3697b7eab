/*
 * Builds the two nested frames of the settings editor and keeps them in step with the settings
 * objects. TFQXSettingsFrame fills its tree from a node, and a selection there hands the property
 * or node of the item to the embedded TQXSPFrame, which shows caption, hint and, for a property,
 * the edit frame. List actions run the other way: TQXSPFrame changes the list and tells
 * SettingsNotifier, SettingsChanged rebuilds the tree item of the list, and entryShown moves the
 * tree to a new entry. The frames keep plain pointers to settings objects and do not own them, so
 * a node has to outlive its display. Between EditStarted and EditFinished both frames lock their
 * controls.
 */
#include "library/settings/ui/QXSettingsFrames.h"
#include "library/core/QXFormat.h"
#include "library/settings/QXSettingsDestinations.h"
#include "library/settings/QXSettingsList.h"
#include "library/settings/ui/QXSettingsImages.h"
#include "library/settings/ui/QXSettingsViews.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>

// The action texts are loaded in the constructor of TQXSPFrame, so an existing frame keeps the
// wording it was built with.
QX_RESOURCESTRING(SAdd, "QXSettingsEditor", "Hinzufügen");
QX_RESOURCESTRING(SAddHint, "QXSettingsEditor", "Eintrag hinzufügen");
QX_RESOURCESTRING(SDelete, "QXSettingsEditor", "Löschen");
QX_RESOURCESTRING(SDeleteHint, "QXSettingsEditor", "Eintrag löschen");
QX_RESOURCESTRING(SCopy, "QXSettingsEditor", "Kopieren");
QX_RESOURCESTRING(SCopyHint, "QXSettingsEditor", "Eintrag kopieren");
// ADeleteExecute puts the caption of the entry in place of %s, so a changed text has to keep that
// one placeholder.
QX_RESOURCESTRING(SConfirmDelete, "QXSettingsEditor", "Soll der Eintrag \"%s\" wirklich gelöscht werden?");
QX_RESOURCESTRING(SSaveAsDefault, "QXSettingsEditor", "als Voreinstellung für alle Benutzer speichern");

namespace {

// The toolbar owns the new action, and the caller just keeps the pointer. The object name lets
// findChild reach the action.
QAction *AddListAction(QToolBar *toolbar, const QString &name, const QString &text, const QString &hint,
                       const QIcon &icon) {
  QAction *action = toolbar->addAction(icon, text);
  action->setObjectName(name);
  action->setToolTip(hint);
  action->setStatusTip(hint);
  return action;
}

// A null object fails both casts and gives an empty hint, which eventFilter takes as a reason to
// hide the tooltip.
QString HintOf(const TObject *object) {
  if (const auto *property = dynamic_cast<const TCustomQXSettingsProperty *>(object))
    return property->Hint();
  if (const auto *node = dynamic_cast<const TAbstractQXSettings *>(object))
    return node->Hint();
  return QString();
}

// Searches depth first and compares addresses without following them. The start item itself is not
// compared, which suits the invisible root that FindItem passes.
QTreeWidgetItem *FindBelow(QTreeWidgetItem *item, const TObject *object) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem *child = item->child(i);
    if (SettingsObjectOf(child) == object)
      return child;
    if (QTreeWidgetItem *found = FindBelow(child, object))
      return found;
  }
  return nullptr;
}

} // namespace

// --- TQXSPFrame

TQXSPFrame::TQXSPFrame(QWidget *parent) : QFrame(parent), m_Listener(this) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  GBSettingsProperty = new QGroupBox(this);
  GBSettingsProperty->setObjectName(QStringLiteral("GBSettingsProperty"));
  layout->addWidget(GBSettingsProperty);
  auto *group = new QVBoxLayout(GBSettingsProperty);

  TTop = new QToolBar(GBSettingsProperty);
  TTop->setObjectName(QStringLiteral("TTop"));
  TTop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  TTop->setIconSize(QSize(16, 16));
  // The indexes 0, 1 and 2 follow the order add, delete, copy of ListActionImages.
  const TQXImageList &images = DMQXSettings()->ILListActions();
  AAdd = AddListAction(TTop, QStringLiteral("AAdd"), SAdd.Load(), SAddHint.Load(), images.value(0));
  ADelete =
      AddListAction(TTop, QStringLiteral("ADelete"), SDelete.Load(), SDeleteHint.Load(), images.value(1));
  ACopy = AddListAction(TTop, QStringLiteral("ACopy"), SCopy.Load(), SCopyHint.Load(), images.value(2));
  connect(AAdd, &QAction::triggered, this, [this] { AAddExecute(); });
  connect(ADelete, &QAction::triggered, this, [this] { ADeleteExecute(); });
  connect(ACopy, &QAction::triggered, this, [this] { ACopyExecute(); });
  group->addWidget(TTop);

  SSettingsProperty = new QSplitter(Qt::Vertical, GBSettingsProperty);
  SSettingsProperty->setObjectName(QStringLiteral("SSettingsProperty"));
  SSettingsProperty->setChildrenCollapsible(false);
  MSettingsPropertyHint = new QPlainTextEdit(SSettingsProperty);
  MSettingsPropertyHint->setObjectName(QStringLiteral("MSettingsPropertyHint"));
  MSettingsPropertyHint->setReadOnly(true);
  MSettingsPropertyHint->setFrameShape(QFrame::NoFrame);
  // Works on a copy of the palette and borrows the tooltip colours, so the read-only hint looks
  // different from an editable field.
  QPalette hintPalette = MSettingsPropertyHint->palette();
  hintPalette.setColor(QPalette::Base, hintPalette.color(QPalette::ToolTipBase));
  hintPalette.setColor(QPalette::Text, hintPalette.color(QPalette::ToolTipText));
  MSettingsPropertyHint->setPalette(hintPalette);
  MSettingsPropertyHint->setMinimumHeight(40);
  FrmQXSettingsPropertyEdit1 = new TAbstractQXSettingsPropertyEditFrame(SSettingsProperty);
  FrmQXSettingsPropertyEdit1->setObjectName(QStringLiteral("FrmQXSettingsPropertyEdit1"));
  SSettingsProperty->addWidget(MSettingsPropertyHint);
  SSettingsProperty->addWidget(FrmQXSettingsPropertyEdit1);
  // Index 0 is the hint and 1 the edit frame, in the order they were added. With stretch factors 0
  // and 1, extra height goes to the edit frame; the sizes 80 and 300 set the starting ratio.
  SSettingsProperty->setStretchFactor(0, 0);
  SSettingsProperty->setStretchFactor(1, 1);
  SSettingsProperty->setSizes({80, 300});
  group->addWidget(SSettingsProperty, 1);

  // Nothing is shown yet. UpdateActions brings the toolbar back once a list or an entry is shown.
  FrmQXSettingsPropertyEdit1->hide();
  TTop->hide();
}

TQXSPFrame::~TQXSPFrame() = default;

// An empty hint hides its pane and leaves the room to the edit frame. With editorShown false the
// edit frame is cleared, as for a node; with true the caller has to fill it afterwards, as
// ShowProperty does.
void TQXSPFrame::ShowCaption(const QString &caption, const QString &hint, bool editorShown) {
  GBSettingsProperty->setTitle(caption);
  MSettingsPropertyHint->setPlainText(hint);
  MSettingsPropertyHint->setVisible(!hint.isEmpty());
  if (!editorShown)
    FrmQXSettingsPropertyEdit1->ClearProperty();
}

void TQXSPFrame::ShowProperty(TCustomQXSettingsProperty *Property, bool Editable) {
  // Without a node ShownList returns null, so UpdateActions below hides the toolbar. For a list
  // entry ShowSettings sets m_Settings again after this method returns.
  m_Settings = nullptr;
  m_Property = Property;
  m_Editable = Editable;
  // A null property clears the edit frame before hiding, so that no old property stays in it.
  if (!Property) {
    FrmQXSettingsPropertyEdit1->ClearProperty();
    hide();
    return;
  }
  ShowCaption(Property->Caption(), Property->Hint(), true);
  UpdateActions();
  FrmQXSettingsPropertyEdit1->ShowProperty(Property, Editable);
  show();
}

void TQXSPFrame::ShowSettings(TAbstractQXSettings *Settings, bool Editable) {
  if (!Settings) {
    ShowProperty(nullptr, Editable);
    return;
  }
  // A simple list entry with an item is shown as that item's property, with its editor. Other
  // nodes, and an entry without an item, show just caption and hint.
  if (auto *entry = dynamic_cast<TAbstractQXSettingsSimplePropertyListItem *>(Settings);
      entry && entry->Item()) {
    ShowProperty(entry->Item(), Editable);
  } else {
    m_Property = nullptr;
    m_Editable = Editable;
    ShowCaption(Settings->Caption(), Settings->Hint(), false);
    show();
  }
  // Has to come after ShowProperty, which resets m_Settings. The second UpdateActions then sees
  // the entry and shows its actions.
  m_Settings = Settings;
  UpdateActions();
}

// The casts also accept a null m_Settings and then give null. An entry may return a null list, so
// callers check the result.
TQXSettingsPropertyList *TQXSPFrame::ShownList() const {
  if (auto *list = dynamic_cast<TQXSettingsPropertyList *>(m_Settings))
    return list;
  if (auto *entry = dynamic_cast<TAbstractQXSettingsPropertyListItem *>(m_Settings))
    return entry->List();
  return nullptr;
}

// A list offers add; an entry of a list offers add, copy and delete; for other nodes and plain
// properties the toolbar is hidden. Enabling needs an editable frame and an enabled list as well.
void TQXSPFrame::UpdateActions() {
  TQXSettingsPropertyList *list = ShownList();
  const bool entry = dynamic_cast<TAbstractQXSettingsPropertyListItem *>(m_Settings) != nullptr;
  const bool enabled = list && m_Editable && list->Enabled();
  AAdd->setVisible(list != nullptr);
  ADelete->setVisible(entry);
  ACopy->setVisible(entry);
  // isVisible of an action is its own flag and does not depend on the toolbar being on screen, so
  // it can be read before TTop is shown.
  for (QAction *action : {AAdd, ADelete, ACopy})
    action->setEnabled(enabled && action->isVisible());
  TTop->setVisible(list != nullptr);
}

void TQXSPFrame::AAddExecute() {
  TQXSettingsPropertyList *list = ShownList();
  if (!list || !AAdd->isEnabled())
    return;
  TAbstractQXSettingsPropertyListItem *entry = list->AddItem();
  // The notice comes before the entry is shown, because SettingsChanged rebuilds the item of the
  // list and shows the list itself. In the reverse order the list would replace the entry on the
  // right, and entryShown would find no tree item for it.
  SettingsNotifier()->NotifyChanged(list);
  ShowSettings(entry, m_Editable);
  emit entryShown(entry);
}

void TQXSPFrame::ACopyExecute() {
  auto *source = dynamic_cast<TAbstractQXSettingsPropertyListItem *>(m_Settings);
  if (!source || !source->List() || !ACopy->isEnabled())
    return;
  // The list is kept in a local variable because m_Settings can change to the list during the
  // notice below.
  TQXSettingsPropertyList *list = source->List();
  TAbstractQXSettingsPropertyListItem *entry = list->AddItem();
  // The copy is filled before the notice, so the rebuilt tree item already takes its caption from
  // the copied values.
  entry->Assign(source);
  SettingsNotifier()->NotifyChanged(list);
  ShowSettings(entry, m_Editable);
  emit entryShown(entry);
}

void TQXSPFrame::ADeleteExecute() {
  auto *entry = dynamic_cast<TAbstractQXSettingsPropertyListItem *>(m_Settings);
  if (!entry || !entry->List() || !ADelete->isEnabled())
    return;
  // No is the default button, and any answer other than Yes, closing the box included, keeps the
  // entry.
  if (ShowOperatorMessage(Format(SConfirmDelete.Load(), {entry->Caption()}), mtConfirmation,
                          {mbYes, mbNo, mbCancel}, mbNo) != mrYes)
    return;
  // Read now, since the entry cannot be asked for its list after DeleteItem.
  TQXSettingsPropertyList *list = entry->List();
  // Nothing may keep the entry once it is freed: the list is shown in its place.
  ShowSettings(list, m_Editable);
  list->DeleteItem(entry->Index());
  // Until this notice rebuilds the item of the list, the tree still holds the address of the freed
  // entry. Code that follows the objects of tree items must not run between the two calls;
  // FindItem merely compares addresses.
  SettingsNotifier()->NotifyChanged(list);
}

// Locking the toolbar keeps entries from being added, copied or deleted under a running edit. The
// edit frame stays enabled, because the edit takes place there.
void TQXSPFrame::EditStarted() {
  TTop->setEnabled(false);
  MSettingsPropertyHint->setEnabled(false);
}

// Disabling the toolbar left the enabled flags of the actions alone, so UpdateActions need not run
// again.
void TQXSPFrame::EditFinished() {
  TTop->setEnabled(true);
  MSettingsPropertyHint->setEnabled(true);
}

// --- bold items

bool SettingsObjectChanged(const TObject *object) {
  // Null and objects of other types count as unchanged.
  if (const auto *property = dynamic_cast<const TCustomQXSettingsProperty *>(object))
    return property->Changed();
  if (const auto *node = dynamic_cast<const TAbstractQXSettings *>(object))
    return node->Changed();
  return false;
}

void TQXSettingsChangedDelegate::initStyleOption(QStyleOptionViewItem *option,
                                                 const QModelIndex &index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The delegate needs the tree as its parent to get from the index to the item; with another
  // parent nothing is drawn bold. Changed is asked at drawing time, so a repaint of the viewport
  // is enough to refresh the bold items.
  const auto *tree = qobject_cast<const QTreeWidget *>(parent());
  const QTreeWidgetItem *item = tree ? tree->itemFromIndex(index) : nullptr;
  option->font.setBold(item && SettingsObjectChanged(SettingsObjectOf(item)));
}

// --- TFQXSettingsFrame

TFQXSettingsFrame::TFQXSettingsFrame(QWidget *parent) : QFrame(parent), m_Listener(this) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  GBSettings = new QGroupBox(this);
  GBSettings->setObjectName(QStringLiteral("GBSettings"));
  layout->addWidget(GBSettings, 1);
  auto *group = new QHBoxLayout(GBSettings);

  ISettings = new QLabel(GBSettings);
  ISettings->setObjectName(QStringLiteral("ISettings"));
  ISettings->setFixedSize(40, 40);
  ISettings->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  group->addWidget(ISettings, 0, Qt::AlignTop);

  auto *background = new QWidget(GBSettings);
  background->setObjectName(QStringLiteral("PSettingsBG"));
  auto *backgroundLayout = new QVBoxLayout(background);
  backgroundLayout->setContentsMargins(0, 0, 0, 0);
  SSettings = new QSplitter(Qt::Horizontal, background);
  SSettings->setObjectName(QStringLiteral("SSettings"));
  SSettings->setChildrenCollapsible(false);
  TVSettings = new QTreeWidget(SSettings);
  TVSettings->setObjectName(QStringLiteral("TVSettings"));
  TVSettings->setHeaderHidden(true);
  TVSettings->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The tree has to be the parent: initStyleOption looks items up through it, and setItemDelegate
  // does not take ownership.
  TVSettings->setItemDelegate(new TQXSettingsChangedDelegate(TVSettings));
  TVSettings->setMinimumWidth(220);
  // Tooltip events of a scroll area arrive at its viewport, so the filter sits there and not on
  // the tree.
  TVSettings->viewport()->installEventFilter(this);
  FrmQXSettingsProperty1 = new TQXSPFrame(SSettings);
  FrmQXSettingsProperty1->setObjectName(QStringLiteral("FrmQXSettingsProperty1"));
  FrmQXSettingsProperty1->setMinimumWidth(380);
  SSettings->addWidget(TVSettings);
  SSettings->addWidget(FrmQXSettingsProperty1);
  // Extra width goes to the tree, while the property frame tends to keep its own.
  SSettings->setStretchFactor(0, 1);
  SSettings->setStretchFactor(1, 0);
  backgroundLayout->addWidget(SSettings, 1);
  group->addWidget(background, 1);

  CBSaveAsDefault = new QCheckBox(SSaveAsDefault.Load(), this);
  CBSaveAsDefault->setObjectName(QStringLiteral("CBSaveAsDefault"));
  layout->addWidget(CBSaveAsDefault);
  PBottomSpacer = new QWidget(this);
  PBottomSpacer->setObjectName(QStringLiteral("PBottomSpacer"));
  PBottomSpacer->setFixedHeight(4);
  layout->addWidget(PBottomSpacer);

  connect(TVSettings, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *item) { TreeSelectionChanged(item); });
  // clicked is sent for user input but not for setChecked, so ShowSettings can set the box without
  // writing back to the node.
  connect(CBSaveAsDefault, &QCheckBox::clicked, this,
          [this](bool checked) { SaveAsDefaultClicked(checked); });
  connect(FrmQXSettingsProperty1, &TQXSPFrame::entryShown, this, [this](TAbstractQXSettings *entry) {
    if (QTreeWidgetItem *item = FindItem(entry)) {
      // The property frame already shows the entry. Unblocked, the new current item would make
      // TreeSelectionChanged show it a second time.
      const QSignalBlocker blocker(TVSettings);
      TVSettings->setCurrentItem(item);
    }
  });
}

TFQXSettingsFrame::~TFQXSettingsFrame() = default;

void TFQXSettingsFrame::ShowSettings(TAbstractQXSettings *Settings, bool Editable) {
  m_Settings = Settings;
  m_Editable = Editable;
  // Drops the old node or property from the right side before the tree is emptied.
  FrmQXSettingsProperty1->ShowSettings(nullptr, Editable);
  {
    // Keeps the selection changes caused by clearing away from TreeSelectionChanged. Just the
    // signals of the widget are blocked; its model still updates the view.
    const QSignalBlocker blocker(TVSettings);
    TVSettings->clear();
  }
  if (!Settings) {
    GBSettings->setTitle(QString());
    ISettings->clear();
    return;
  }
  GBSettings->setTitle(Settings->Caption());
  GBSettings->setToolTip(Settings->Hint());
  ISettings->setPixmap(DMQXSettings()->ILDefaultBig().value(Settings->ImageIndex()).pixmap(32, 32));
  {
    const QSignalBlocker blocker(TVSettings);
    AssignSettingsToTree(Settings, TVSettings, DMQXSettings()->ILDefaultSmall());
  }
  // Saving as default is offered for registry destinations; the spacer below the box comes and
  // goes with it.
  const bool registry = dynamic_cast<TCustomQXSDRegistry *>(Settings) != nullptr;
  CBSaveAsDefault->setVisible(registry);
  PBottomSpacer->setVisible(registry);
  CBSaveAsDefault->setChecked(Settings->SaveDefaultsRequest());
  // The node has no item in its own tree, so it is shown directly until an item is selected.
  FrmQXSettingsProperty1->ShowSettings(Settings, Editable);
}

// TCustomQXSettings is tested before its base TAbstractQXSettings, so that its Enabled counts. In
// an editable frame a disabled property is thus shown read-only. A null item matches no case and
// leaves the right side as it is.
void TFQXSettingsFrame::TreeSelectionChanged(QTreeWidgetItem *item) {
  TObject *object = SettingsObjectOf(item);
  if (auto *property = dynamic_cast<TCustomQXSettingsProperty *>(object))
    FrmQXSettingsProperty1->ShowProperty(property, m_Editable && property->Enabled());
  else if (auto *custom = dynamic_cast<TCustomQXSettings *>(object))
    FrmQXSettingsProperty1->ShowSettings(custom, m_Editable && custom->Enabled());
  else if (auto *node = dynamic_cast<TAbstractQXSettings *>(object))
    FrmQXSettingsProperty1->ShowSettings(node, m_Editable);
}

void TFQXSettingsFrame::SaveAsDefaultClicked(bool checked) {
  if (!m_Settings)
    return;
  m_Settings->SetSaveDefaultsRequest(checked);
  // Repainting lets the delegate ask Changed again.
  TVSettings->viewport()->update();
}

// The current item is tried first, which often saves the walk through the tree. The node given to
// ShowSettings has no item, so searching for it gives null.
QTreeWidgetItem *TFQXSettingsFrame::FindItem(const TObject *object) const {
  QTreeWidgetItem *current = TVSettings->currentItem();
  if (current && SettingsObjectOf(current) == object)
    return current;
  return FindBelow(TVSettings->invisibleRootItem(), object);
}

void TFQXSettingsFrame::SettingsChanged(TAbstractQXSettings *Settings) {
  QTreeWidgetItem *item = FindItem(Settings);
  if (!item)
    return;
  // Rebuilding deletes the child items, and the current item may be one of them. With the signals
  // blocked, the right side has to be updated by hand below.
  const QSignalBlocker blocker(TVSettings);
  AssignSettingsToItem(Settings, item, DMQXSettings()->ILDefaultSmall());
  item->setExpanded(true);
  TVSettings->setCurrentItem(item);
  FrmQXSettingsProperty1->ShowSettings(Settings, m_Editable);
  TVSettings->viewport()->update();
}

// A locked tree keeps the selection, and with it the edited property, in place until the edit
// ends.
void TFQXSettingsFrame::EditStarted() {
  TVSettings->setEnabled(false);
  CBSaveAsDefault->setEnabled(false);
}

void TFQXSettingsFrame::EditFinished() {
  TVSettings->setEnabled(true);
  CBSaveAsDefault->setEnabled(true);
  // The edit may have changed what Changed reports, so the bold items are drawn again.
  TVSettings->viewport()->update();
}

bool TFQXSettingsFrame::eventFilter(QObject *watched, QEvent *event) {
  if (watched == TVSettings->viewport() && event->type() == QEvent::ToolTip) {
    // The position is relative to the viewport, as itemAt expects. Over an empty area itemAt gives
    // null, the hint is empty and an old tooltip disappears.
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString hint = HintOf(SettingsObjectOf(TVSettings->itemAt(help->pos())));
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), hint, TVSettings->viewport());
    // The event ends here, so the view does not handle the tooltip as well.
    return true;
  }
  return QFrame::eventFilter(watched, event);
}
