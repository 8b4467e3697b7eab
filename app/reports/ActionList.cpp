/*
 * Shows a table's rows newest first while holding only some of them. The view paints the rows in
 * sight and asks the model for each through Row, which finds the row's block or has ReadBlocks
 * fetch it by SQL, starting from a held neighbour or from a position. SetQuery reads the first
 * rows and puts off the count, so the model first reports a short list and later inserts the rest
 * at its end. Reads happen inside const methods, which is why the block cache, the prepared
 * statements and the read sequence are mutable.
 */
#include "app/reports/ActionList.h"

#include "app/database/DataBaseMessages.h"
#include "library/core/QXLogging.h"
#include "library/database/QXDBError.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

const QString kPK = QStringLiteral("PK");
const QString kDateStamp = QStringLiteral("DateStamp");

// Writes the number with `count` digits at `out`.
void PutDigits(QChar *out, int value, int count) {
  // Fills from the right, so that short numbers get leading zeros: 7 with two digits becomes "07".
  for (int i = count - 1; i >= 0; --i, value /= 10)
    out[i] = QChar(u'0' + value % 10);
}

// "dd.mm.yyyy hh:nn:ss", or "dd.mm.yyyy" at midnight; a row's date is shown
// often, so it is written without intermediate texts.
QString StampText(int year, int month, int day, int hour, int minute, int second) {
  const bool midnight = hour == 0 && minute == 0 && second == 0;
  QString text(midnight ? 10 : 19, QLatin1Char(' '));
  QChar *out = text.data();
  PutDigits(out, day, 2);
  out[2] = QLatin1Char('.');
  PutDigits(out + 3, month, 2);
  out[5] = QLatin1Char('.');
  PutDigits(out + 6, year, 4);
  if (!midnight) {
    PutDigits(out + 11, hour, 2);
    out[13] = QLatin1Char(':');
    PutDigits(out + 14, minute, 2);
    out[16] = QLatin1Char(':');
    PutDigits(out + 17, second, 2);
  }
  return text;
}

char16_t CodeAt(QStringView text, qsizetype i) {
  return text[i].unicode();
}
char16_t CodeAt(QLatin1StringView text, qsizetype i) {
  return text[i].unicode();
}
// Takes the UTF-8 view that QAnyStringView can also hold. It looks at single bytes, which is
// enough here: no byte of a multi-byte character equals a digit or a dash. The cast to uchar keeps
// high bytes from turning negative.
template <class View> char16_t CodeAt(View text, qsizetype i) {
  return char16_t(uchar(text[i]));
}

// Digits at text[from, from + count) as a number; -1 when they are not all digits.
template <class View> int Digits(View text, qsizetype from, int count) {
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    // A position past the end counts as a space and so gives -1, which lets callers ask for fields
    // before they have checked the length.
    const char16_t c = i < text.size() ? CodeAt(text, i) : u' ';
    if (c < u'0' || c > u'9')
      return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// Works on fixed positions: "2024-03-05 14:07:09" becomes "05.03.2024 14:07:09", and
// "2024-03-05T00:00:00.000" becomes "05.03.2024". Text of 16 to 18 characters has its seconds
// taken as 0, and fractions are dropped. An hour, minute or second that is not numeric arrives as
// -1, which QTime::isValid refuses, so the text is returned as it stands.
template <class View> QString StampTextOf(View text) {
  const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const bool timed = text.size() >= 16;
  const int hour = timed ? Digits(text, 11, 2) : 0, minute = timed ? Digits(text, 14, 2) : 0;
  const int second = text.size() >= 19 ? Digits(text, 17, 2) : 0;
  if (text.size() < 10 || CodeAt(text, 4) != u'-' || !QDate::isValid(year, month, day) ||
      !QTime::isValid(hour, minute, second, 0))
    return text.toString();
  return StampText(year, month, day, hour, minute, second);
}

} // namespace

