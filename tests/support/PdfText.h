#pragma once

// The text of a PDF file as pdftotext (poppler-utils) extracts it, with the
// page layout kept; pages are separated by form feeds. Empty when the tool
// fails (the test fails with its message then).
#include <QString>
#include <QStringList>

namespace qxtest {

QString PdfText(const QString &pdfFile);
// The number of pages pdfinfo reports; 0 when it fails.
int PdfPageCount(const QString &pdfFile);
// The lines of the text with their blanks collapsed to one.
QStringList PdfLines(const QString &pdfFile);

} // namespace qxtest
