/*
 * Reads the card entries with one query, builds a tree from them and serves it to Qt views with
 * small images drawn in code. Loading runs in three steps: the rows become a flat list, a counting
 * sort groups them by parent and kind, and a walk from the top moves them into one vector. Nodes
 * refer to each other by position in that vector, and the model uses the same number as the
 * internal id of its indexes. Up, Row and Children must therefore agree whenever a tree is handed
 * to SetTree.
 */
#include "app/cardui/CardTree.h"

#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBRows.h"
#include "library/database/QXSQLDialect.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <unordered_map>

namespace {

QX_RESOURCESTRING(STreeNotRead, "CardTree", "Die Kartenverwaltung konnte nicht gelesen werden.");
QX_RESOURCESTRING(SCardAdministration, "CardAdministration", "Kartenverwaltung");

// The kinds below one entry, in the order they are shown.
constexpr std::array<TCardNodeType, 3> LevelKinds = {TCardNodeType::ntRootGroup, TCardNodeType::ntGroup,
                                                     TCardNodeType::ntValueCard};

QString Q(const char *name) {
  return QuoteIdentifier(QString::fromLatin1(name));
}

// Every entry the filter lets through, in the order shown below one entry.
QString TreeSQL(const TCardStatuses &filter) {
  // ReadEntries fetches the columns by position, 0 for PK up to 6 for Series, so a change of their
  // order must be made there too. PK as the second sort key gives entries with equal descriptions
  // a fixed order.
  return Format("SELECT %s, %s, %s, %s, %s, %s, %s FROM %s WHERE %s IN (%s) ORDER BY %s, %s",
                {Q("PK"), Q("CardNumber"), Q("Status"), Q("Parent"), Q("Type"), Q("Description"), Q("Series"),
                 QuoteIdentifier(TableCards), Q("Status"), StatusesToList(filter), Q("Description"),
                 Q("PK")});
}

[[noreturn]] void Fail(const QString &detail) {
  throw EQXDatabaseError(STreeNotRead.Load(), detail);
}

// The entries the filter lets through in the statement's order, with the
// place of each kind in LevelKinds.
struct TEntries {
  // PlaceEntries empties these nodes by moving them out, so PK, Parent and Kinds have to be
  // evaluated by ChildrenOf before that.
  std::deque<TCardTreeNode> Nodes; // a node is moved into the tree once, never before
  std::vector<uint8_t> Kinds;
};

TEntries ReadEntries(const QSqlDatabase &connection, const TCardStatuses &filter) {
  TEntries entries;
  TQXRowCursor rows(connection);
  try {
    rows.Open(TreeSQL(filter));
    while (rows.Next()) {
      const TQXRowValues &row = rows.Row();
      const qint64 code = row.Integer(4);
      const auto kind = std::find_if(LevelKinds.begin(), LevelKinds.end(),
                                     [code](TCardNodeType type) { return NodeTypeCode(type) == code; });
      // A row of a type outside LevelKinds is dropped. Entries below it then find no parent and
      // stay out of the tree as well.
      if (kind == LevelKinds.end())
        continue;
      TCardTreeNode &node = entries.Nodes.emplace_back();
      node.PK = int(row.Integer(0));
      node.CardNumber = int(row.Integer(1));
      node.Status = StatusFromCode(int(row.Integer(2)));
      node.Parent = int(row.Integer(3));
      node.NodeType = *kind;
      node.Series = SeriesFromCode(int(row.Integer(6)));
      // Series 1 and 2 show their fixed text, whatever description the row holds.
      const bool fixedTexts = node.Series == TCardSeries::srSeries1 || node.Series == TCardSeries::srSeries2;
      node.Description = fixedTexts ? RootGroupDescription(node.Series) : row.Text(5);
      entries.Kinds.push_back(uint8_t(kind - LevelKinds.begin()));
    }
  } catch (const EQXDatabaseError &error) {
    // The database's own text is kept as the detail below the general message that the tree could
    // not be read.
    Fail(error.DatabaseText());
  }
  return entries;
}

// The entries below each entry, per kind, in the statement's order: below
// entry e (0 the top, n + 1 the n-th entry read) those of kind k are
// Below[Start[3e + k] .. Start[3e + k + 1]), by their number in TEntries.
struct TChildren {
  // Example: entry 1 is a group at the top and entry 2 a value card below it. Their slots are
  // 3*0+1 = 1 and 3*1+2 = 5, Start becomes 0 0 1 1 1 1 2 2 2 2 and Below is 0 1. Slot 5 thus spans
  // Below[1..2), the value card.
  std::vector<uint32_t> Start;
  std::vector<uint32_t> Below;
};

// A counting sort in three passes: count the entries per slot, turn the counts into start
// positions, then drop each entry into its slot. The last pass runs in reading order, which keeps
// the order of the statement within a slot.
TChildren ChildrenOf(const TEntries &entries) {
  const size_t count = entries.Nodes.size();
  // Maps a key to the entry's number + 1, as 0 stands for the top. Should a key occur twice,
  // emplace keeps the first entry.
  std::unordered_map<int, uint32_t> entryOfKey;
  entryOfKey.reserve(count);
  for (size_t i = 0; i < count; ++i)
    entryOfKey.emplace(entries.Nodes[i].PK, uint32_t(i + 1));
  // Marks entries whose parent was not read; the last pass leaves them out of Below.
  constexpr uint32_t Unplaced = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> slot(count, Unplaced);
  TChildren children;
  // Three slots for the top and for each entry, plus one closing element, so that Start[slot + 1]
  // exists for the last slot too.
  children.Start.assign((count + 1) * LevelKinds.size() + 1, 0);
  for (size_t i = 0; i < count; ++i) {
    uint32_t up = 0;
    if (const int parent = entries.Nodes[i].Parent; parent != 0) {
      const auto found = entryOfKey.find(parent);
      if (found == entryOfKey.end())
        continue; // below an entry the filter hides
      up = found->second;
    }
    slot[i] = up * uint32_t(LevelKinds.size()) + entries.Kinds[i];
    // Counted one place further on, so that the running sum below turns Start[slot] into the
    // number of entries in all earlier slots.
    ++children.Start[slot[i] + 1];
  }
  for (size_t i = 1; i < children.Start.size(); ++i)
    children.Start[i] += children.Start[i - 1];
  children.Below.resize(children.Start.back());
  // The next free place of each slot. It is a copy because Start itself must keep the beginnings
  // for the caller.
  std::vector<uint32_t> next(children.Start.begin(), children.Start.end() - 1);
  for (size_t i = 0; i < count; ++i)
    if (slot[i] != Unplaced)
      children.Below[next[slot[i]]++] = uint32_t(i);
  return children;
}

// Places the entries below the top, depth first: below each entry its kinds
// in turn, each kind's entries followed by their own. An entry is placed only
// below the one entry it names as its parent, so no entry is placed twice.
void PlaceEntries(TCardTree &tree, TEntries &entries) {
  // Entries that name each other as parent in a ring are never reached from the top, so they are
  // left out and the walk still ends.
  const TChildren children = ChildrenOf(entries);
  // At most all entries are added, so the tree does not reallocate while nodes are appended.
  tree.reserve(tree.size() + entries.Nodes.size());
  struct TPending {
    int Node;
    uint32_t Entry; // 0 the top, else the entry's number + 1
    size_t Kind;
  };
  // An explicit stack instead of recursion: the depth of the data does not burden the call stack.
  // It starts with node 0, the top, at its first kind.
  std::vector<TPending> pending{{0, 0, 0}};
  while (!pending.empty()) {
    TPending &top = pending.back();
    if (top.Kind == LevelKinds.size()) {
      pending.pop_back();
      continue;
    }
    // Everything needed from `top` is copied before the push_back at the end of the loop, which
    // may move the stack's elements and leave the reference dangling.
    const int parent = top.Node;
    const size_t kind = top.Kind++;
    const size_t slot = top.Entry * LevelKinds.size() + kind;
    const uint32_t from = children.Start[slot], to = children.Start[slot + 1];
    // The entries of this kind get consecutive node numbers starting here; the pushes below
    // compute their numbers from it.
    const int first = int(tree.size());
    if (kind == 0) // room for the entries of every kind
      tree[size_t(parent)].Children.reserve(children.Start[slot + LevelKinds.size()] - from);
    for (uint32_t i = from; i < to; ++i) {
      TCardTreeNode &entry = entries.Nodes[children.Below[i]];
      // The links are set before the move: Row is the number of children the parent has so far,
      // and the new node's number is the tree's size before it is appended.
      entry.Up = parent;
      entry.Row = int(tree[size_t(parent)].Children.size());
      tree[size_t(parent)].Children.push_back(int(tree.size()));
      tree.push_back(std::move(entry));
    }
    // Value cards are leaves: an entry that names one as its parent is not placed. Other entries
    // are pushed last to first, so the first one lies on top and its whole subtree is done before
    // the next. The parent's own next kind waits beneath them.
    if (LevelKinds[kind] != TCardNodeType::ntValueCard)
      for (uint32_t i = to; i-- > from;)
        pending.push_back({first + int(i - from), children.Below[i] + 1, 0});
  }
}

// --- images

enum class TShape { Folder, Card, Cabinet, Pencil };

// The draw functions take coordinates as fractions of the edge length s, so one shape serves every
// size. The pen width s / 16 is 1 pixel at 16 and 2 at 32.
void DrawFolder(QPainter &p, qreal s, const QColor &body, const QColor &edge) {
  QPainterPath tab;
  tab.moveTo(0.06 * s, 0.22 * s);
  tab.lineTo(0.38 * s, 0.22 * s);
  tab.lineTo(0.46 * s, 0.32 * s);
  tab.lineTo(0.94 * s, 0.32 * s);
  tab.lineTo(0.94 * s, 0.84 * s);
  tab.lineTo(0.06 * s, 0.84 * s);
  tab.closeSubpath();
  p.setPen(QPen(edge, s / 16));
  p.setBrush(body.darker(115));
  p.drawPath(tab);
  // The front panel is painted over the lower part of the darker outline, which leaves only the
  // tab and a strip at the back visible.
  p.setBrush(body);
  p.drawRect(QRectF(0.06 * s, 0.40 * s, 0.88 * s, 0.44 * s));
}

void DrawCard(QPainter &p, qreal s, const QColor &body, const QColor &edge) {
  p.setPen(QPen(edge, s / 16));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(0.06 * s, 0.2 * s, 0.88 * s, 0.6 * s), 0.1 * s, 0.1 * s);
  p.setBrush(QColor(0xE0, 0xB0, 0x30));
  p.setPen(QPen(QColor(0x90, 0x70, 0x10), s / 24));
  p.drawRect(QRectF(0.18 * s, 0.36 * s, 0.22 * s, 0.18 * s));
  p.setPen(QPen(edge, s / 16));
  p.drawLine(QPointF(0.18 * s, 0.68 * s), QPointF(0.8 * s, 0.68 * s));
}

