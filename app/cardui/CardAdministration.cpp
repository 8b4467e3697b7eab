/*
 * Shows the card table as a tree and turns toolbar, menu, key and mouse input into inserts, edits
 * and status changes. Once an entry has been changed, SetupComponents reads the tree again under
 * the current filter, restores the selection and the open branches by key, then refreshes the
 * actions and calls OnUpdateControls. Node numbers, node pointers and the objects in m_Links are
 * good until such a rebuild, so code that goes on after one holds a key instead.
 */
#include "app/cardui/CardAdministration.h"

#include "app/cardui/CardProperties.h"
#include "app/database/DataBaseMessages.h"
#include "app/database/DataBaseTables.h"
#include "app/database/DataModule.h"
#include "app/database/GlobalSettings.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/core/ui/QXDialogsEx.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QX_RESOURCESTRING(SNewValueCard, "CardAdministration", "Neue Wertkarte");
QX_RESOURCESTRING(SNewCardGroup, "CardAdministration", "Neue Kartengruppe");
QX_RESOURCESTRING(SFilter, "CardAdministration", "Filter: %s");
QX_RESOURCESTRING(SConfirmDelete, "CardAdministration",
                  "Soll der gewählte Eintrag '%s' wirklich gelöscht werden?");

TCardFilter g_Filter = TCardFilter::cfActive;

const TCardNodeTypes AnyNodeType = {TCardNodeType::ntGroup, TCardNodeType::ntValueCard,
                                    TCardNodeType::ntRootGroup, TCardNodeType::ntUnknown};

QString Q(const char *name) {
  return QuoteIdentifier(QString::fromLatin1(name));
}

bool Contains(const TCardNodeTypes &types, TCardNodeType type) {
  return types.count(type) != 0;
}

// The installation serves the energy card family: entries are added only to groups.
bool EnergyCardUser() {
  return GlobalSettings().User() == TQXCardUser::uUser8;
}

QAction *NewAction(QObject *owner, const char *name, const QString &caption, const QString &hint) {
  auto *action = new QAction(caption, owner);
  action->setObjectName(QLatin1String(name));
  action->setToolTip(hint);
  action->setStatusTip(hint);
  return action;
}

} // namespace

// The statuses LoadCardTree is asked for. csDeleted is in none of the sets, so an entry leaves the
// tree once ADeleteExecute has given it that status; cfAll leaves the switch and takes the final
// return.
TCardStatuses FilterStatuses(TCardFilter filter) {
  switch (filter) {
  case TCardFilter::cfActive:
    return {TCardStatus::csActive};
  case TCardFilter::cfInactive:
    return {TCardStatus::csInactive};
  case TCardFilter::cfAll:
    break;
  }
  return {TCardStatus::csActive, TCardStatus::csInactive};
}

// The actions must exist before CreateComponents puts them into menus and toolbar, and TBFilter
// before ShowFilter sets its text. SetupComponents is not called here, so the owner has to call it
// to fill the tree.
TFCardAdministration::TFCardAdministration(TDMDB &database, QWidget *parent)
    : QWidget(parent), m_Database(database) {
  setObjectName(QStringLiteral("FCardAdministration"));
  CreateActions();
  CreateComponents();
  ShowFilter();
  UpdateActionStates();
}

TFCardAdministration::~TFCardAdministration() = default;

TCardFilter TFCardAdministration::Filter() {
  return g_Filter;
}

// Changes the variable and nothing else: a frame goes on showing its old tree and filter caption
// until its own SetupComponents runs, which is why the filter actions go through
// SetFilterAndRebuild.
void TFCardAdministration::SetFilter(TCardFilter filter) {
  g_Filter = filter;
}

