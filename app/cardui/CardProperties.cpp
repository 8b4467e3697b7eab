/*
 * Shows one card entry in a modal dialog and copies what was entered back into it. Execute runs
 * the steps in order: Load fills the fields and the list of possible parents, the dialog runs, and
 * Store takes the values over if it was accepted. The parent list is read from the database anew
 * for each entry, because it depends on which entry is edited. A failed read throws out of Execute
 * before the dialog appears.
 */
#include "app/cardui/CardProperties.h"

#include "app/cardui/DialogButtons.h"
#include "app/database/CardProperties.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "library/core/QXFormat.h"
#include "library/core/QXResourceString.h"
#include "library/database/QXDBError.h"
#include "library/database/QXSQLDialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QX_RESOURCESTRING(SCardAdministration, "CardAdministration", "Kartenverwaltung");
QX_RESOURCESTRING(SGroupCaption, "CardProperties", "Kartengruppe erfassen");
QX_RESOURCESTRING(SCardCaption, "CardProperties", "Karte erfassen");
QX_RESOURCESTRING(SGroupsNotRead, "CardProperties", "Die Kartengruppen konnten nicht gelesen werden.");
QX_RESOURCESTRING(SGroupProperties, "CardProperties", "Kartengruppeneigenschaften");
QX_RESOURCESTRING(SCardProperties, "CardProperties", "Karteneigenschaften");

constexpr int DescriptionLength = 50; // Cards.Description

// addItem keeps the key under Qt::UserRole, where findData and currentData look by default, so the
// depth needs a role of its own.
constexpr int DepthRole = Qt::UserRole + 1;
// Pixels per level: an entry at depth 3 moves right by 3 * 14 = 42.
constexpr int IndentPerLevel = 14;

struct TParentEntry {
  int PK = 0;
  QString Text;
  int Depth = 0;
};

// Indents each entry of the parent list by its depth in the tree.
class TIndentDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Shifts the left edge in a copy, as the option is const, and lets the base class draw. This
  // affects the open list; a combo box draws its closed field without the delegate.
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyleOptionViewItem indented(option);
    indented.rect.setLeft(indented.rect.left() + Indent(index));
    QStyledItemDelegate::paint(painter, indented, index);
  }
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
  }

private:
  static int Indent(const QModelIndex &index) { return index.data(DepthRole).toInt() * IndentPerLevel; }
};

// Lists the active groups and root groups depth first from the top, leaving
// out the entry `skip` and everything below it, so that no entry can be moved
// below itself.
class TParentList {
public:
  // The statement is prepared once and run again for each parent: the active status stays bound at
  // position 0, while Read rebinds position 1. Rows are sorted by stored description, and the key
  // decides between equal ones.
  TParentList(const QSqlDatabase &connection, int skip) : m_Query(connection), m_Skip(skip) {
    m_SQL = Format("SELECT * FROM %s WHERE ((%s = ?)) AND (%s = ?) AND (%s IN (%s)) ORDER BY %s, %s",
                   {QuoteIdentifier(TableCards), QuoteIdentifier(QStringLiteral("Status")),
                    QuoteIdentifier(QStringLiteral("Parent")), QuoteIdentifier(QStringLiteral("Type")),
                    NodeTypesToList({TCardNodeType::ntGroup, TCardNodeType::ntRootGroup}),
                    QuoteIdentifier(QStringLiteral("Description")), QuoteIdentifier(QStringLiteral("PK"))});
    // Has to be set before prepare. The rows are read once from first to last, so the driver need
    // not cache them.
    m_Query.setForwardOnly(true);
    if (!m_Query.prepare(m_SQL))
      Fail();
    m_Query.bindValue(0, StatusCode(TCardStatus::csActive));
  }

  // Read returns a finished list before the loop starts, because the recursive call runs the same
  // m_Query again. The skip comes before both push_back and recursion: with m_Skip 7, entry 7 is
  // missing and so are the groups below it. An inactive group is not returned by the query, so
  // active groups below it are not listed either.
  void Add(int parent, int depth, std::vector<TParentEntry> &entries) {
    for (const TParentEntry &entry : Read(parent, depth)) {
      if (entry.PK == m_Skip)
        continue;
      entries.push_back(entry);
      Add(entry.PK, depth + 1, entries);
    }
  }

private:
  std::vector<TParentEntry> Read(int parent, int depth) {
    m_Query.bindValue(1, parent);
    if (!m_Query.exec())
      Fail();
    const QSqlRecord record = m_Query.record();
    // SELECT * names no columns, so positions are looked up by name, once per result instead of
    // once per row.
    const int pk = record.indexOf(QStringLiteral("PK"));
    const int description = record.indexOf(QStringLiteral("Description"));
    const int series = record.indexOf(QStringLiteral("Series"));
    std::vector<TParentEntry> entries;
    while (m_Query.next()) {
      // A row of another series than srSeries0 shows the text of RootGroupDescription, though it
      // is still sorted by its stored description.
      const TCardSeries rowSeries = SeriesFromCode(m_Query.value(series).toInt());
      const QString text = rowSeries == TCardSeries::srSeries0 ? m_Query.value(description).toString()
                                                               : RootGroupDescription(rowSeries);
      entries.push_back({m_Query.value(pk).toInt(), text, depth});
    }
    // Ends the result but keeps the prepared statement and its bound values for the next parent.
    m_Query.finish();
    return entries;
  }