void DrawPencil(QPainter &p, qreal s) {
  QPainterPath body;
  body.moveTo(0.22 * s, 0.62 * s);
  body.lineTo(0.66 * s, 0.18 * s);
  body.lineTo(0.82 * s, 0.34 * s);
  body.lineTo(0.38 * s, 0.78 * s);
  body.closeSubpath();
  p.setPen(QPen(QColor(0x70, 0x50, 0x10), s / 16));
  p.setBrush(QColor(0xF0, 0xB8, 0x40));
  p.drawPath(body);
  QPainterPath tip;
  tip.moveTo(0.22 * s, 0.62 * s);
  tip.lineTo(0.38 * s, 0.78 * s);
  tip.lineTo(0.14 * s, 0.86 * s);
  tip.closeSubpath();
  p.setBrush(QColor(0xE8, 0xD8, 0xB0));
  p.drawPath(tip);
}

// A small green plus in the lower right corner: "new".
void DrawPlus(QPainter &p, qreal s) {
  const QRectF badge(0.5 * s, 0.5 * s, 0.5 * s, 0.5 * s);
  p.setPen(QPen(QColor(0x1E, 0x6B, 0x1E), s / 24));
  p.setBrush(QColor(0x3C, 0xA0, 0x3C));
  // Drawn in by half the pen width of s / 24, so the outline stays within the badge square and is
  // not cut off at the image's edge.
  p.drawEllipse(badge.adjusted(s / 48, s / 48, -s / 48, -s / 48));
  p.setPen(QPen(Qt::white, s / 10));
  p.drawLine(QPointF(badge.center().x(), badge.top() + 0.13 * s),
             QPointF(badge.center().x(), badge.bottom() - 0.13 * s));
  p.drawLine(QPointF(badge.left() + 0.13 * s, badge.center().y()),
             QPointF(badge.right() - 0.13 * s, badge.center().y()));
}

