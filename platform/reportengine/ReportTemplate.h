#pragma once

// A report template: the page, the default font and the bands with their
// objects, read from a text an administrator can read and edit (XML):
//
//   <report name="Quittung" copies="1" collate="true">
//     <page size="A5" orientation="portrait" margin-left="12" margin-top="10"
//           margin-right="12" margin-bottom="10"/>
//     <font family="DejaVu Sans" size="10"/>
//     <band kind="title" height="40">
//       <text left="0" top="0" width="120" height="7" font-size="14" bold="true">
//         [DMDB.TOperatorData."Company"]</text>
//       <line x1="0" y1="38" x2="124" y2="38" line-width="0.3"/>
//       <frame left="90" top="10" width="30" height="8"/>
//     </band>
//     <band kind="masterdata" dataset="Ladungen" height="5"> ... </band>
//   </report>
//
// Lengths are millimetres, font sizes points. Band kinds: "title" (once, at
// the top of the first page), "pageheader" (at the top of every page, after
// the title), "masterdata" (once per row of its data set), "summary" (after the
// rows), "pagefooter" (at the bottom of every page). Master data and summary
// bands print in the order they are written.
//
// Text objects: left, top, width, height; align (left, center, right), valign
// (top, center, bottom), wrap (true), stretch (false: the band grows with the
// text when true), frame ("all" or any of "left top right bottom"),
// line-width, and font-family, font-size, bold, italic over the report's
// font. Their content is literal text with [expressions]; leading blanks of
// each line and blank lines around it are dropped.
#include "platform/reportengine/ReportExpression.h"

#include <QByteArray>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

enum class TReportBandKind { Title, PageHeader, MasterData, Summary, PageFooter };
enum class TReportAlign { Left, Center, Right };
enum class TReportVAlign { Top, Center, Bottom };

enum TReportFrameSide : unsigned { fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

struct TReportFont {
  QString Family = QStringLiteral("DejaVu Sans");
  double Size = 10;
  bool Bold = false;
  bool Italic = false;
};

struct TReportObject {
  enum TKind { okText, okLine, okFrame };
  TKind Kind = okText;
  QRectF Rect; // text and frame, relative to the band
  QLineF Line; // line, relative to the band
  TReportText Content;
  QString Source; // the content as written
  TReportFont Font;
  TReportAlign Align = TReportAlign::Left;
  TReportVAlign VAlign = TReportVAlign::Top;
  bool WordWrap = true;
  bool Stretch = false;
  unsigned FrameSides = 0;
  double LineWidth = 0.2;
};

struct TReportBand {
  TReportBandKind Kind = TReportBandKind::MasterData;
  double Height = 0;
  QString DataSet; // master data only
  std::vector<TReportObject> Objects;
};

struct TReportPageSetup {
  QSizeF PaperSize{210, 297}; // portrait
  bool Landscape = false;
  QMarginsF Margins{10, 10, 10, 10};

  // The page as laid out (landscape swaps the sides).
  QSizeF PageSize() const { return Landscape ? PaperSize.transposed() : PaperSize; }
  QRectF PrintArea() const { return QRectF(QPointF(0, 0), PageSize()).marginsRemoved(Margins); }
};

struct TReportTemplate {
  QString Name;
  int Copies = 1;
  bool Collate = true;
  TReportPageSetup Page;
  TReportFont Font;
  std::vector<TReportBand> Bands;

  // The first band of that kind, nullptr when there is none.
  const TReportBand *Band(TReportBandKind kind) const;
};

// EReportError naming the line and column of the first fault.
TReportTemplate ParseReportTemplate(const QByteArray &text);