QString DateStampText(QAnyStringView text) {
  return text.visit([](auto view) { return StampTextOf(view); });
}

// --- model

TActionListModel::TActionListModel(QStringList Headers, QObject *parent)
    : QAbstractTableModel(parent), m_Headers(std::move(Headers)) {}

void TActionListModel::Clear() {
  beginResetModel();
  // Marks a count still waiting in the event loop as belonging to an earlier list.
  ++m_Generation;
  m_Blocks.clear();
  m_Prepared = {};
  m_Rows = 0;
  m_Counted = true;
  m_SequenceNext = -1;
  endResetModel();
}

void TActionListModel::SetQuery(QSqlDatabase Connection, TActionListQuery Query, int FirstRows) {
  beginResetModel();
  ++m_Generation;
  m_Blocks.clear();
  m_Rows = 0;
  m_Counted = true;
  m_Statements = 0;
  // The prepared statements carry the old table, condition and connection, so they must go before
  // the new query is used.
  m_Prepared = {};
  m_SequenceNext = -1;
  m_Connection = std::move(Connection);
  m_Query = std::move(Query);
  try {
    FirstRows = std::clamp(FirstRows, 1, int(BlockRows));
    std::vector<TActionRow> first = Read(TOrder::Newest, std::nullopt, FirstRows, 0);
    m_Rows = int(first.size());
    // Fewer rows than asked for means the whole list is known: 12 rows of 30 asked need no count,
    // while 30 of 30 may have more behind them. In that case block 0 is also marked incomplete.
    m_Counted = m_Rows < FirstRows;
    m_Blocks[0] = TBlock{std::move(first), ++m_Uses, m_Counted};
  } catch (...) {
    // The reset has to be closed before the exception leaves, or attached views would stay in the
    // middle of it. The list is empty and counted at this point.
    endResetModel();
    throw;
  }
  endResetModel();
  if (!m_Counted) {
    // SetQuery or Clear may run before the timer fires; the copied generation then differs and the
    // outdated count is dropped. The timer is bound to the model and so does not fire after its
    // destruction.
    const quint64 generation = m_Generation;
    QTimer::singleShot(0, this, [this, generation] {
      if (generation != m_Generation || m_Counted)
        return;
      try {
        CountRows();
      } catch (const EQXDatabaseError &error) {
        GeneralLogger()->SendError(error.Message() + QLatin1String(": ") + error.DatabaseText());
      }
    });
  }
}

// Brings the row count up to date and tells the views the difference at the list's end: with 64
// rows read and 1000 counted, rows 64 to 999 are inserted. A smaller number, when rows were
// deleted meanwhile, removes the tail. If the statement throws, m_Counted stays false and the
// count can be tried again.
void TActionListModel::CountRows() {
  if (m_Counted)
    return;
  ++m_Statements;
  QSqlQuery query = ExecSQL(
      m_Connection,
      QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(QuoteIdentifier(m_Query.Table), Where(QString())));
  const int rows = query.next() ? query.value(0).toInt() : 0;
  if (rows > m_Rows) {
    beginInsertRows(QModelIndex(), m_Rows, rows - 1);
    m_Rows = rows;
    // Set before endInsertRows, because slots connected to its signal may ask canFetchMore at
    // once.
    m_Counted = true;
    endInsertRows();
  } else if (rows < m_Rows) {
    beginRemoveRows(QModelIndex(), rows, m_Rows - 1);
    m_Rows = rows;
    m_Counted = true;
    endRemoveRows();
  }
  m_Counted = true;
}