// Paints the shape on a transparent square, puts the plus on top if asked, and derives the
// inactive variant from the finished picture instead of drawing it with other colours.
QPixmap DrawImage(TShape shape, bool active, int size, bool plus = false) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  switch (shape) {
  case TShape::Folder:
    DrawFolder(p, s, QColor(0xF2, 0xC9, 0x4C), QColor(0xA0, 0x78, 0x10));
    break;
  case TShape::Cabinet:
    DrawFolder(p, s, QColor(0x6F, 0x9F, 0xD8), QColor(0x2B, 0x55, 0x8C));
    p.setPen(QPen(QColor(0x2B, 0x55, 0x8C), s / 16));
    p.drawLine(QPointF(0.3 * s, 0.62 * s), QPointF(0.7 * s, 0.62 * s));
    break;
  case TShape::Card:
    DrawCard(p, s, QColor(0x5B, 0xA8, 0x5B), QColor(0x2F, 0x6B, 0x2F));
    break;
  case TShape::Pencil:
    DrawPencil(p, s);
    break;
  }
  if (plus)
    DrawPlus(p, s);
  // Painting has to end before the pixmap is returned or converted.
  p.end();
  if (active)
    return pixmap;
  // Inactive entries: the same image, grey and pale.
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      // Lifts the grey into the range 140 to 225: black becomes 140, white 140 + 255 / 3 = 225.
      // Opacity falls to three quarters, 255 to 191, and transparent pixels stay transparent.
      const int grey = 140 + qGray(pixel) / 3;
      image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(pixel) * 3 / 4));
    }
  return QPixmap::fromImage(image);
}