void TFCardAdministration::CreateActions() {
  ANewValueCard = NewAction(this, "ANewValueCard", QStringLiteral("Neue &Werkarte..."),
                            QStringLiteral("Erstellt eine neue Wertkarte"));
  ANewCardGroup = NewAction(this, "ANewCardGroup", QStringLiteral("Neue &Kartengruppe"),
                            QStringLiteral("Erstellt eine neue Kartengruppe"));
  AEdit = NewAction(this, "AEdit", QStringLiteral("&Bearbeiten..."),
                    QStringLiteral("Gewählten Eintrag bearbeiten"));
  ADelete =
      NewAction(this, "ADelete", QStringLiteral("&Löschen"), QStringLiteral("Gewählten Eintrag löschen"));
  ARefresh = NewAction(this, "ARefresh", QStringLiteral("&Aktualisieren"),
                       QStringLiteral("Kartenverwaltung auffrischen"));
  ARefresh->setShortcut(QKeySequence(Qt::Key_F5));
  ARefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Held by the frame itself, the action answers F5 while the frame or one of its children, such
  // as the tree, has the focus. The toolbar and the menu hold it too, but the tree is a child of
  // neither.
  addAction(ARefresh);

  const QStyle *style = this->style();
  ANewValueCard->setIcon(NewValueCardImage());
  ANewCardGroup->setIcon(NewCardGroupImage());
  AEdit->setIcon(EditImage());
  ADelete->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
  ARefresh->setIcon(style->standardIcon(QStyle::SP_BrowserReload));

  AFAll =
      NewAction(this, "AFAll", QStringLiteral("Alle"), QStringLiteral("Aktive und inaktive Einträge zeigen"));
  AFActive =
      NewAction(this, "AFActive", QStringLiteral("Aktive"), QStringLiteral("Nur aktive Einträge zeigen"));
  AFInactive = NewAction(this, "AFInactive", QStringLiteral("Inaktive"),
                         QStringLiteral("Nur inaktive Einträge zeigen"));
  // An action group is exclusive by default: checking one filter action unchecks the other two, so
  // ShowFilter sets just one.
  auto *filters = new QActionGroup(this);
  for (QAction *action : {AFAll, AFActive, AFInactive}) {
    action->setCheckable(true);
    filters->addAction(action);
  }

  connect(ANewValueCard, &QAction::triggered, this, [this] { ANewValueCardExecute(); });
  connect(ANewCardGroup, &QAction::triggered, this, [this] { ANewCardGroupExecute(); });
  connect(AEdit, &QAction::triggered, this, [this] { AEditExecute(); });
  connect(ADelete, &QAction::triggered, this, [this] { ADeleteExecute(); });
  connect(ARefresh, &QAction::triggered, this, [this] { ARefreshExecute(); });
  // These use triggered, not toggled: ShowFilter checks an action during a rebuild, and setChecked
  // emits toggled but not triggered. With toggled, showing the filter would itself ask for a
  // rebuild.
  connect(AFAll, &QAction::triggered, this, [this] { SetFilterAndRebuild(TCardFilter::cfAll); });
  connect(AFActive, &QAction::triggered, this, [this] { SetFilterAndRebuild(TCardFilter::cfActive); });
  connect(AFInactive, &QAction::triggered, this, [this] { SetFilterAndRebuild(TCardFilter::cfInactive); });
}