// The brackets keep an OR inside one condition from mixing with the AND that joins them; the
// condition made by After contains one.
QString TActionListModel::Where(const QString &extra) const {
  QStringList conditions;
  if (!m_Query.Condition.isEmpty())
    conditions << QLatin1Char('(') + m_Query.Condition + QLatin1Char(')');
  if (!extra.isEmpty())
    conditions << QLatin1Char('(') + extra + QLatin1Char(')');
  return conditions.isEmpty() ? QString()
                              : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// Compares stamp and key as a pair, so rows of the same moment are neither skipped nor repeated:
// going down from PK 7, PK 6 with an equal stamp follows and PK 8 does not. The anchor's stamp is
// looked up by its key; if that row has been deleted, the lookup gives NULL and no row matches,
// upon which ReadBlocks goes by position.
QString TActionListModel::After(TOrder order) const {
  const QString stamp = QuoteIdentifier(kDateStamp);
  const QString key = QuoteIdentifier(kPK);
  const QString anchor =
      QStringLiteral("(SELECT %1 FROM %2 WHERE %3 = ?)").arg(stamp, QuoteIdentifier(m_Query.Table), key);
  const QChar direction = order == TOrder::Newest ? QLatin1Char('<') : QLatin1Char('>');
  return QStringLiteral("%1 %2= %3 AND (%1 %2 %3 OR %4 %2 ?)").arg(stamp, direction, anchor, key);
}

QString TActionListModel::BlockSQL(TOrder order, bool fromRow) const {
  // PostgreSQL's time stamps are read as text (the connection's ISO date
  // style), as SQLite keeps them: a date-time value would cost every row a
  // time-zone conversion. The text has a name of its own, so that the order
  // stays the column's (and its index's).
  const QString stamp =
      DialectOf(m_Connection) == TSQLDialect::PostgreSQL
          ? QStringLiteral("CAST(%1 AS TEXT) AS %2")
                .arg(QuoteIdentifier(kDateStamp), QuoteIdentifier(QStringLiteral("StampText")))
          : QuoteIdentifier(kDateStamp);
  // Describe reads the values by position, so this order is fixed: key, stamp, Columns, Filled.
  // Read also relies on the key being value 0.
  QStringList columns{QuoteIdentifier(kPK), stamp};
  for (const QString &column : m_Query.Columns)
    columns << QuoteIdentifier(column);
  for (const QString &column : m_Query.Filled)
    columns << QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END").arg(QuoteIdentifier(column));
  // Stamp and key share one direction, which makes the oldest-first order the exact reverse of the
  // newest-first one. Reading from either end depends on this.
  const QString direction = order == TOrder::Newest ? QStringLiteral("DESC") : QStringLiteral("ASC");
  return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 %5, %6 %5 LIMIT ?%7")
      .arg(columns.join(QStringLiteral(", ")), QuoteIdentifier(m_Query.Table),
           Where(fromRow ? After(order) : QString()), QuoteIdentifier(kDateStamp), direction,
           QuoteIdentifier(kPK), fromRow ? QString() : QStringLiteral(" OFFSET ?"));
}

TQXRowStatement &TActionListModel::Prepared(TOrder order, bool fromRow) const {
  // Slots 0 and 1 are newest first, by position and from a row; slots 2 and 3 are the same for
  // oldest first.
  std::unique_ptr<TQXRowStatement> &statement =
      m_Prepared[size_t(order == TOrder::Newest ? 0 : 2) + (fromRow ? 1 : 0)];
  if (!statement)
    statement = std::make_unique<TQXRowStatement>(m_Connection, BlockSQL(order, fromRow));
  return *statement;
}

std::vector<TActionRow> TActionListModel::Read(TOrder order, std::optional<qint64> after, int limit,
                                               int offset) const {
  std::vector<TActionRow> rows;
  rows.reserve(size_t(limit));
  ++m_Statements;
  // The values follow the order of the question marks: the key three times for After and then the
  // limit, or the limit and then the offset.
  Prepared(order, after.has_value())
      .Run(after ? std::vector<qint64>{*after, *after, *after, limit} : std::vector<qint64>{limit, offset},
           [this, &rows](const TQXRowValues &values) {
             TActionRow &row = rows.emplace_back();
             row.PK = values.Integer(0);
             m_Query.Describe(values, row);
           });
  // Callers get the rows newest first whichever way they were read.
  if (order == TOrder::Oldest)
    std::reverse(rows.begin(), rows.end());
  return rows;
}

// With 600 rows, blocks 0 and 1 have 256 rows, block 2 has 88 and block 3 none. A negative block
// number would also give 256, so callers going up the list must test for it themselves.
int TActionListModel::ExpectedRows(int block) const {
  return std::clamp(m_Rows - block * BlockRows, 0, int(BlockRows));
}

int TActionListModel::SequenceBlocks(int block, int direction) const {
  // Grows 1, 2, 4, 8, 16 while reads continue where the last one ended, and falls back to 1 after
  // a jump or a turn. The wish is stored, not the count returned, so a run cut short by a held
  // block or the list's end does not slow the next one.
  m_SequenceBlocks = block == m_SequenceNext && direction == m_SequenceDirection
                         ? std::min(2 * m_SequenceBlocks, int(MaxReadBlocks))
                         : 1;
  m_SequenceDirection = direction;
  int count = 1;
  for (int next = block + direction;
       count < m_SequenceBlocks && next >= 0 && ExpectedRows(next) > 0 && !m_Blocks.count(next);
       next += direction)
    ++count;
  return count;
}

std::map<int, std::vector<TActionRow>> TActionListModel::ReadBlocks(int block) const {
  const int expected = ExpectedRows(block);
  if (expected == 0)
    return {{block, {}}};
  // Only a complete block can serve as an anchor: the last of the first rows read alone does not
  // border on the next block.
  const auto held = [this](int neighbour) {
    const auto it = m_Blocks.find(neighbour);
    return it != m_Blocks.end() && it->second.Complete && !it->second.Rows.empty() ? &it->second : nullptr;
  };
  // From a neighbour's key: the block next to it, however far down the list,
  // and the blocks after it in the same direction. Rows that went since they
  // were counted leave the blocks that are not full to be read again.
  const auto sequence = [this, block](TOrder order, qint64 anchor, int direction) {
    const int count = SequenceBlocks(block, direction);
    int total = 0;
    for (int i = 0; i < count; ++i)
      total += ExpectedRows(block + i * direction);
    std::vector<TActionRow> rows = Read(order, anchor, total, 0);
    std::map<int, std::vector<TActionRow>> blocks;
    // Down the list the rows start at the anchor; up the list they end there.
    auto from = direction > 0 ? rows.begin() : rows.end();
    for (int i = 0; i < count; ++i) {
      const int number = block + i * direction;
      const int size = ExpectedRows(number);
      // Stops at the first block that cannot be filled. Going up from block 5 over two blocks, the
      // 512 rows come newest first, so block 4 takes the last 256 and block 3 the first 256.
      if ((direction > 0 ? rows.end() - from : from - rows.begin()) < size)
        break;
      const auto first = direction > 0 ? from : from - size;
      blocks[number].assign(std::make_move_iterator(first), std::make_move_iterator(first + size));
      from = direction > 0 ? from + size : from - size;
    }
    m_SequenceNext = block + int(blocks.size()) * direction;
    return blocks;
  };
  std::map<int, std::vector<TActionRow>> blocks;
  if (const TBlock *before = held(block - 1))
    blocks = sequence(TOrder::Newest, before->Rows.back().PK, 1);
  else if (const TBlock *after = held(block + 1))
    blocks = sequence(TOrder::Oldest, after->Rows.front().PK, -1);
  // The sequence can come back without the requested block, when its anchor row is gone or too few
  // rows are left.
  if (blocks.count(block))
    return blocks;
  // By position, from the nearer end (also when the rows changed since they were counted).
  m_SequenceNext = -1;
  const int first = block * BlockRows;
  // Compares the block's middle with the list's middle. Of 1000 rows, block 3 starts at 768 with
  // 232 rows and is read from the oldest end with offset 0; block 1 is read from the newest end
  // with offset 256. This keeps the offset below about half the list.
  if (first + expected / 2 > m_Rows / 2)
    blocks[block] = Read(TOrder::Oldest, std::nullopt, expected, m_Rows - first - expected);
  else
    blocks[block] = Read(TOrder::Newest, std::nullopt, expected, first);
  return blocks;
}

TActionListModel::TBlock *TActionListModel::Block(int block, int row) const {
  auto it = m_Blocks.find(block);
  // The first rows read alone are read again as a whole block when a row beyond them is needed.
  if (it != m_Blocks.end() && !it->second.Complete && row >= int(it->second.Rows.size())) {
    m_Blocks.erase(it);
    it = m_Blocks.end();
  }
  if (it == m_Blocks.end()) {
    // The neighbours are read from before the least recently used blocks go.
    std::map<int, std::vector<TActionRow>> read = ReadBlocks(block);
    // Makes room for the whole batch, so that the cache does not exceed MaxBlocks. A batch has at
    // most half that many blocks.
    while (!m_Blocks.empty() && m_Blocks.size() + read.size() > size_t(MaxBlocks))
      m_Blocks.erase(std::min_element(m_Blocks.begin(), m_Blocks.end(), [](const auto &a, const auto &b) {
        return a.second.Used < b.second.Used;
      }));
    for (auto &[number, rows] : read)
      m_Blocks.insert_or_assign(number, TBlock{std::move(rows), ++m_Uses});
    // ReadBlocks returns an entry for the requested block in each of its paths, even if that entry
    // is empty, so this lookup succeeds.
    it = m_Blocks.find(block);
  }
  it->second.Used = ++m_Uses;
  return &it->second;
}

// Row 600 is index 88 of block 2. The pointer leads into the cache, so use it before asking for
// another row: a further read may drop the block. Database errors are logged here rather than
// passed on, since painting calls this.
const TActionRow *TActionListModel::Row(int Row) const {
  if (Row < 0 || Row >= m_Rows)
    return nullptr;
  try {
    TBlock *block = Block(Row / BlockRows, Row % BlockRows);
    const size_t index = size_t(Row % BlockRows);
    // A block can be shorter than counted when rows were deleted since.
    if (index >= block->Rows.size())
      return nullptr;
    return &block->Rows[index];
  } catch (const EQXDatabaseError &error) {
    GeneralLogger()->SendError(error.Message() + QLatin1String(": ") + error.DatabaseText());
    return nullptr;
  }
}

int TActionListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : m_Rows;
}

int TActionListModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(m_Headers.size());
}

QVariant TActionListModel::data(const QModelIndex &index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid())
    return QVariant();
  const TActionRow *row = Row(index.row());
  return row ? QVariant(row->Texts.Value(index.column())) : QVariant();
}

QVariant TActionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The captions are the forms' German texts, shown in the current language.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return QCoreApplication::translate("Forms", m_Headers.value(section).toUtf8().constData());
  return QVariant();
}

// Lets a standard item view trigger the pending count when it is scrolled to the end.
bool TActionListModel::canFetchMore(const QModelIndex &parent) const {
  return !parent.isValid() && !m_Counted;
}

void TActionListModel::fetchMore(const QModelIndex &parent) {
  if (!parent.isValid())
    CountRows();
}

// --- view

TActionListView::TActionListView(QWidget *parent) : QAbstractScrollArea(parent) {
  m_Header = new QHeaderView(Qt::Horizontal, this);
  m_Header->setSectionsClickable(false);
  m_Header->setStretchLastSection(true);
  m_Header->setSectionResizeMode(QHeaderView::Interactive);
  m_Header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A changed section width alters the total width, and with it the horizontal scroll range.
  connect(m_Header, &QHeaderView::sectionResized, this, [this] {
    UpdateGeometry();
    viewport()->update();
  });
  setFocusPolicy(Qt::StrongFocus);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(20);
}

