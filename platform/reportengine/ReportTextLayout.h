#pragma once

// Text of a text object broken into lines on one reference resolution, so
// that preview, printer and PDF break every text at the same places.
#include "platform/reportengine/ReportTemplate.h"

#include <QFont>
#include <QStringList>

// A text object's font with its line height and ascent in millimetres.
struct TReportFontMetrics {
  QFont Font;
  double LineHeight = 0;
  double Ascent = 0;
};

TReportFontMetrics ReportFontMetrics(const TReportFont &font);

// Breaks the text at its line breaks (CR LF, LF or CR) and, when wrapping, at
// word boundaries (or anywhere in a word longer than the width).
QStringList LayoutReportText(const QString &text, const TReportFontMetrics &font, double width, bool wrap);

// The width of one line of text in millimetres.
double ReportTextWidth(const QString &text, const TReportFontMetrics &font);