void TFCardAdministration::CreateComponents() {
  PMFilter = new QMenu(this);
  PMFilter->setObjectName(QStringLiteral("PMFilter"));
  PMFilter->addActions({AFAll, AFActive, AFInactive});

  PMCards = new QMenu(this);
  PMCards->setObjectName(QStringLiteral("PMCards"));
  PMCards->addActions({ANewValueCard, ANewCardGroup, AEdit, ADelete});
  PMCards->addSeparator();
  PMCards->addAction(ARefresh);
  QMenu *filterMenu = PMCards->addMenu(QStringLiteral("&Filter"));
  filterMenu->addActions({AFAll, AFActive, AFInactive});

  TBCards = new QToolBar(this);
  TBCards->setObjectName(QStringLiteral("TBCards"));
  TBCards->setIconSize(QSize(16, 16));
  TBCards->setToolButtonStyle(Qt::ToolButtonIconOnly);
  TBCards->addActions({ANewValueCard, ANewCardGroup, AEdit, ADelete});
  TBCards->addSeparator();
  TBCards->addAction(ARefresh);
  TBFilter = new QToolButton(TBCards);
  TBFilter->setObjectName(QStringLiteral("TBFilter"));
  TBFilter->setMenu(PMFilter);
  TBFilter->setPopupMode(QToolButton::InstantPopup);
  TBFilter->setToolButtonStyle(Qt::ToolButtonTextOnly);
  TBFilter->setToolTip(QStringLiteral("Filter der Kartenverwaltung"));
  TBCards->addSeparator();
  TBCards->addWidget(TBFilter);

  m_Model = new TCardTreeModel(this);
  TVCards = new QTreeView(this);
  TVCards->setObjectName(QStringLiteral("TVCards"));
  TVCards->setModel(m_Model);
  TVCards->setHeaderHidden(true);
  TVCards->setUniformRowHeights(true);
  TVCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TVCards->setSelectionMode(QAbstractItemView::SingleSelection);
  // A double click edits the entry, so it must not open or close the branch as well.
  TVCards->setExpandsOnDoubleClick(false);
  TVCards->setContextMenuPolicy(Qt::DefaultContextMenu);
  // Key presses arrive at the tree and mouse presses at its viewport, so eventFilter has to watch
  // both.
  TVCards->installEventFilter(this);
  TVCards->viewport()->installEventFilter(this);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(TVCards->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { CurrentChanged(); });
  connect(TVCards, &QTreeView::doubleClicked, this, [this] {
    UpdateActionStates();
    if (AEdit->isEnabled())
      AEditExecute();
  });

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(TBCards);
  layout->addWidget(TVCards);
}

// Brings the checked action and the caption of TBFilter in line with g_Filter. It is part of the
// rebuild, so a filter changed by RevealHidden or by another frame shows up here too.
void TFCardAdministration::ShowFilter() {
  QAction *checked = g_Filter == TCardFilter::cfAll      ? AFAll
                     : g_Filter == TCardFilter::cfActive ? AFActive
                                                         : AFInactive;
  checked->setChecked(true);
  TBFilter->setText(Format(SFilter.Load(), {checked->text()}));
}

void TFCardAdministration::SetFilterAndRebuild(TCardFilter filter) {
  SetFilter(filter);
  SetupComponents();
}

TQXADOTable &TFCardAdministration::Cards() {
  return m_Database.Table(TableCards);
}

TFCardProperties &TFCardAdministration::CardPropertiesDialog() {
  if (!m_CardProperties)
    m_CardProperties = new TFCardProperties(this);
  return *m_CardProperties;
}

// --- selection

int TFCardAdministration::SelectedNodeNumber() const {
  return m_Model->NodeNumber(TVCards->currentIndex());
}

const TCardTreeNode *TFCardAdministration::SelectedNode() const {
  return m_Model->Node(TVCards->currentIndex());
}

// Walks depth first with a stack of its own. Children are pushed in reverse so that the first is
// popped first: for a top with children 1 and 4 the stack becomes 4, 1, and node 1 with all below
// it is tested before node 4. Node 0 must exist, as it is read without a check.
int TFCardAdministration::FindNode(const std::function<bool(const TCardTreeNode &)> &match) const {
  const TCardTree &tree = m_Model->Tree();
  std::vector<int> pending{0};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    if (match(tree[size_t(node)]))
      return node;
    const auto &children = tree[size_t(node)].Children;
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return -1;
}