void TActionListView::SetModel(TActionListModel *model) {
  if (m_Model)
    disconnect(m_Model, nullptr, this, nullptr);
  m_Model = model;
  m_Header->setModel(model);
  // Puts the view back to the top without a current row. It also runs once at the end of SetModel,
  // because a newly attached model sends no reset by itself.
  const auto reset = [this] {
    m_Current = -1;
    verticalScrollBar()->setValue(0);
    UpdateGeometry();
    viewport()->update();
    emit CurrentRowChanged(-1);
  };
  connect(model, &QAbstractItemModel::modelReset, this, reset);
  connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
    UpdateGeometry();
    viewport()->update();
  });
  // The model removes rows only at the end, so a current row that still exists keeps its number;
  // one beyond the end moves to the last row, or to -1 in an empty list.
  connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
    if (m_Current >= m_Model->rowCount())
      SetCurrentRow(m_Model->rowCount() - 1);
    UpdateGeometry();
    viewport()->update();
  });
  reset();
}

bool TActionListView::Reload(QSqlDatabase connection, TActionListQuery query) {
  // Both are taken first, because the model's reset sets the current row to -1 and scrolls to the
  // top. The one row more than fit in full covers the row cut off at the bottom edge.
  const int current = m_Current;
  const int top = TopRow();
  try {
    m_Model->SetQuery(std::move(connection), std::move(query), VisibleRows() + 1);
    // Rows beyond the first block come with the count.
    if (current >= m_Model->rowCount())
      m_Model->CountRows();
  } catch (const EQXDatabaseError &error) {
    // The count may have failed after the first rows were read, so the list is emptied here too.
    m_Model->Clear();
    ReportDatabaseError(error);
    return false;
  }
  if (current >= 0) {
    // The scroll bar limits the value to its range and SetCurrentRow limits the row, so a list
    // that became shorter ends on its last rows.
    verticalScrollBar()->setValue(top);
    SetCurrentRow(current);
  }
  return true;
}

