#include "platform/reportengine/ReportTextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr double kReferenceDpi = 1200;
constexpr double kMillimetresPerInch = 25.4;

const QImage &ReferenceDevice() {
  static const QImage device = [] {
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

QFont ReportFont(const TReportFont &font) {
  QFont result(font.Family);
  result.setPointSizeF(font.Size);
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setHintingPreference(QFont::PreferNoHinting);
  return result;
}

TReportTextLines LayoutReportText(const QString &text, const QFont &font, double width, bool wrap) {
  const QFontMetricsF metrics(font, &ReferenceDevice());
  TReportTextLines result;
  result.LineHeight = ToMillimetres(metrics.lineSpacing());
  result.Ascent = ToMillimetres(metrics.ascent());
  const double widthPixels = ToReferencePixels(std::max(width, 0.0));
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  for (const QString &paragraph : text.split(breaks)) {
    const double natural = metrics.horizontalAdvance(paragraph);
    if (!wrap || natural <= widthPixels) {
      result.Lines.push_back(paragraph);
      result.Widths.push_back(ToMillimetres(natural));
      continue;
    }
    QTextLayout layout(paragraph, font, const_cast<QImage *>(&ReferenceDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(widthPixels);
      QString part = paragraph.mid(line.textStart(), line.textLength());
      while (part.endsWith(QLatin1Char(' ')))
        part.chop(1);
      result.Lines.push_back(part);
      result.Widths.push_back(ToMillimetres(metrics.horizontalAdvance(part)));
    }
    layout.endLayout();
  }
  return result;
}