  [[noreturn]] void Fail() {
    throw EQXDatabaseError(SGroupsNotRead.Load(),
                           m_Query.lastError().text() + QLatin1String(" [") + m_SQL + QLatin1Char(']'));
  }

  QSqlQuery m_Query;
  QString m_SQL;
  int m_Skip;
};

} // namespace

TFCardProperties::TFCardProperties(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FCardProperties"));
  setModal(true);

  GBProperties = new QGroupBox(this);
  GBProperties->setObjectName(QStringLiteral("GBProperties"));
  EName = new QLineEdit(GBProperties);
  EName->setObjectName(QStringLiteral("EName"));
  EName->setMaxLength(DescriptionLength);
  MDescription = new QPlainTextEdit(GBProperties);
  MDescription->setObjectName(QStringLiteral("MDescription"));
  MDescription->setTabChangesFocus(true);
  CBParent = new QComboBox(GBProperties);
  CBParent->setObjectName(QStringLiteral("CBParent"));
  CBParent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CBParent->setMinimumContentsLength(24);
  CBParent->setItemDelegate(new TIndentDelegate(CBParent));
  ACBActive = new QCheckBox(GBProperties);
  ACBActive->setObjectName(QStringLiteral("ACBActive"));

  auto *form = new QFormLayout(GBProperties);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->addRow(QStringLiteral("&Bezeichnung:"), EName);
  form->addRow(QStringLiteral("B&eschreibung:"), MDescription);
  form->addRow(QStringLiteral("&Gruppe:"), CBParent);
  form->addRow(QStringLiteral("Akti&viert:"), ACBActive);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(GBProperties);
  layout->addWidget(OkCancelButtons(this, BBOK, BBCancel));
  resize(420, 300);
}

// The entries are read completely before the combo box is cleared, so a read that throws leaves
// the old list in place. The list starts with the top level under key 0 at depth 0, and Add
// continues below it at depth 1.
void TFCardProperties::FillParents(const TCardProperties &card) {
  std::vector<TParentEntry> entries{{0, SCardAdministration.Load()}};
  // A new entry has no place in the tree yet: every group is offered.
  TParentList(card.DataSet()->Connection(), card.IsNew() ? -1 : card.PK()).Add(0, 1, entries);
  CBParent->clear();
  for (const TParentEntry &entry : entries) {
    CBParent->addItem(entry.Text, entry.PK);
    CBParent->setItemData(CBParent->count() - 1, entry.Depth, DepthRole);
  }
}

void TFCardProperties::Load(const TCardProperties &card) {
  const bool group = card.NodeType() == TCardNodeType::ntGroup;
  setWindowTitle(group ? SGroupCaption.Load() : SCardCaption.Load());
  GBProperties->setTitle(group ? SGroupProperties.Load() : SCardProperties.Load());
  FillParents(card);
  EName->setText(card.Description());
  MDescription->setPlainText(card.Notes());
  // A parent that is not offered (an inactive group) selects nothing and stays.
  CBParent->setCurrentIndex(CBParent->findData(card.Parent()));
  ACBActive->setChecked(card.Status() == TCardStatus::csActive);
  EName->setFocus();
}

// An unchecked box stores csInactive, whatever the status was before.
void TFCardProperties::Store(TCardProperties &card) const {
  card.SetDescription(EName->text());
  card.SetNotes(MDescription->toPlainText());
  if (CBParent->currentIndex() >= 0)
    card.SetParent(CBParent->currentData().toInt());
  card.SetStatus(ACBActive->isChecked() ? TCardStatus::csActive : TCardStatus::csInactive);
}

// True says that the dialog was accepted, not that a value changed; a caller that needs to know
// asks the card's Modified, as AEditExecute does.
bool TFCardProperties::Execute(TCardProperties &card) {
  Load(card);
  if (exec() != QDialog::Accepted)
    return false;
  Store(card);
  return true;
}
