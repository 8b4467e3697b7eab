#pragma once

// The card administration: the tree of root groups, groups and value cards
// (table Cards) with a status filter, and the actions that add, edit, delete
// and reread its entries. The selected value card is the one the controller
// loads and records.
#include "app/cardui/CardTree.h"
#include "app/controller/ControllerPorts.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;
class TDMDB;
class TFCardProperties;
class TQXADOTable;

// Which entries the tree shows (deleted ones never).
enum class TCardFilter { cfAll, cfActive, cfInactive };

TCardStatuses FilterStatuses(TCardFilter filter);

class TFCardAdministration : public QWidget, public ICardAdministration {
  Q_OBJECT
public:
  explicit TFCardAdministration(TDMDB &database, QWidget *parent = nullptr);
  ~TFCardAdministration() override;

  // The filter of every card administration of the process; active entries
  // at first.
  static TCardFilter Filter();
  static void SetFilter(TCardFilter filter);

  // The main window's UpdateControls: runs when the selection changed and
  // after each rebuild.
  std::function<void()> OnUpdateControls;
  // The dialog the entries are edited in; without one the frame makes its own.

  // Rebuilds the tree and selects the entry selected before; nothing while a
  // rebuild runs.
  void SetupComponents();
  // Enables the actions for the selected entry.
  void UpdateActionStates();

  TCardProperties *SelectedCard(const TCardNodeTypes &types) override;
  int SelectedCardID(const TCardNodeTypes &types) override;
  std::optional<TCardEntry> SelectedStoredEntry(const TCardNodeTypes &types) override;
  // An entry hidden by the filter is shown: the filter then shows all entries.
  bool SelectCardByID(int pk, const TCardNodeTypes &types) override;
  // A value card hidden by the filter is shown the same way.
  bool SelectCardByNumber(int cardNumber) override;
  // Selects the value card with that number, stored under the selected group
  // or root group (at the top otherwise) when the table has none.
  void AddValueCard(int cardNumber) override;

  QToolBar *TBCards = nullptr;
  QToolButton *TBFilter = nullptr;
  QTreeView *TVCards = nullptr;
  QMenu *PMFilter = nullptr;
  QMenu *PMCards = nullptr;
  QAction *ANewValueCard = nullptr;
  QAction *ANewCardGroup = nullptr;
  QAction *AEdit = nullptr;
  QAction *ADelete = nullptr;
  QAction *ARefresh = nullptr;
  QAction *AFAll = nullptr;
  QAction *AFActive = nullptr;
  QAction *AFInactive = nullptr;

  void ANewValueCardExecute();
  void ANewCardGroupExecute();
  void AEditExecute();
  void ADeleteExecute();
  void ARefreshExecute();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateActions();
  void CreateComponents();
  void SetFilterAndRebuild(TCardFilter filter);
  void ShowFilter();
  void NewEntry(TCardNodeType type, const QString &description);
  TFCardProperties &CardPropertiesDialog();
  // The selected group or value card as an object of its own, found by its
  // key: the controller runs in every dialog's message loop, and a card it
  // reads may rebuild the tree and free the tree's objects.
  std::unique_ptr<TCardProperties> SelectedEntry();
  TQXADOTable &Cards();

  const TCardTreeNode *SelectedNode() const;
  int SelectedNodeNumber() const;
  // The first node in tree order that `match` accepts; -1 when none.
  int FindNode(const std::function<bool(const TCardTreeNode &)> &match) const;
  void SelectNode(int node);
  // Shows every entry when the table holds a live row matching `condition`
  // that the filter hides; true when it did.
  bool RevealHidden(const QString &condition, const QVariantList &values);
  bool HasStoredChildren(const TCardTreeNode &node);
  // The keys of the entries whose children the tree shows.
  std::set<int> ExpandedEntries() const;
  void CurrentChanged();
  void RunUpdateControls();

  TDMDB &m_Database;
  TCardTreeModel *m_Model = nullptr;
  TFCardProperties *m_CardProperties = nullptr;
  bool m_Rebuilding = false;
  // The entries' objects, made when first asked for and freed by the rebuild.
  std::map<int, std::unique_ptr<TCardProperties>> m_Links;
  std::map<int, bool> m_StoredChildren;
  // While the main window updates after a change of the selection: the key
  // read (0 for none yet) and its row, shared by the windows it updates.
  struct TUpdateRead {
    int Key = 0;
    std::optional<TCardEntry> Entry;
  };
  std::optional<TUpdateRead> m_UpdateRead;
};