// Setting an index that is already current emits no currentChanged, so the action states are
// updated here in any case.
void TFCardAdministration::SelectNode(int node) {
  const QModelIndex index = m_Model->IndexOfNode(node);
  TVCards->setCurrentIndex(index);
  TVCards->scrollTo(index);
  UpdateActionStates();
}

// Makes the object at the first request for a node and hands out the same one later. m_Links owns
// it under the node number, so the pointer is valid until SetupComponents clears the map. The
// result is null without a selection or when the node's type is not in `types`.
TCardProperties *TFCardAdministration::SelectedCard(const TCardNodeTypes &types) {
  const int number = SelectedNodeNumber();
  if (number < 0)
    return nullptr;
  const TCardTreeNode &node = m_Model->Tree()[size_t(number)];
  if (!Contains(types, node.NodeType))
    return nullptr;
  std::unique_ptr<TCardProperties> &link = m_Links[number];
  if (!link)
    link = QXCreate<TCardProperties>(QVariant(node.PK), &Cards());
  return link.get();
}

// Root groups and the top are left out: for them, as without a selection, the result is null and
// AEditExecute and ADeleteExecute do nothing.
std::unique_ptr<TCardProperties> TFCardAdministration::SelectedEntry() {
  const int pk = SelectedCardID({TCardNodeType::ntGroup, TCardNodeType::ntValueCard});
  return pk == 0 ? nullptr : QXCreate<TCardProperties>(QVariant(pk), &Cards());
}

// Answers 0 both without a selection and for a node of another type. As a parent key 0 means the
// top level, so AddValueCard can store the result without a test.
int TFCardAdministration::SelectedCardID(const TCardNodeTypes &types) {
  const TCardTreeNode *node = SelectedNode();
  return node && Contains(types, node->NodeType) ? node->PK : 0;
}

std::optional<TCardEntry> TFCardAdministration::SelectedStoredEntry(const TCardNodeTypes &types) {
  const int pk = SelectedCardID(types);
  if (pk == 0)
    return std::nullopt;
  // The initial Key of 0 cannot match here, since a pk of 0 has already returned.
  if (m_UpdateRead && m_UpdateRead->Key == pk)
    return m_UpdateRead->Entry;
  // The row as stored now: another workstation may have changed it since the
  // tree was read. A database that cannot be reached gives none.
  std::optional<TCardEntry> entry;
  try {
    entry = ReadCardEntry(m_Database.Data(), pk);
  } catch (const Exception &) {
    entry.reset();
  }
  // An empty result is kept like a row, so an unreachable database is not tried again for the same
  // key within one update. Outside RunUpdateControls nothing is kept and each call reads the row.
  if (m_UpdateRead)
    *m_UpdateRead = {pk, entry};
  return entry;
}

// Callers have searched the tree before, so a live row that matches is one it does not show. Under
// cfAll the filter hides nothing more and the query is spared. `values` must follow the order of
// the placeholders in `condition`; the status code is appended last, for the ? behind the
// condition. The filter stays at cfAll afterwards.
bool TFCardAdministration::RevealHidden(const QString &condition, const QVariantList &values) {
  if (g_Filter == TCardFilter::cfAll)
    return false;
  QVariantList bound = values;
  bound << StatusCode(TCardStatus::csDeleted);
  const QString sql = Format("SELECT COUNT(*) FROM %s WHERE (%s) AND (%s <> ?)",
                             {QuoteIdentifier(TableCards), condition, Q("Status")});
  QSqlQuery query = ExecSQL(m_Database.Data(), sql, bound);
  if (!query.next() || query.value(0).toInt() == 0)
    return false;
  SetFilterAndRebuild(TCardFilter::cfAll);
  return true;
}