// Widths are only ever enlarged: with an average character of 8 pixels the scale is 1.6 and 100
// becomes 160. The sections come from the model, so SetModel has to be called first.
void TActionListView::SetColumnWidths(const QList<int> &widths) {
  constexpr double kDialogFontCharWidth = 5.0;
  const double scale = std::max(1.0, fontMetrics().averageCharWidth() / kDialogFontCharWidth);
  for (int i = 0; i < widths.size(); ++i)
    m_Header->resizeSection(i, int(widths[i] * scale));
}

int TActionListView::RowHeight() const {
  return fontMetrics().height() + 4;
}

int TActionListView::TopRow() const {
  return verticalScrollBar()->value();
}

int TActionListView::VisibleRows() const {
  return std::max(1, viewport()->height() / RowHeight());
}

void TActionListView::UpdateGeometry() {
  if (m_HeaderHeight < 0)
    m_HeaderHeight = m_Header->sizeHint().height();
  const int headerHeight = m_HeaderHeight;
  // The margin must be set before the viewport's geometry is read, since it moves the viewport
  // down to free the strip for the header.
  setViewportMargins(0, headerHeight, 0, 0);
  const QRect area = viewport()->geometry();
  m_Header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
  const int rows = m_Model ? m_Model->rowCount() : 0;
  // The vertical bar counts rows and the horizontal one pixels. With 1000 rows and 20 in sight the
  // last top row is 980.
  verticalScrollBar()->setRange(0, std::max(0, rows - VisibleRows()));
  verticalScrollBar()->setPageStep(VisibleRows());
  horizontalScrollBar()->setRange(0, std::max(0, m_Header->length() - area.width()));
  horizontalScrollBar()->setPageStep(area.width());
}

void TActionListView::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateGeometry();
}

void TActionListView::changeEvent(QEvent *event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // Forces a new measurement of the header, whose height depends on font and style.
    m_HeaderHeight = -1;
    UpdateGeometry();
  }
}