// Draws each size on its own rather than scaling one image, so lines stay in proportion at 16, 24
// and 32 pixels.
QIcon MakeImage(TShape shape, bool active, bool plus = false) {
  QIcon icon;
  for (int size : {16, 24, 32})
    icon.addPixmap(DrawImage(shape, active, size, plus));
  return icon;
}

} // namespace

// The defaults of the node already describe the top: key 0, active, no parent and an unknown type,
// which gets the folder image.
TCardTree CardTreeTop() {
  TCardTreeNode top;
  top.Description = SCardAdministration.Load();
  return {top};
}

TCardTree LoadCardTree(const QSqlDatabase &connection, const TCardStatuses &filter) {
  // A failed read raises before a tree is begun, so the caller gets no partial tree.
  TEntries entries = ReadEntries(connection, filter);
  TCardTree tree = CardTreeTop();
  PlaceEntries(tree, entries);
  return tree;
}

// Every status but csActive counts as inactive. An inactive value card, for example, gives 2 + 1 =
// 3.
int CardImageIndex(TCardNodeType type, TCardStatus status) {
  const int inactive = status == TCardStatus::csActive ? 0 : 1;
  switch (type) {
  case TCardNodeType::ntValueCard:
    return 2 + inactive;
  case TCardNodeType::ntRootGroup:
    return 4 + inactive;
  case TCardNodeType::ntGroup:
  case TCardNodeType::ntUnknown:
    break;
  }
  return inactive;
}

// The order must match CardImageIndex: folder, card and cabinet, each active first. The images are
// drawn on the first call, which needs a running GUI application because they are pixmaps.
const std::vector<QIcon> &CardImages() {
  static const std::vector<QIcon> images = {
      MakeImage(TShape::Folder, true), MakeImage(TShape::Folder, false), MakeImage(TShape::Card, true),
      MakeImage(TShape::Card, false),  MakeImage(TShape::Cabinet, true), MakeImage(TShape::Cabinet, false),
  };
  return images;
}

QIcon NewValueCardImage() {
  return MakeImage(TShape::Card, true, true);
}

QIcon NewCardGroupImage() {
  return MakeImage(TShape::Folder, true, true);
}

QIcon EditImage() {
  return MakeImage(TShape::Pencil, true);
}

// --- model

TCardTreeModel::TCardTreeModel(QObject *parent) : QAbstractItemModel(parent), m_Tree(CardTreeTop()) {}

