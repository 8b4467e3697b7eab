#pragma once

// The report on screen and on paper: the print preview, the default printer
// with the template's copies and collation, and the print dialog. Each raises
// EReportError when the report cannot be prepared or printed.
#include "platform/reportengine/ReportEngine.h"

class QWidget;

// Shows the report in the print preview until the operator closes it.
void PreviewReport(TReportEngine &engine, QWidget *parent = nullptr);
// Prints the report on the default printer.
void PrintReport(TReportEngine &engine);
// Prints the report on the printer the operator chooses; false when the
// operator cancels the dialog.
bool PrintReportWithDialog(TReportEngine &engine, QWidget *parent = nullptr);
