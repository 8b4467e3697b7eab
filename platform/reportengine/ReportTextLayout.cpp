/*
 * Measures and breaks report text at a fixed 1200 dpi, whatever device it is drawn on later. The
 * measurements go through one shared reference image, and lengths are converted between its pixels
 * and millimetres on the way in and out. A font is first turned into metrics, which the width and
 * line breaking functions then take, so their results fit together.
 */
#include "platform/reportengine/ReportTextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr double kReferenceDpi = 1200;
constexpr double kMillimetresPerInch = 25.4;

// Qt turns point sizes into pixels by the device's resolution, so a 1x1 image set to 1200 dpi
// (47244 dots per metre) is enough to measure with.
QImage &ReferenceDevice() {
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_Mono);
    const int dotsPerMetre = int(std::lround(kReferenceDpi / kMillimetresPerInch * 1000));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
  }();
  return device;
}

double ToMillimetres(double referencePixels) {
  return referencePixels / kReferenceDpi * kMillimetresPerInch;
}

double ToReferencePixels(double millimetres) {
  return millimetres / kMillimetresPerInch * kReferenceDpi;
}

} // namespace

TReportFontMetrics ReportFontMetrics(const TReportFont &font) {
  TReportFontMetrics result;
  result.Font = QFont(font.Family);
  result.Font.setPointSizeF(font.Size);
  result.Font.setBold(font.Bold);
  result.Font.setItalic(font.Italic);
  // Hinting would fit glyph widths to one device's pixel grid, and breaks found here would not
  // hold on another.
  result.Font.setHintingPreference(QFont::PreferNoHinting);
  const QFontMetricsF metrics(result.Font, &ReferenceDevice());
  result.LineHeight = ToMillimetres(metrics.lineSpacing());
  result.Ascent = ToMillimetres(metrics.ascent());
  return result;
}

double ReportTextWidth(const QString &text, const TReportFontMetrics &font) {
  return ToMillimetres(QFontMetricsF(font.Font, &ReferenceDevice()).horizontalAdvance(text));
}

QStringList LayoutReportText(const QString &text, const TReportFontMetrics &font, double width, bool wrap) {
  // CR LF stands first, so that it counts as one break and not two.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  const QStringList paragraphs = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                                     ? text.split(breaks)
                                     : QStringList{text};
  if (!wrap)
    return paragraphs;
  const QFontMetricsF metrics(font.Font, &ReferenceDevice());
  const double widthPixels = ToReferencePixels(std::max(width, 0.0));
  QStringList lines;
  for (const QString &paragraph : paragraphs) {
    // An empty paragraph has width 0 and passes here, so blank lines stay in the result.
    if (metrics.horizontalAdvance(paragraph) <= widthPixels) {
      lines << paragraph;
      continue;
    }
    QTextLayout layout(paragraph, font.Font, &ReferenceDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(widthPixels);
      QString part = paragraph.mid(line.textStart(), line.textLength());
      // Blanks left at the break would count in ReportTextWidth.
      while (part.endsWith(QLatin1Char(' ')))
        part.chop(1);
      lines << part;
    }
    layout.endLayout();
  }
  return lines;
}
