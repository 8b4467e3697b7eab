#pragma once

// The card administration's tree as data: the entries of the table Cards that
// the status filter lets through, read from the top down, and the item model
// the tree view shows them with.
#include "app/database/CodeTables.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QSqlDatabase>

#include <unordered_map>
#include <vector>

// One entry of the tree. Node 0 is the top entry "Kartenverwaltung".
struct TCardTreeNode {
  int PK = 0;
  int CardNumber = 0;
  TCardStatus Status = TCardStatus::csActive;
  int Parent = 0;
  TCardNodeType NodeType = TCardNodeType::ntUnknown;
  TCardSeries Series = TCardSeries::srSeries0;
  // The text shown: the description, a root group's fixed text.
  QString Description;
  int Up = -1; // the parent node; -1 for the top
  int Row = 0; // the place below the parent node
  std::vector<int> Children;
};

using TCardTree = std::vector<TCardTreeNode>;

// The top entry alone.
TCardTree CardTreeTop();

// Reads the entries whose status is in `filter`, depth first from the top:
// below each entry its root groups, then its groups, each followed by its own
// entries, then its value cards, each kind ordered by description and key.
// One statement reads them all; the tree is built from its rows. Raises
// EQXDatabaseError.
TCardTree LoadCardTree(const QSqlDatabase &connection, const TCardStatuses &filter);

// The image of an entry: group or unknown 0 (active) / 1 (inactive), value
// card 2 / 3, root group 4 / 5.
int CardImageIndex(TCardNodeType type, TCardStatus status);
// The image list of the tree, indexed as above.
const std::vector<QIcon> &CardImages();
// The images of the actions that add a value card or a group, and of editing.
QIcon NewValueCardImage();
QIcon NewCardGroupImage();
QIcon EditImage();

class TCardTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  enum Roles { PKRole = Qt::UserRole + 1, NodeTypeRole, StatusRole, CardNumberRole, ImageIndexRole };

  explicit TCardTreeModel(QObject *parent = nullptr);

  // Shows another tree (a model reset).
  void SetTree(TCardTree tree);
  const TCardTree &Tree() const { return m_Tree; }
  // The node of an index of this model; null for an invalid index.
  const TCardTreeNode *Node(const QModelIndex &index) const;
  int NodeNumber(const QModelIndex &index) const;
  QModelIndex IndexOfNode(int node) const;
  // The node of the entry with that key; 0 (the top) for key 0, -1 when none.
  int NodeOfKey(int pk) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex &parent = {}) const override;

private:
  TCardTree m_Tree;
  std::vector<int> m_NodeByKey;             // by the key, while the keys are dense; -1 for none
  std::unordered_map<int, int> m_NodeOfKey; // else
};
