/*
 * Hands a report to Qt's printing classes. Each public function creates its own high-resolution
 * QPrinter, lets SetUp copy the template's settings to it and then has the engine draw the pages
 * on it. The preview and the dialog call Prepare first; the preview draws from inside Qt's event
 * loop, so its errors take a detour before they reach the caller.
 */
#include "platform/reportengine/ui/ReportPrinting.h"

#include "platform/reportengine/ReportError.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

namespace {

void SetUp(QPrinter &printer, const TReportEngine &engine) {
  printer.setDocName(engine.Template().Name);
  // Full-page mode puts the painter's origin at the corner of the paper instead of the corner of
  // the printable area.
  printer.setFullPage(true);
  printer.setPageLayout(engine.PageLayout());
  printer.setCopyCount(engine.Template().Copies);
  printer.setCollateCopies(engine.Template().Collate);
}

// The report's name in the current language (its translations have the context "Reports").
QString DisplayName(const TReportEngine &engine) {
  return QCoreApplication::translate("Reports", engine.Template().Name.toUtf8().constData());
}

} // namespace

void PreviewReport(TReportEngine &engine, QWidget *parent) {
  engine.Prepare();
  QPrinter printer(QPrinter::HighResolution);
  SetUp(printer, engine);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(
      QCoreApplication::translate("ReportPrinting", "Vorschau - %1").arg(DisplayName(engine)));
  // Qt does not support exceptions thrown through its signal delivery, so the handler stores the
  // error here and it is thrown once exec() has returned.
  std::optional<EReportError> failure;
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
    try {
      engine.Print(*target);
    } catch (const EReportError &error) {
      failure = error;
    }
  });
  dialog.resize(900, 700);
  dialog.exec();
  if (failure)
    throw *failure;
}

void PrintReport(TReportEngine &engine) {
  if (QPrinterInfo::defaultPrinter().isNull())
    throw EReportError(QCoreApplication::translate("ReportPrinting", "Es ist kein Drucker eingerichtet."));
  QPrinter printer(QPrinter::HighResolution);
  SetUp(printer, engine);
  engine.Print(printer);
}

bool PrintReportWithDialog(TReportEngine &engine, QWidget *parent) {
  engine.Prepare();
  QPrinter printer(QPrinter::HighResolution);
  SetUp(printer, engine);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(
      QCoreApplication::translate("ReportPrinting", "Drucken - %1").arg(DisplayName(engine)));
  // PageCount() bounds the page range on offer, which is why the report is prepared before the
  // dialog is built.
  dialog.setMinMax(1, engine.PageCount());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  if (printer.printRange() == QPrinter::PageRange)
    engine.Print(printer, printer.fromPage(), printer.toPage());
  else
    engine.Print(printer);
  return true;
}