// Replaces the tree between begin and end of a reset, so views drop their old indexes. Then
// exactly one of the two key lookups is filled. Callers must not keep indexes across this call,
// since their node numbers may now belong to other entries.
void TCardTreeModel::SetTree(TCardTree tree) {
  beginResetModel();
  m_Tree = std::move(tree);
  m_NodeByKey.clear();
  m_NodeOfKey.clear();
  // Keys count on from 1 with few gaps: a key indexes its node directly
  // unless they lie far apart. The first node of a key is its node.
  int highest = 0;
  // A key of 0 or less cannot index the vector, so a single one sends the whole tree to the hash
  // map.
  bool positive = true;
  for (size_t node = 1; node < m_Tree.size(); ++node) {
    highest = std::max(highest, m_Tree[node].PK);
    positive = positive && m_Tree[node].PK > 0;
  }
  // Limits the unused space: with 1000 nodes the vector is used up to key 5024. It gets at least
  // one element, and NodeOfKey tells from a non-empty vector that it is the lookup in use.
  if (positive && size_t(highest) <= 4 * m_Tree.size() + 1024) {
    m_NodeByKey.assign(size_t(highest) + 1, -1);
    for (size_t node = 1; node < m_Tree.size(); ++node)
      if (int &found = m_NodeByKey[size_t(m_Tree[node].PK)]; found < 0)
        found = int(node);
  } else {
    m_NodeOfKey.reserve(m_Tree.size());
    for (size_t node = 1; node < m_Tree.size(); ++node)
      m_NodeOfKey.emplace(m_Tree[node].PK, int(node));
  }
  endResetModel();
}

// Key 0 is answered without a lookup, as the loops in SetTree leave out node 0. It also matches
// the Parent value 0 of entries directly below the top.
int TCardTreeModel::NodeOfKey(int pk) const {
  if (pk == 0)
    return m_Tree.empty() ? -1 : 0;
  if (!m_NodeByKey.empty())
    return pk > 0 && size_t(pk) < m_NodeByKey.size() ? m_NodeByKey[size_t(pk)] : -1;
  const auto found = m_NodeOfKey.find(pk);
  return found == m_NodeOfKey.end() ? -1 : found->second;
}

// Turns an index into a node number and is the gate for Node: indexes that are invalid, of another
// model or beyond the present tree give -1.
int TCardTreeModel::NodeNumber(const QModelIndex &index) const {
  if (!index.isValid() || index.model() != this || index.internalId() >= m_Tree.size())
    return -1;
  return int(index.internalId());
}

const TCardTreeNode *TCardTreeModel::Node(const QModelIndex &index) const {
  const int node = NodeNumber(index);
  return node < 0 ? nullptr : &m_Tree[size_t(node)];
}

// Takes the row from the node itself, so no search among the parent's children is needed.
QModelIndex TCardTreeModel::IndexOfNode(int node) const {
  if (node < 0 || size_t(node) >= m_Tree.size())
    return {};
  return createIndex(m_Tree[size_t(node)].Row, 0, quintptr(node));
}

QModelIndex TCardTreeModel::index(int row, int column, const QModelIndex &parent) const {
  if (column != 0 || row < 0)
    return {};
  // The invisible root of the model has a single child, the top entry at row 0; all else hangs
  // below that.
  if (!parent.isValid())
    return row == 0 && !m_Tree.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
  const TCardTreeNode *up = Node(parent);
  if (!up || size_t(row) >= up->Children.size())
    return {};
  return createIndex(row, 0, quintptr(up->Children[size_t(row)]));
}

// The top has Up = -1, for which IndexOfNode returns an invalid index, Qt's sign for a top-level
// item.
QModelIndex TCardTreeModel::parent(const QModelIndex &child) const {
  const TCardTreeNode *node = Node(child);
  return node ? IndexOfNode(node->Up) : QModelIndex();
}

int TCardTreeModel::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return m_Tree.empty() ? 0 : 1;
  // By Qt's convention only column 0 has children.
  if (parent.column() != 0)
    return 0;
  const TCardTreeNode *node = Node(parent);
  return node ? int(node->Children.size()) : 0;
}

int TCardTreeModel::columnCount(const QModelIndex &) const {
  return 1;
}

bool TCardTreeModel::hasChildren(const QModelIndex &parent) const {
  return rowCount(parent) > 0;
}

QVariant TCardTreeModel::data(const QModelIndex &index, int role) const {
  const TCardTreeNode *node = Node(index);
  if (!node)
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return node->Description;
  case Qt::DecorationRole:
    // The cast index is in range because CardImageIndex yields 0 to 5 and the list holds six
    // images.
    return CardImages()[size_t(CardImageIndex(node->NodeType, node->Status))];
  case PKRole:
    return node->PK;
  case NodeTypeRole:
    return int(node->NodeType);
  case StatusRole:
    return int(node->Status);
  case CardNumberRole:
    return node->CardNumber;
  case ImageIndexRole:
    return CardImageIndex(node->NodeType, node->Status);
  default:
    return {};
  }
}
