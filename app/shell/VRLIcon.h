#pragma once

// The program's icon: a value card with its chip, drawn for every size the
// window, the tray and the about box ask for.
#include <QIcon>
#include <QList>
#include <QPixmap>

// The icon; its pixmaps are drawn when first asked for, not before.
QIcon VorlanIcon();
// The sizes the icon is drawn in, and the drawing at one of them.
QList<QSize> VorlanIconSizes();
QPixmap VorlanIconPixmap(int size);
