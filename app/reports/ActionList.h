#pragma once

// The protocol lists: the rows of one table, newest first (DateStamp, then PK,
// both descending), read in blocks as the list shows them. The model keeps a
// few blocks and reads each block again when it is needed again: from its
// neighbour's key when the neighbour is at hand, else by its position from the
// nearer end of the list; so memory does not grow with the rows, and the last
// row is as near as the first. While the list is read block after block in one
// direction, each statement reads twice as many blocks as the one before, up
// to MaxReadBlocks. The block statements are prepared once per query and run
// with bound values. The number of rows is counted once the first rows are
// shown.
#include "library/database/QXDBRows.h"

#include <QAbstractScrollArea>
#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QHeaderView;

// The texts of a row's columns, held in the row: a list of their own would
// cost every row read one more allocation.
class TRowTexts {
public:
  static constexpr int MaxColumns = 5;

  // Appends the text of the next column.
  TRowTexts &operator<<(QString text) {
    Q_ASSERT(m_Count < MaxColumns);
    if (m_Count < MaxColumns)
      m_Cells[size_t(m_Count++)] = std::move(text);
    return *this;
  }
  // Empty outside the columns.
  QString Value(int column) const {
    return column >= 0 && column < m_Count ? m_Cells[size_t(column)] : QString();
  }

private:
  std::array<QString, MaxColumns> m_Cells;
  int m_Count = 0;
};

// One row of a list: its key, and what the list shows of it: a type and the
// text of each column, made when the row is read.
struct TActionRow {
  qint64 PK = 0;
  int Type = 0;
  // A card action's status; 0 for other rows.
  int Status = 0;
  TRowTexts Texts;
};

struct TActionListQuery {
  QString Table;
  // The columns read after "PK" and "DateStamp".
  QStringList Columns;
  // Columns read after those only as whether they hold a value (1, else 0):
  // a stored time read only for that would cost every row its conversion.
  QStringList Filled;
  // The rows listed; integer literals only (no text from outside goes into
  // the statement). Empty for every row.
  QString Condition;
  // Sets the row's Type and Texts from the values of a row: PK, DateStamp as
  // text, the columns, then the filled columns.
  std::function<void(const TQXRowValues &values, TActionRow &row)> Describe;
};

// "dd.mm.yyyy hh:nn:ss" of a stored date-time's text (the time left out at
// midnight), "yyyy-MM-ddTHH:mm:ss.zzz" or "yyyy-MM-dd HH:mm:ss", without any
// time-zone conversion; any other text as it stands.
QString DateStampText(QAnyStringView text);

// The text of each of the first N codes of an enumeration, loaded once for a
// reading of a list rather than for each row.
template <size_t N, class Enum> std::array<QString, N> CodeTexts(QString (*text)(Enum)) {
  std::array<QString, N> texts;
  for (size_t i = 0; i < N; ++i)
    texts[i] = text(Enum(i));
  return texts;
}

class TActionListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  static constexpr int BlockRows = 256;
  static constexpr int MaxBlocks = 32;
  // Blocks one statement reads at most, while the rows are read in sequence.
  static constexpr int MaxReadBlocks = MaxBlocks / 2;
  // The rows read first when the caller does not say how many are in sight.
  static constexpr int FirstRows = 64;

  explicit TActionListModel(QStringList Headers, QObject *parent = nullptr);

  // Reads the first rows (a screen of them); the rest are counted when the
  // event loop next runs (or at the first need). Raises EQXDatabaseError; the
  // list is empty then.
  void SetQuery(QSqlDatabase Connection, TActionListQuery Query, int FirstRows = TActionListModel::FirstRows);
  void Clear();
  // Counts the rows now.
  void CountRows();
  bool RowsCounted() const { return m_Counted; }
  // The row, read when needed; nullptr outside the list or
  // when it cannot be read.
  const TActionRow *Row(int Row) const;
  // The blocks of rows held now.
  int HeldBlocks() const { return int(m_Blocks.size()); }
  // Statements run since SetQuery, for tests.
  int Statements() const { return m_Statements; }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex &parent) const override;
  void fetchMore(const QModelIndex &parent) override;

private:
  struct TBlock {
    std::vector<TActionRow> Rows;
    quint64 Used = 0;
    bool Complete = true; // false for the first rows read alone
  };
  enum class TOrder { Newest, Oldest };

  TBlock *Block(int block, int row) const;
  // The block and, while the rows are read in sequence, the blocks that follow
  // it in that direction; by their numbers.
  std::map<int, std::vector<TActionRow>> ReadBlocks(int block) const;
  // The blocks to read from `block` on in `direction` (1 down the list, -1 up):
  // twice as many as the last read when it ended next to `block`, else one;
  // only those not held and within the list.
  int SequenceBlocks(int block, int direction) const;
  // `limit` rows in the order, after the row `after` when given, else from the
  // `offset`-th row on.
  std::vector<TActionRow> Read(TOrder order, std::optional<qint64> after, int limit, int offset) const;
  // The block statement of the order, from a row or from a position; prepared
  // when first needed.
  QString BlockSQL(TOrder order, bool fromRow) const;
  TQXRowStatement &Prepared(TOrder order, bool fromRow) const;
  QString Where(const QString &extra) const;
  // The condition for the rows that follow the row bound three times in the order.
  QString After(TOrder order) const;
  int ExpectedRows(int block) const;

  QStringList m_Headers;
  QSqlDatabase m_Connection;
  TActionListQuery m_Query;
  int m_Rows = 0;
  bool m_Counted = true;
  quint64 m_Generation = 0;
  mutable std::map<int, TBlock> m_Blocks;
  // By order and by whether they start from a row.
  mutable std::array<std::unique_ptr<TQXRowStatement>, 4> m_Prepared;
  mutable quint64 m_Uses = 0;
  mutable int m_Statements = 0;
  // The sequence of blocks read: the block next to the last read, its
  // direction and the blocks that read.
  mutable int m_SequenceNext = -1;
  mutable int m_SequenceDirection = 0;
  mutable int m_SequenceBlocks = 0;
};

// A list of rows under a header: it paints only the rows in sight and asks
// the model for nothing else, whatever the number of rows. One row is
// current; clicks and the keys Up, Down, PgUp, PgDown, Home, End move it.
class TActionListView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TActionListView(QWidget *parent = nullptr);

  void SetModel(TActionListModel *model);
  TActionListModel *Model() const { return m_Model; }
  QHeaderView *Header() const { return m_Header; }
  // Widths in pixels of an 8-point dialog font (5 pixels a character on
  // average), widened to the list's font.
  void SetColumnWidths(const QList<int> &widths);

  // Reads the model's rows anew and keeps the current row and the scroll
  // position where they still exist. A table that cannot be read is named to
  // the operator and leaves the list empty (false).
  bool Reload(QSqlDatabase connection, TActionListQuery query);

  // -1 for none.
  int CurrentRow() const { return m_Current; }
  void SetCurrentRow(int row);
  int RowHeight() const;
  // The first row in sight.
  int TopRow() const;
  int VisibleRows() const;

signals:
  void CurrentRowChanged(int row);
  // After every click and every key the list handles.
  void Clicked();
  void KeyPressed();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent *event) override;

private:
  void UpdateGeometry();
  void EnsureVisible(int row);

  TActionListModel *m_Model = nullptr;
  QHeaderView *m_Header = nullptr;
  int m_HeaderHeight = -1; // measured once per font and style
  int m_Current = -1;
};
