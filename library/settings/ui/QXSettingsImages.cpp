/*
 * Draws the icons of the settings editor in code and keeps them in one TDMQXSettings object. Each
 * icon is a function that paints on a grid of 16 by 16 units, and Image scales the grid, so the
 * same functions yield the 16 and the 32 pixel lists. The position of a function in its array is
 * the index by which its icon is chosen, so inserting or moving one changes the icons of existing
 * users. DMQXSettings builds the lists on its first call, which needs a running GUI application
 * because of QPixmap, and FinalizeDMQXSettings frees them.
 */
#include "library/settings/ui/QXSettingsImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <memory>

namespace {

using TDraw = std::function<void(QPainter &)>;

// QColor needs no application, unlike QPixmap, so these constants can exist from program start.
const QColor Blue(0x2f, 0x6d, 0xb5), Green(0x3a, 0x9a, 0x3a), Red(0xc8, 0x32, 0x32), Yellow(0xe8, 0xb8, 0x3c),
    Grey(0x6e, 0x74, 0x7a), Orange(0xd9, 0x7a, 0x2b), Teal(0x2a, 0x8c, 0x8c), Paper(0xfb, 0xfb, 0xfb);

// Draws on a 16x16 grid scaled to the size.
QIcon Image(int size, const TDraw &draw) {
  QPixmap pixmap(size, size);
  // A new pixmap has undefined content, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // For size 32 the factor is 2: a line from 1.5 to 14.5 runs from pixel 3 to 29, and pen widths
  // double too. The divisor 16.0 keeps the fraction for sizes that are not multiples of 16.
  painter.scale(size / 16.0, size / 16.0);
  draw(painter);
  // The painter has to finish before the pixmap is handed on.
  painter.end();
  return QIcon(pixmap);
}

// Draws nothing itself. The pen and brush set here stay in force for the following shapes until
// they are replaced.
void Outline(QPainter &p, const QColor &fill, const QColor &line = QColor(0x40, 0x40, 0x40)) {
  p.setPen(QPen(line, 0.8));
  p.setBrush(fill);
}

void Person(QPainter &p, const QColor &color) {
  Outline(p, color, color.darker(140));
  p.drawEllipse(QRectF(5, 1.5, 6, 6));
  QPainterPath body;
  body.moveTo(2, 15);
  // The curve reaches its top halfway, at x = 8 and y = (15 + 3*8 + 3*8 + 15) / 8 = 9.75, which
  // leaves a gap below the head that ends at 7.5.
  body.cubicTo(2, 8, 14, 8, 14, 15);
  body.closeSubpath();
  p.drawPath(body);
}

// The page is 10 wide and 14 high with a corner of 3 cut off. The defaults place it from 3 to 13
// and from 1 to 15, centred on the grid.
void Document(QPainter &p, double left = 3, double top = 1) {
  Outline(p, Paper, Grey);
  QPainterPath page;
  page.moveTo(left, top);
  page.lineTo(left + 7, top);
  page.lineTo(left + 10, top + 3);
  page.lineTo(left + 10, top + 14);
  page.lineTo(left, top + 14);
  page.closeSubpath();
  p.drawPath(page);
}

void Folder(QPainter &p, const QColor &color) {
  Outline(p, color, color.darker(150));
  QPainterPath folder;
  folder.moveTo(1, 3);
  folder.lineTo(6, 3);
  folder.lineTo(7.5, 4.5);
  folder.lineTo(15, 4.5);
  folder.lineTo(15, 14);
  folder.lineTo(1, 14);
  folder.closeSubpath();
  p.drawPath(folder);
}

void Label(QPainter &p, const QString &text, const QColor &color) {
  Outline(p, color.lighter(185), color);
  p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2, 2);
  QFont font = p.font();
  font.setBold(true);
  // The size is in grid units, since the painter scales text as well: 8 becomes 16 pixels in the
  // big icon.
  font.setPixelSize(8);
  p.setFont(font);
  p.setPen(color.darker(130));
  p.drawText(QRectF(0.5, 2.5, 15, 11), Qt::AlignCenter, text);
}

