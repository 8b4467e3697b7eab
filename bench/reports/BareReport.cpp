/*
 * Paints a list of card actions as an A4 PDF, in two passes over rows that are first read into
 * memory. The first pass only adds up heights to find the number of pages, because each footer
 * shows the total. The second paints title, headers, rows, totals and footers with the same
 * heights and the same break tests. The two passes must stay in step, or the printed page total no
 * longer matches the pages.
 */
#include "bench/reports/BareReport.h"

#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <cstdlib>
#include <vector>

namespace {

// One printed row. Load decides the word shown, the amount's column and the total it counts
// towards.
struct TLine {
  QString Stamp, Card, Description;
  bool Load = true;
  double Units = 0;
};

// "yyyy-mm-dd?hh:nn..." as "dd.mm.yyyy hh:nn".
QString StampText(const char *text) {
  const QLatin1String s(text ? text : "");
  // A text too short to hold date and time is shown unchanged, and null as an empty text.
  // "2021-01-01T07:01:26.000" becomes "01.01.2021 07:01".
  if (s.size() < 16)
    return QString(s);
  return QString(s.mid(8, 2)) + QLatin1Char('.') + s.mid(5, 2) + QLatin1Char('.') + s.mid(0, 4) +
         QLatin1Char(' ') + s.mid(11, 5);
}

QString Amount(double units) {
  static const QLocale locale(QLocale::German, QLocale::Switzerland);
  return locale.toString(units, 'f', 2);
}

// Millimetres inside the margins set below: 210 - 2 * 15 = 180 wide and 297 - 2 * 12 = 273 high.
constexpr double kWidth = 180, kHeight = 273, kTitle = 24, kHeader = 9, kRow = 5, kSummary = 16, kFooter = 7;

} // namespace

int BareReport(TBareClient &client, const QByteArray &sql, const QString &pdf) {
  std::vector<TLine> lines;
  // The row is only lent for the call, so its texts are copied into QStrings. A NULL type makes
  // Load false, so such a row counts as a clearing.
  client.Stream(sql, [&lines](const TBareRow &row) {
    lines.push_back({StampText(row.Text(0)), QString::fromUtf8(row.Text(1) ? row.Text(1) : ""),
                     QString::fromUtf8(row.Text(2) ? row.Text(2) : ""), !row.IsNull(3) && row.Integer(3) == 0,
                     row.Number(4)});
  });
  // The pages: the first one carries the title; the summary needs room on the last.
  int pages = 1;
  double used = kTitle + kHeader;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Rows may reach down to 273 - 7 = 266. The first page starts them at 33 and holds 46, later
    // pages start at 9 and hold 51.
    if (used + kRow > kHeight - kFooter) {
      ++pages;
      used = kHeader;
    }
    used += kRow;
  }
  // The summary is 16 high and moves to a page of its own when it does not fit: 43 rows end at 248
  // and leave room, 44 end at 253 and do not.
  if (used + kSummary > kHeight - kFooter)
    ++pages;

  QPdfWriter writer(pdf);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
  QPainter painter(&writer);
  // Device units per millimetre; box and line take millimetres and convert them here, so the
  // layout does not depend on the resolution.
  const double scale = writer.logicalDpiX() / 25.4;
  const auto box = [scale](double left, double top, double width, double height) {
    return QRectF(left * scale, top * scale, width * scale, height * scale);
  };
  QFont normal(QStringLiteral("DejaVu Sans"), 9), bold(normal), title(normal), small(normal);
  bold.setBold(true);
  title.setPointSize(14);
  title.setBold(true);
  small.setPointSize(7);
  const int left = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  const int right = Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;
  const auto text = [&](const QFont &font, double x, double y, double width, int align,
                        const QString &value) {
    painter.setFont(font);
    painter.drawText(box(x, y, width, kRow), align, value);
  };
  const auto line = [&](double x1, double x2, double y) {
    painter.drawLine(QPointF(x1 * scale, y * scale), QPointF(x2 * scale, y * scale));
  };
  int page = 1;
  const auto header = [&](double y) {
    text(bold, 0, y + 2, 30, left, QStringLiteral("Datum / Zeit"));
    text(bold, 30, y + 2, 20, right, QStringLiteral("Karte"));
    text(bold, 52, y + 2, 58, left, QStringLiteral("Beschreibung"));
    text(bold, 110, y + 2, 22, left, QStringLiteral("Vorgang"));
    text(bold, 132, y + 2, 24, right, QStringLiteral("Ladung"));
    text(bold, 156, y + 2, 24, right, QStringLiteral("Löschung"));
    line(0, kWidth, y + 7.5);
    return y + kHeader;
  };
  // page is captured by reference, so the footer shows the number current when it is called.
  const auto footer = [&] {
    const double y = kHeight - kFooter;
    line(0, kWidth, y + 1);
    text(small, 0, y + 2, 120, left, QStringLiteral("Muster AG, Ladungen Wertkarten"));
    text(small, 120, y + 2, 60, right, QStringLiteral("Seite %1 von %2").arg(page).arg(pages));
  };
  // The footer has to be painted before newPage, while the old page is still open and page still
  // holds its number. The answer is the y of the first row below the new header.
  const auto nextPage = [&] {
    footer();
    writer.newPage();
    ++page;
    return header(0);
  };
  text(title, 0, 0, 110, left, QStringLiteral("Muster AG"));
  text(title, 100, 0, 80, right, QStringLiteral("Ladungen Wertkarten"));
  double y = header(kTitle);
  double loads = 0, clearings = 0;
  int loadCount = 0, clearingCount = 0;
  for (const TLine &row : lines) {
    // The same test as in the counting pass, with y in the place of used.
    if (y + kRow > kHeight - kFooter)
      y = nextPage();
    text(normal, 0, y, 30, left, row.Stamp);
    text(normal, 30, y, 20, right, row.Card);
    text(normal, 52, y, 58, left, row.Description);
    text(normal, 110, y, 22, left, row.Load ? QStringLiteral("Ladung") : QStringLiteral("Löschung"));
    text(normal, row.Load ? 132 : 156, y, 24, right, Amount(row.Units));
    (row.Load ? loads : clearings) += row.Units;
    ++(row.Load ? loadCount : clearingCount);
    y += kRow;
  }
  if (y + kSummary > kHeight - kFooter)
    y = nextPage();
  line(0, kWidth, y + 1);
  text(bold, 0, y + 2.5, 110, left, QStringLiteral("Total"));
  text(bold, 132, y + 2.5, 24, right, Amount(loads));
  text(bold, 156, y + 2.5, 24, right, Amount(clearings));
  text(small, 0, y + 7.5, 110, left, QStringLiteral("Anzahl"));
  text(small, 132, y + 7.5, 24, right, QString::number(loadCount));
  text(small, 156, y + 7.5, 24, right, QString::number(clearingCount));
  // nextPage paints the footers of the earlier pages; the last page gets its own here. Without any
  // rows this is page 1, with totals of zero.
  footer();
  painter.end();
  return pages;
}
