// The program's icon gives the pixmaps of an icon holding its drawings.
#include "app/shell/VRLIcon.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The reference for the comparison: a plain QIcon that is given each drawing as a finished pixmap.
QIcon HeldDrawings() {
  QIcon icon;
  for (const QSize &size : VorlanIconSizes())
    icon.addPixmap(VorlanIconPixmap(size.width()));
  return icon;
}

// Shows what paint() does with the target rectangle, which pixmap() cannot. The image is cleared
// first because a new QImage has undefined content, and 160 pixels hold the largest rectangle of
// 150.
QImage Painted(const QIcon &icon, const QRect &rect) {
  QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, rect);
  return image;
}

TEST(VorlanIcon, GivesThePixmapsOfAnIconHoldingItsDrawings) {
  const QIcon held = HeldDrawings();
  const QIcon icon = VorlanIcon();
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), held.availableSizes());
  EXPECT_EQ(icon.availableSizes(QIcon::Disabled), held.availableSizes(QIcon::Disabled));
  // The sizes it is drawn in, those between and beyond, in every mode.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 12, 20, 40, 100, 256})
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", mode " << int(mode));
      // Sizes without a drawing, such as 20 or 256, have to be chosen and scaled as QIcon does it.
      EXPECT_EQ(icon.actualSize(QSize(size, size), mode), held.actualSize(QSize(size, size), mode));
      EXPECT_EQ(icon.pixmap(size, mode).toImage(), held.pixmap(size, mode).toImage());
    }
  // The second rectangle is off the origin and not square, so the placing inside it is compared
  // too.
  for (const QRect &rect : {QRect(0, 0, 32, 32), QRect(10, 20, 50, 30), QRect(0, 0, 150, 150)})
    EXPECT_EQ(Painted(icon, rect), Painted(held, rect)) << rect.width() << "x" << rect.height();
}

} // namespace