void TActionListView::scrollContentsBy(int dx, int) {
  // The header does not scroll with the viewport, and paintEvent takes the cell positions from it,
  // so its offset has to follow the bar.
  if (dx != 0)
    m_Header->setOffset(horizontalScrollBar()->value());
  viewport()->update();
}

void TActionListView::paintEvent(QPaintEvent *) {
  if (!m_Model)
    return;
  QPainter painter(viewport());
  const int rowHeight = RowHeight();
  const int top = TopRow();
  // One row more than fit in full, for the one cut off at the bottom.
  const int last = std::min(m_Model->rowCount(), top + VisibleRows() + 1);
  const int sections = m_Header->count();
  for (int row = top; row < last; ++row) {
    const QRect line(0, (row - top) * rowHeight, viewport()->width(), rowHeight);
    const bool current = row == m_Current;
    if (current)
      painter.fillRect(
          line, palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    painter.setPen(palette().color(current ? QPalette::HighlightedText : QPalette::Text));
    const TActionRow *data = m_Model->Row(row);
    // A row that could not be read stays blank, though its highlight is already painted.
    if (!data)
      continue;
    for (int section = 0; section < sections; ++section) {
      const QRect cell(m_Header->sectionViewportPosition(section) + 3, line.top(),
                       m_Header->sectionSize(section) - 6, rowHeight);
      if (cell.right() < 0 || cell.left() > viewport()->width())
        continue;
      const QString text = fontMetrics().elidedText(data->Texts.Value(section), Qt::ElideRight, cell.width());
      painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
  }
}

// Limits the row to the list, so callers may pass numbers outside it. The row is scrolled into
// sight even when it is already current, but the signal is sent only for a change.
void TActionListView::SetCurrentRow(int row) {
  const int rows = m_Model ? m_Model->rowCount() : 0;
  row = rows == 0 ? -1 : std::clamp(row, 0, rows - 1);
  if (row >= 0)
    EnsureVisible(row);
  if (row == m_Current)
    return;
  m_Current = row;
  viewport()->update();
  emit CurrentRowChanged(row);
}

void TActionListView::EnsureVisible(int row) {
  if (row < TopRow())
    verticalScrollBar()->setValue(row);
  else if (row >= TopRow() + VisibleRows())
    verticalScrollBar()->setValue(row - VisibleRows() + 1);
}

void TActionListView::mousePressEvent(QMouseEvent *event) {
  // A click below the last row leaves the current row alone but still sends Clicked.
  const int row = TopRow() + int(event->position().y()) / RowHeight();
  if (m_Model && row < m_Model->rowCount())
    SetCurrentRow(row);
  QAbstractScrollArea::mousePressEvent(event);
  emit Clicked();
}

void TActionListView::keyPressEvent(QKeyEvent *event) {
  const int rows = m_Model ? m_Model->rowCount() : 0;
  // With no current row this is -1: Up, Down and PgUp then lead to row 0, and PgDown to the last
  // row in sight. Overshooting the end is left to SetCurrentRow.
  int row = m_Current;
  switch (event->key()) {
  case Qt::Key_Up:
    row = std::max(0, row - 1);
    break;
  case Qt::Key_Down:
    row = row + 1;
    break;
  case Qt::Key_PageUp:
    row = std::max(0, row - VisibleRows());
    break;
  case Qt::Key_PageDown:
    row = row < 0 ? VisibleRows() - 1 : row + VisibleRows();
    break;
  case Qt::Key_Home:
    row = 0;
    break;
  case Qt::Key_End:
    if (m_Model) {
      try {
        // Without the count, End would stop at the last of the rows read first. If counting fails,
        // it goes to the last row known so far.
        m_Model->CountRows();
      } catch (const EQXDatabaseError &error) {
        GeneralLogger()->SendError(error.Message() + QLatin1String(": ") + error.DatabaseText());
      }
    }
    row = (m_Model ? m_Model->rowCount() : rows) - 1;
    break;
  default:
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  SetCurrentRow(row);
  emit KeyPressed();
}