bool TFCardAdministration::SelectCardByID(int pk, const TCardNodeTypes &types) {
  const auto find = [&] {
    const int node = m_Model->NodeOfKey(pk);
    // Node 0, the top, is accepted whatever `types` holds; another node of the wrong type counts
    // as not found. A negative number for an unknown key passes through.
    return node > 0 && !Contains(types, m_Model->Tree()[size_t(node)].NodeType) ? -1 : node;
  };
  int node = find();
  // A pk of 0 means the top level and not a row, and empty `types` would give an IN list without
  // members, so neither is looked up in the table.
  if (node < 0 && pk != 0 && !types.empty() &&
      RevealHidden(Format("(%s = ?) AND (%s IN (%s))", {Q("PK"), Q("Type"), NodeTypesToList(types)}), {pk}))
    node = find();
  if (node < 0)
    return false;
  SelectNode(node);
  return true;
}

// Number 0 stands for the top and matches the node without a parent; the table is not asked for
// it. Other numbers must belong to a value card. After RevealHidden the tree is a new one, so the
// search runs again.
bool TFCardAdministration::SelectCardByNumber(int cardNumber) {
  const auto match = [&](const TCardTreeNode &node) {
    return cardNumber == 0 ? node.Up < 0
                           : node.NodeType == TCardNodeType::ntValueCard && node.CardNumber == cardNumber;
  };
  int node = FindNode(match);
  if (node < 0 && cardNumber != 0 &&
      RevealHidden(Format("(%s = ?) AND (%s = ?)", {Q("CardNumber"), Q("Type")}),
                   {cardNumber, NodeTypeCode(TCardNodeType::ntValueCard)}))
    node = FindNode(match);
  if (node < 0)
    return false;
  SelectNode(node);
  return true;
}

// The new card is stored as active. Under cfActive the rebuild shows it at once; under cfInactive
// SelectCardByID finds it hidden and switches the filter to cfAll.
void TFCardAdministration::AddValueCard(int cardNumber) {
  // A card the table holds already (perhaps hidden by the filter) is not added twice.
  if (SelectCardByNumber(cardNumber))
    return;
  const int parent = SelectedCardID({TCardNodeType::ntGroup, TCardNodeType::ntRootGroup});
  const qint64 pk = InsertReturningKey(ApplicationTable(TableCards),
                                       {{QStringLiteral("CardNumber"), cardNumber},
                                        {QStringLiteral("Status"), StatusCode(TCardStatus::csActive)},
                                        {QStringLiteral("Parent"), parent},
                                        {QStringLiteral("Type"), NodeTypeCode(TCardNodeType::ntValueCard)},
                                        // A Mifare serial number kept as its 32-bit pattern reads unsigned.
                                        {QStringLiteral("Description"), Format("%u", {cardNumber})},
                                        {QStringLiteral("Series"), SeriesCode(TCardSeries::srSeries0)}},
                                       m_Database.Data());
  m_Database.CloseDataSets();
  SetupComponents();
  SelectCardByID(int(pk), {TCardNodeType::ntValueCard});
}

// A rebuild can move the current index more than once. Those signals are dropped here, because
// SetupComponents updates once at its end.
void TFCardAdministration::CurrentChanged() {
  if (m_Rebuilding)
    return;
  UpdateActionStates();
  RunUpdateControls();
}

// m_UpdateRead exists while OnUpdateControls runs, which is what makes SelectedStoredEntry keep
// its read. The guard resets it even when the callback throws, so a row read for one update is not
// served to a later one.
void TFCardAdministration::RunUpdateControls() {
  if (!OnUpdateControls)
    return;
  m_UpdateRead.emplace();
  const auto done = qScopeGuard([this] { m_UpdateRead.reset(); });
  OnUpdateControls();
}

// --- rebuild