// Rows lie 4.5 apart, so three rows sit at 3, 7.5 and 12. A fourth at 16.5 would fall off the
// grid. A highlighted value of -1 matches no row and leaves them all grey.
void Lines(QPainter &p, int count, int highlighted) {
  for (int i = 0; i < count; ++i) {
    const double y = 3 + i * 4.5;
    Outline(p, i == highlighted ? Blue : Grey, Qt::transparent);
    p.drawEllipse(QRectF(1, y - 1.5, 3, 3));
    p.setPen(QPen(i == highlighted ? Blue : Grey, 1.6));
    p.drawLine(QPointF(6, y), QPointF(15, y));
  }
}

void Cross(QPainter &p, const QColor &color) {
  p.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

// clang-format off
const TDraw SettingsImages[] = {
    // 0 root: three sliders
    [](QPainter &p) {
      for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(Grey, 1.4));
        p.drawLine(QPointF(1.5, 3 + i * 5), QPointF(14.5, 3 + i * 5));
        Outline(p, Blue, Blue.darker(150));
        // The remainder spreads the knobs: i = 0, 1, 2 gives x = 4, 9 and 5, on the lines at y =
        // 3, 8 and 13.
        p.drawEllipse(QPointF(4 + ((i * 5) % 9), 3 + i * 5), 2.2, 2.2);
      }
    },
    [](QPainter &p) { Person(p, Blue); },                       // 1 current user
    [](QPainter &p) {                                           // 2 computer
      Outline(p, QColor(0xbf, 0xd9, 0xf2), Grey);
      p.drawRect(QRectF(1, 2, 14, 9));
      Outline(p, Grey, Grey);
      p.drawRect(QRectF(6.5, 11, 3, 2));
      p.drawRect(QRectF(4, 13, 8, 1.5));
    },
    [](QPainter &p) {                                           // 3 registry
      Outline(p, Teal, Teal.darker(150));
      p.drawRect(QRectF(1, 8, 6, 6));
      p.drawRect(QRectF(9, 8, 6, 6));
      p.drawRect(QRectF(5, 1.5, 6, 6));
    },
    [](QPainter &p) {                                           // 4 databases
      Outline(p, Orange, Orange.darker(150));
      p.drawRect(QRectF(2, 4, 12, 9));
      p.drawEllipse(QRectF(2, 10.5, 12, 4));
      // The fill of the lower ellipse has covered the bottom edge of the body, and this borderless
      // rectangle now hides the upper arc of that ellipse. Just the rounded bottom stays visible;
      // the lid is drawn last, over the top edge.
      p.setPen(Qt::NoPen);
      p.drawRect(QRectF(2.4, 4, 11.2, 8.5));
      Outline(p, Orange.lighter(130), Orange.darker(150));
      p.drawEllipse(QRectF(2, 2, 12, 4));
    },
    [](QPainter &p) {                                           // 5 new users
      Person(p, Green);
      p.setPen(QPen(Qt::white, 1.6));
      p.drawLine(QPointF(8, 10), QPointF(8, 14));
      p.drawLine(QPointF(6, 12), QPointF(10, 12));
    },
    [](QPainter &p) {                                           // 6 ini file
      Document(p);
      p.setPen(QPen(Teal, 1));
      for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(5, 6 + i * 2.2), QPointF(11, 6 + i * 2.2));
    },
    [](QPainter &p) { Folder(p, Yellow); },                     // 7 group
    [](QPainter &p) { Label(p, QStringLiteral("12"), Blue); },  // 8 number
    [](QPainter &p) { Label(p, QStringLiteral("ab"), Green); }, // 9 text
    [](QPainter &p) { Label(p, QStringLiteral("{}"), Teal); },  // 10 GUID
    [](QPainter &p) { Label(p, QStringLiteral("01"), Grey); },  // 11 binary data
    [](QPainter &p) {                                           // 12 folder
      Folder(p, Yellow);
      // The lighter front is painted over the closed folder and leaves its tab and upper edge
      // visible.
      Outline(p, Yellow.lighter(125), Yellow.darker(150));
      QPainterPath front;
      front.moveTo(3, 7);
      front.lineTo(16, 7);
      front.lineTo(14, 14);
      front.lineTo(1, 14);
      front.closeSubpath();
      p.drawPath(front);
    },
    [](QPainter &p) { Document(p); },                           // 13 file
    [](QPainter &p) { Lines(p, 3, -1); },                       // 14 list
    [](QPainter &p) { Lines(p, 3, 1); },                        // 15 list entry
    [](QPainter &p) {                                           // 16 switch
      Outline(p, Green, Green.darker(150));
      // The radius 3.5 is half the height of 7, which makes both ends half circles. The knob on
      // the right shows the switch turned on.
      p.drawRoundedRect(QRectF(1, 4.5, 14, 7), 3.5, 3.5);
      Outline(p, Qt::white, Green.darker(150));
      p.drawEllipse(QRectF(8.5, 5.5, 5, 5));
    },
    [](QPainter &p) {                                           // 17 choice
      Outline(p, Paper, Grey);
      p.drawRect(QRectF(1, 4, 14, 8));
      Outline(p, Grey, Grey);
      QPainterPath arrow;
      arrow.moveTo(9.5, 7);
      arrow.lineTo(13.5, 7);
      arrow.lineTo(11.5, 9.5);
      arrow.closeSubpath();
      p.drawPath(arrow);
    },
    [](QPainter &p) { Label(p, QStringLiteral("***"), Red); },  // 18 password
    [](QPainter &p) {                                           // 19 card reader
      Outline(p, QColor(0xe4, 0xea, 0xf2), Blue);
      p.drawRoundedRect(QRectF(0.5, 3, 15, 10), 1.5, 1.5);
      Outline(p, Yellow, Yellow.darker(160));
      p.drawRoundedRect(QRectF(2.5, 6, 4, 3.5), 0.8, 0.8);
    },
};

