#pragma once

// The program's icon: a value card with its chip, drawn for every size the
// window, the tray and the about box ask for.
#include <QIcon>

QIcon VorlanIcon();