void TFCardAdministration::SetupComponents() {
  // A nested rebuild would replace the tree while the outer one is still walking it.
  if (m_Rebuilding)
    return;
  m_Rebuilding = true;
  const TCardTreeNode *selected = SelectedNode();
  // The key is copied because the node pointer dies with the old tree. -1 marks no selection, so
  // that a key of 0 is still restored below.
  const int remembered = selected ? selected->PK : -1;
  const std::set<int> expanded = ExpandedEntries();
  TCardTree tree;
  try {
    tree = LoadCardTree(m_Database.Data(), FilterStatuses(g_Filter));
  } catch (const Exception &error) {
    tree = CardTreeTop();
    ReportDatabaseError(error);
  }
  // The links are keyed by the old node numbers and the child flags come from an earlier state of
  // the table, so both are dropped with the old tree.
  m_Links.clear();
  m_StoredChildren.clear();
  m_Model->SetTree(std::move(tree));
  TVCards->expand(m_Model->IndexOfNode(0));
  const TCardTree &shown = m_Model->Tree();
  for (size_t node = 1; node < shown.size(); ++node)
    if (!shown[node].Children.empty() && expanded.count(shown[node].PK) != 0)
      TVCards->expand(m_Model->IndexOfNode(int(node)));
  ShowFilter();
  if (remembered >= 0) {
    const int node = m_Model->NodeOfKey(remembered);
    // An entry that was deleted or that the filter now hides is not found, and no selection is
    // restored; ADeleteExecute then turns to the parent.
    if (node >= 0) {
      const QModelIndex index = m_Model->IndexOfNode(node);
      TVCards->setCurrentIndex(index);
      TVCards->scrollTo(index);
    }
  }
  if (isVisible())
    TVCards->setFocus();
  // Cleared before the last two calls, so that OnUpdateControls may itself cause a rebuild, for
  // instance through SelectCardByID.
  m_Rebuilding = false;
  UpdateActionStates();
  RunUpdateControls();
}

std::set<int> TFCardAdministration::ExpandedEntries() const {
  std::set<int> entries;
  const TCardTree &tree = m_Model->Tree();
  // Only an entry with entries below it can be open; most are value cards.
  for (size_t node = 1; node < tree.size(); ++node)
    if (!tree[node].Children.empty() && TVCards->isExpanded(m_Model->IndexOfNode(int(node))))
      entries.insert(tree[node].PK);
  return entries;
}

// --- action states

bool TFCardAdministration::HasStoredChildren(const TCardTreeNode &node) {
  if (!node.Children.empty())
    return true;
  // A value card is a leaf under every filter: rows below it are never shown,
  // whether it is deleted or not.
  if (node.NodeType == TCardNodeType::ntValueCard)
    return false;
  // Children hidden by the filter count too: a deleted group could never show them again.
  // One prepared statement on the key of the parent, ending at the first child.
  auto [entry, added] = m_StoredChildren.try_emplace(node.PK, false);
  // try_emplace adds a value just for a key not asked before. UpdateActionStates runs on key
  // presses and clicks, and this way a group is queried once until the next rebuild.
  if (added) {
    static const QString sql = Format("SELECT 1 FROM %s WHERE (%s = ?) AND (%s <> ?) LIMIT 1",
                                      {QuoteIdentifier(TableCards), Q("Parent"), Q("Status")});
    QSqlQuery query = ExecSQL(m_Database.Data(), sql, {node.PK, StatusCode(TCardStatus::csDeleted)});
    entry->second = query.next();
  }
  return entry->second;
}

void TFCardAdministration::UpdateActionStates() {
  const TCardTreeNode *node = SelectedNode();
  if (!node) {
    for (QAction *action : {ANewValueCard, ANewCardGroup, AEdit, ADelete})
      action->setEnabled(false);
    return;
  }
  const TCardNodeType type = node->NodeType;
  const bool entry = type == TCardNodeType::ntGroup || type == TCardNodeType::ntValueCard;
  AEdit->setEnabled(entry);
  ADelete->setEnabled(entry && !HasStoredChildren(*node));
  // For uUser8 a root group or an active group must be selected; an inactive group or a value card
  // disables both actions. For other users a selection of whatever kind is enough, and NewEntry
  // works out the parent.
  const bool canAdd = !EnergyCardUser() || type == TCardNodeType::ntRootGroup ||
                      (type == TCardNodeType::ntGroup && node->Status == TCardStatus::csActive);
  ANewValueCard->setEnabled(canAdd);
  ANewCardGroup->setEnabled(canAdd);
}

