#include "app/cardui/CardTree.h"

#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBError.h"
#include "library/database/QXSQLDialect.h"

#include <QPainter>
#include <QPainterPath>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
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
  return Format("SELECT %s, %s, %s, %s, %s, %s, %s FROM %s WHERE %s IN (%s) ORDER BY %s, %s",
                {Q("PK"), Q("CardNumber"), Q("Status"), Q("Parent"), Q("Type"), Q("Description"), Q("Series"),
                 QuoteIdentifier(TableCards), Q("Status"), StatusesToList(filter), Q("Description"),
                 Q("PK")});
}

[[noreturn]] void Fail(const QString &detail) {
  throw EQXDatabaseError(STreeNotRead.Load(), detail);
}

// The entries below one parent of one kind, in the statement's order.
using TChildRows = std::unordered_map<qint64, std::vector<TCardTreeNode>>;

qint64 ChildKey(int parent, size_t kind) {
  return qint64(parent) * qint64(LevelKinds.size()) + qint64(kind);
}

TChildRows ReadEntries(const QSqlDatabase &connection, const TCardStatuses &filter) {
  const QString sql = TreeSQL(filter);
  QSqlQuery query(connection);
  query.setForwardOnly(true);
  if (!query.exec(sql))
    Fail(query.lastError().text() + QLatin1String(" [") + sql + QLatin1Char(']'));
  TChildRows children;
  while (query.next()) {
    const int code = query.value(4).toInt();
    const auto kind = std::find_if(LevelKinds.begin(), LevelKinds.end(),
                                   [code](TCardNodeType type) { return NodeTypeCode(type) == code; });
    if (kind == LevelKinds.end())
      continue;
    TCardTreeNode node;
    node.PK = query.value(0).toInt();
    node.CardNumber = query.value(1).toInt();
    node.Status = StatusFromCode(query.value(2).toInt());
    node.Parent = query.value(3).toInt();
    node.NodeType = *kind;
    node.Series = SeriesFromCode(query.value(6).toInt());
    const bool fixedTexts = node.Series == TCardSeries::srSeries1 || node.Series == TCardSeries::srSeries2;
    node.Description = fixedTexts ? RootGroupDescription(node.Series) : query.value(5).toString();
    children[ChildKey(node.Parent, size_t(kind - LevelKinds.begin()))].push_back(std::move(node));
  }
  return children;
}

// Places the entries below the top, depth first: below each entry its kinds
// in turn, each kind's entries followed by their own. Each parent's entries
// are taken once, so no row is placed twice.
void PlaceEntries(TCardTree &tree, TChildRows &children) {
  struct TPending {
    int Node;
    size_t Kind;
  };
  std::vector<TPending> pending{{0, 0}};
  while (!pending.empty()) {
    TPending &top = pending.back();
    if (top.Kind == LevelKinds.size()) {
      pending.pop_back();
      continue;
    }
    const int parent = top.Node;
    const size_t kind = top.Kind++;
    const auto found = children.find(ChildKey(tree[size_t(parent)].PK, kind));
    if (found == children.end())
      continue;
    std::vector<TCardTreeNode> entries = std::move(found->second);
    children.erase(found);
    const int first = int(tree.size());
    for (TCardTreeNode &entry : entries) {
      entry.Up = parent;
      entry.Row = int(tree[size_t(parent)].Children.size());
      tree[size_t(parent)].Children.push_back(int(tree.size()));
      tree.push_back(std::move(entry));
    }
    if (LevelKinds[kind] != TCardNodeType::ntValueCard)
      for (int node = int(tree.size()) - 1; node >= first; --node)
        pending.push_back({node, 0});
  }
}

// --- images

enum class TShape { Folder, Card, Cabinet, Pencil };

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
  p.drawEllipse(badge.adjusted(s / 48, s / 48, -s / 48, -s / 48));
  p.setPen(QPen(Qt::white, s / 10));
  p.drawLine(QPointF(badge.center().x(), badge.top() + 0.13 * s),
             QPointF(badge.center().x(), badge.bottom() - 0.13 * s));
  p.drawLine(QPointF(badge.left() + 0.13 * s, badge.center().y()),
             QPointF(badge.right() - 0.13 * s, badge.center().y()));
}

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
  p.end();
  if (active)
    return pixmap;
  // Inactive entries: the same image, grey and pale.
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const int grey = 140 + qGray(pixel) / 3;
      image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(pixel) * 3 / 4));
    }
  return QPixmap::fromImage(image);
}

QIcon MakeImage(TShape shape, bool active, bool plus = false) {
  QIcon icon;
  for (int size : {16, 24, 32})
    icon.addPixmap(DrawImage(shape, active, size, plus));
  return icon;
}

} // namespace

TCardTree CardTreeTop() {
  TCardTreeNode top;
  top.Description = SCardAdministration.Load();
  return {top};
}

TCardTree LoadCardTree(const QSqlDatabase &connection, const TCardStatuses &filter) {
  TChildRows children = ReadEntries(connection, filter);
  TCardTree tree = CardTreeTop();
  PlaceEntries(tree, children);
  return tree;
}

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

void TCardTreeModel::SetTree(TCardTree tree) {
  beginResetModel();
  m_Tree = std::move(tree);
  m_NodeOfKey.clear();
  m_NodeOfKey.reserve(m_Tree.size());
  for (size_t node = 1; node < m_Tree.size(); ++node)
    m_NodeOfKey.emplace(m_Tree[node].PK, int(node));
  endResetModel();
}

int TCardTreeModel::NodeOfKey(int pk) const {
  if (pk == 0)
    return m_Tree.empty() ? -1 : 0;
  const auto found = m_NodeOfKey.find(pk);
  return found == m_NodeOfKey.end() ? -1 : found->second;
}

int TCardTreeModel::NodeNumber(const QModelIndex &index) const {
  if (!index.isValid() || index.model() != this || index.internalId() >= m_Tree.size())
    return -1;
  return int(index.internalId());
}

const TCardTreeNode *TCardTreeModel::Node(const QModelIndex &index) const {
  const int node = NodeNumber(index);
  return node < 0 ? nullptr : &m_Tree[size_t(node)];
}

QModelIndex TCardTreeModel::IndexOfNode(int node) const {
  if (node < 0 || size_t(node) >= m_Tree.size())
    return {};
  return createIndex(m_Tree[size_t(node)].Row, 0, quintptr(node));
}

QModelIndex TCardTreeModel::index(int row, int column, const QModelIndex &parent) const {
  if (column != 0 || row < 0)
    return {};
  if (!parent.isValid())
    return row == 0 && !m_Tree.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
  const TCardTreeNode *up = Node(parent);
  if (!up || size_t(row) >= up->Children.size())
    return {};
  return createIndex(row, 0, quintptr(up->Children[size_t(row)]));
}

QModelIndex TCardTreeModel::parent(const QModelIndex &child) const {
  const TCardTreeNode *node = Node(child);
  return node ? IndexOfNode(node->Up) : QModelIndex();
}

int TCardTreeModel::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return m_Tree.empty() ? 0 : 1;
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
