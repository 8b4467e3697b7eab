#include "app/cardui/CardPropertiesView.h"

#include "app/controller/ControllerPorts.h"
#include "app/database/DataBaseRows.h"
#include "app/database/DataBaseTables.h"
#include "app/database/DataModule.h"
#include "library/core/QXFormat.h"
#include "library/database/QXDBTables.h"
#include "library/database/QXSQLDialect.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFCardPropertiesView::TFCardPropertiesView(TDMDB &database, ICardAdministration &administration,
                                           QWidget *parent)
    : QWidget(parent), m_Database(database), m_Administration(administration) {
  setObjectName(QStringLiteral("FCardPropertiesView"));
  GBCardProperties = new QGroupBox(QStringLiteral("Karteneigenschaften"), this);
  GBCardProperties->setObjectName(QStringLiteral("GBCardProperties"));
  PCardDescription = new QLabel(GBCardProperties);
  PCardDescription->setObjectName(QStringLiteral("PCardDescription"));
  PCardDescription->setTextFormat(Qt::PlainText); // a description is shown as typed
  PCardDescription->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  PCardDescription->setMargin(3);
  QFont bold = PCardDescription->font();
  bold.setBold(true);
  PCardDescription->setFont(bold);
  MNotes = new QPlainTextEdit(GBCardProperties);
  MNotes->setObjectName(QStringLiteral("MNotes"));
  MNotes->setReadOnly(true);

  auto *box = new QVBoxLayout(GBCardProperties);
  box->addWidget(PCardDescription);
  box->addWidget(MNotes, 1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GBCardProperties);
  GBCardProperties->setVisible(false);
}

void TFCardPropertiesView::Refresh() {
  const int pk = m_Administration.SelectedCardID(
      {TCardNodeType::ntGroup, TCardNodeType::ntValueCard, TCardNodeType::ntRootGroup});
  bool shown = false;
  if (pk != 0) {
    // The one row, read afresh; a database that cannot be reached shows nothing.
    try {
      const auto column = [](const char *name) { return QuoteIdentifier(QString::fromLatin1(name)); };
      static const QString sql = Format("SELECT %s, %s, %s FROM %s WHERE %s = ?",
                                        {column("Description"), column("Notes"), column("Series"),
                                         QuoteIdentifier(TableCards), column("PK")});
      QSqlQuery row = ExecSQL(m_Database.Data(), sql, {pk}, true);
      shown = row.next();
      if (shown) {
        const TCardSeries series = SeriesFromCode(row.value(2).toInt());
        const bool rootTexts = series != TCardSeries::srSeries0;
        PCardDescription->setText(rootTexts ? RootGroupDescription(series) : row.value(0).toString());
        // Laying the notes out again costs more than the read: only new notes are set.
        if (const QString notes = rootTexts ? RootGroupNotes(series) : row.value(1).toString();
            notes != MNotes->toPlainText())
          MNotes->setPlainText(notes);
      }
    } catch (const Exception &) {
      shown = false;
    }
  }
  GBCardProperties->setVisible(shown);
}
