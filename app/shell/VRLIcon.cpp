#include "app/shell/VRLIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128};

// Draws the icon in all its sizes when a pixmap or a painting is first asked
// for; what it gives is what an icon holding those pixmaps gives.
class TVorlanIconEngine : public QIconEngine {
public:
  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device()->devicePixelRatio();
    painter->drawPixmap(rect, Drawn().pixmap(rect.size(), ratio, mode, state));
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return Drawn().pixmap(size, mode, state);
  }
  QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return Drawn().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    // The pixmaps are all of the normal mode and the off state.
    return mode == QIcon::Normal && state == QIcon::Off ? VorlanIconSizes() : QList<QSize>();
  }
  bool isNull() override { return false; }
  QIconEngine *clone() const override { return new TVorlanIconEngine(*this); }

private:
  const QIcon &Drawn() {
    if (m_Drawn.isNull())
      for (int size : IconSizes)
        m_Drawn.addPixmap(VorlanIconPixmap(size));
    return m_Drawn;
  }

  QIcon m_Drawn;
};

} // namespace

QPixmap VorlanIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);

  // The card: landscape, rounded, blue with a lighter band.
  const QRectF card(2, 12, 60, 40);
  QLinearGradient body(card.topLeft(), card.bottomRight());
  body.setColorAt(0, QColor(0x2f, 0x6f, 0xb5));
  body.setColorAt(1, QColor(0x1b, 0x45, 0x7a));
  painter.setPen(QPen(QColor(0x12, 0x30, 0x55), 1.5));
  painter.setBrush(body);
  painter.drawRoundedRect(card, 6, 6);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 60));
  painter.drawRect(QRectF(3, 40, 58, 5));

  // The chip: gold with its contact lines.
  const QRectF chip(10, 22, 16, 12);
  painter.setBrush(QColor(0xe8, 0xc1, 0x4f));
  painter.setPen(QPen(QColor(0x8a, 0x6d, 0x1c), 1));
  painter.drawRoundedRect(chip, 2, 2);
  painter.drawLine(QPointF(10, 28), QPointF(26, 28));
  painter.drawLine(QPointF(18, 22), QPointF(18, 34));
  return pixmap;
}

QList<QSize> VorlanIconSizes() {
  QList<QSize> sizes;
  for (int size : IconSizes)
    sizes.append(QSize(size, size));
  return sizes;
}

QIcon VorlanIcon() {
  return QIcon(new TVorlanIconEngine);
}
