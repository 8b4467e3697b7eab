/*
 * Fills a checkable list with the reports that can be loaded from the report folder and runs the
 * chosen ones through the data module. Refresh stores each file's path in its list item; Run
 * collects those paths, asks for the date range, sets up the Ladungen data once for the whole
 * batch and then loads and outputs the reports one after another. Printing and preview share this
 * path and differ only in the flag handed to OutputReport.
 */
#include "app/reports/Reports.h"

#include "app/reports/FrameActions.h"
#include "app/reports/RangeSelection.h"
#include "library/core/QXDialogService.h"
#include "platform/reportengine/ReportError.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QX_RESOURCESTRING(SNothingChosen, "Reports", "Sie haben keine Auswertung ausgewählt!");

// Run compares this with the object name at the time of the call. The constructor sets "FReports",
// so the card restriction applies only after the frame has been renamed.
const QString kCardAdministrationReports = QStringLiteral("FCAReports");
const QString kReportMask = QStringLiteral("*.qxr");

} // namespace

TFReports::TFReports(TDMR &Module, QWidget *parent) : QWidget(parent), m_Module(Module) {
  setObjectName(QStringLiteral("FReports"));
  // Run looks only at the returned code: anything but QDialog::Accepted cancels the run.
  SelectRange = [this](TReportRangeFilter &filter) { return TFReportRangeSelection(this).Execute(filter); };

  m_List = new QListWidget(this);
  m_List->setObjectName(QStringLiteral("CLRReports"));
  m_List->setToolTip(
      QStringLiteral("Wählen Sie hier die gewünschten Berichte, welche erstellt werden sollen"));
  m_Print =
      NewFrameAction(QStringLiteral("APrint"), QStringLiteral("Drucken"),
                     QStringLiteral("Gewählte Berichte gemäss Einstellung in den Optionen drucken"), this);
  m_Preview = NewFrameAction(QStringLiteral("APreview"), QStringLiteral("Vorschau"),
                             QStringLiteral("Gewählte Berichte als Vorschau anzeigen"), this);
  connect(m_Print, &QAction::triggered, this, &TFReports::APrintExecute);
  connect(m_Preview, &QAction::triggered, this, &TFReports::APreviewExecute);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(NewFrameButton(m_Print, this));
  buttons->addWidget(NewFrameButton(m_Preview, this));
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_List, 1);
}

void TFReports::Refresh() {
  m_List->clear();
  const QDir folder(m_Module.ReportFolderName());
  for (const QString &file : folder.entryList({kReportMask}, QDir::Files, QDir::Name)) {
    const QString path = folder.filePath(file);
    TReportEngine report;
    try {
      // A file that cannot be loaded is left out, and the remaining files are still listed.
      report.LoadFromFile(path);
    } catch (const EReportError &) {
      continue;
    }
    auto *item = new QListWidgetItem(ShownReportName(report.Template().Name), m_List);
    item->setData(Qt::UserRole, path);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TFReports::APrintExecute() {
  Run(false);
}

void TFReports::APreviewExecute() {
  Run(true);
}

void TFReports::Run(bool Preview) {
  QStringList files;
  for (int i = 0; i < m_List->count(); ++i)
    if (m_List->item(i)->checkState() == Qt::Checked)
      files << m_List->item(i)->data(Qt::UserRole).toString();
  // The current item can lose its selection and stay current, hence the second test. With A and C
  // checked and B selected the order is A, C, B; an item both checked and selected runs once.
  if (QListWidgetItem *selected = m_List->currentItem(); selected && selected->isSelected()) {
    const QString file = selected->data(Qt::UserRole).toString();
    if (!files.contains(file))
      files << file;
  }
  if (files.isEmpty()) {
    ShowOperatorMessage(SNothingChosen.Load(), mtInformation);
    return;
  }
  // The card chosen now: a card read while the range is asked for selects its own.
  std::optional<int> card;
  if (objectName() == kCardAdministrationReports)
    card = m_Module.SelectedCardID();
  // A reference, so the dialog changes the filter object itself and not a local copy.
  TReportRangeFilter &filter = ReportRangeFilter();
  if (SelectRange(filter) != QDialog::Accepted)
    return;
  m_Module.SetLadungen(filter, card);
  for (const QString &file : files)
    if (m_Module.LoadReport(m_Module.Report(), file))
      m_Module.OutputReport(m_Module.Report(), Preview);
  // Lifts the card restriction but keeps the range, so that later use of the Ladungen data is not
  // confined to this card.
  m_Module.SetLadungen(filter, std::nullopt);
}