// Runs before the tree handles the event, so the action states are up to date by then. Events go
// on to their normal handling except ContextMenu, where true ends it after the popup.
bool TFCardAdministration::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::KeyPress:
    if (watched == TVCards)
      UpdateActionStates();
    break;
  case QEvent::MouseButtonPress:
    if (watched == TVCards->viewport()) {
      const auto *mouse = static_cast<QMouseEvent *>(event);
      // A right click selects the entry under the mouse.
      if (mouse->button() == Qt::RightButton) {
        // indexAt expects viewport coordinates, which position() gives for an event sent to the
        // viewport. A right click on empty space gives an invalid index and keeps the selection.
        const QModelIndex index = TVCards->indexAt(mouse->position().toPoint());
        if (index.isValid())
          TVCards->setCurrentIndex(index);
      }
      UpdateActionStates();
    }
    break;
  case QEvent::ContextMenu:
    if (watched == TVCards || watched == TVCards->viewport()) {
      UpdateActionStates();
      PMCards->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
      return true;
    }
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

// --- actions

void TFCardAdministration::NewEntry(TCardNodeType type, const QString &description) {
  const TCardTreeNode *selected = SelectedNode();
  // With group 5 selected the new entry gets parent 5, and so it does with a value card whose
  // Parent is 5. Without a selection it gets 0, the top level.
  int parent = selected ? selected->PK : 0;
  // Value cards hold no entries: a new one goes next to the selected card.
  if (selected && selected->NodeType == TCardNodeType::ntValueCard)
    parent = selected->Parent;
  auto card = QXCreate<TCardProperties>(&Cards());
  // Set before the dialog opens, because its Load takes the title, the name and the preselected
  // group from the card.
  card->SetParent(parent);
  card->SetNodeType(type);
  card->SetDescription(description);
  if (!CardPropertiesDialog().Execute(*card))
    return;
  card->ClearModified();
  SetupComponents();
  if (!card->IsNew())
    SelectCardByID(card->PK(), {type});
}

void TFCardAdministration::ANewValueCardExecute() {
  NewEntry(TCardNodeType::ntValueCard, SNewValueCard.Load());
}

void TFCardAdministration::ANewCardGroupExecute() {
  NewEntry(TCardNodeType::ntGroup, SNewCardGroup.Load());
}

void TFCardAdministration::AEditExecute() {
  const std::unique_ptr<TCardProperties> card = SelectedEntry();
  if (!card)
    return;
  card->OpenDataSet();
  // OK on an unchanged entry also answers true, so Modified is asked as well and spares the
  // rebuild.
  if (CardPropertiesDialog().Execute(*card) && card->Modified()) {
    card->ClearModified();
    card->CloseDataSet();
    SetupComponents();
  }
}

// Deleting sets the status and keeps the row. Entries below are not touched, which is why
// UpdateActionStates enables ADelete just for entries without live children.
void TFCardAdministration::ADeleteExecute() {
  const std::unique_ptr<TCardProperties> card = SelectedEntry();
  if (!card)
    return;
  if (ServiceMessageBox(Format(SConfirmDelete.Load(), {card->Description()}), QString(), mtConfirmation,
                        {mbYes, mbNo}, mbYes) != mrYes)
    return;
  card->SetStatus(TCardStatus::csDeleted);
  card->ClearModified();
  SetupComponents();
  // The entry is gone from the tree: the group it was in takes the selection.
  if (!card->Modified() && !SelectedNode())
    SelectCardByID(card->Parent(), AnyNodeType);
}

void TFCardAdministration::ARefreshExecute() {
  SetupComponents();
}