// TQXSPFrame picks these by position, 0 add, 1 delete and 2 copy, so the order must stay.
const TDraw ListActionImages[] = {
    [](QPainter &p) {                                           // add
      p.setPen(QPen(Green, 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
      p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
    },
    [](QPainter &p) { Cross(p, Red); },                         // delete
    [](QPainter &p) {                                           // copy
      // The second page is drawn later and covers part of the first. It ends at 15 and 15.5, just
      // inside the grid.
      Document(p, 1, 0.5);
      Document(p, 5, 1.5);
    },
};

// The order edit, apply, cancel is the one ILEditActions promises.
const TDraw EditActionImages[] = {
    [](QPainter &p) {                                           // edit: a pencil
      p.setPen(QPen(Orange.darker(120), 3.2, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(13, 3), QPointF(5, 11));
      p.setPen(QPen(Grey, 1.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4.2, 11.8), QPointF(2.5, 13.5));
    },
    [](QPainter &p) {                                           // apply: a check mark
      p.setPen(QPen(Green, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    },
    [](QPainter &p) { Cross(p, Red); },                         // cancel
};
// clang-format on

template <size_t N> TQXImageList Images(const TDraw (&draws)[N], int size) {
  // N comes from the array itself, so the list grows with it and keeps its order.
  TQXImageList images;
  for (const TDraw &draw : draws)
    images << Image(size, draw);
  return images;
}

// One function holds the pointer for both creating and freeing. The static lives until program
// exit, which is later than an application object in main, so the module should be freed through
// FinalizeDMQXSettings before that.
std::unique_ptr<TDMQXSettings> &DataModule() {
  static std::unique_ptr<TDMQXSettings> module;
  return module;
}

} // namespace

// Draws the icons at once: 20 settings images in two sizes and three for each action list, 46 in
// total.
TDMQXSettings::TDMQXSettings()
    : m_Small(Images(SettingsImages, 16)), m_Big(Images(SettingsImages, 32)),
      m_ListActions(Images(ListActionImages, 16)), m_EditActions(Images(EditActionImages, 16)) {}

// The pointer, and references to its lists, hold until FinalizeDMQXSettings. The check takes no
// lock, so calls belong in the GUI thread, as does QPixmap.
TDMQXSettings *DMQXSettings() {
  auto &module = DataModule();
  if (!module)
    module = std::make_unique<TDMQXSettings>();
  return module.get();
}

// Does nothing if no module exists. A later DMQXSettings call would build a new one.
void FinalizeDMQXSettings() {
  DataModule().reset();
}
