#pragma once

// Text of a text object broken into lines and measured in millimetres on one
// reference resolution, so that preview, printer and PDF break every text at
// the same places.
#include "platform/reportengine/ReportTemplate.h"

#include <QFont>
#include <QString>

#include <vector>

struct TReportTextLines {
  std::vector<QString> Lines;
  std::vector<double> Widths; // of each line
  double LineHeight = 0;
  double Ascent = 0;

  double Height() const { return LineHeight * double(Lines.size()); }
};

// The font of a text object.
QFont ReportFont(const TReportFont &font);

// Breaks the text at its line breaks (CR LF, LF or CR) and, when wrapping, at
// word boundaries (or anywhere in a word longer than the width).
TReportTextLines LayoutReportText(const QString &text, const QFont &font, double width, bool wrap);
