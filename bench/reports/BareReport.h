#pragma once

// The least bare road to the value-card report: its rows read through the
// bare C client with the fields the bands show, and the template's bands
// painted on a QPdfWriter with plain QPainter calls (title, page header, a
// line per row, summary, page footer with "Seite x von y"), on A4 with the
// template's margins, fonts and heights. The pages are counted from the rows.
#include "bench/reports/BareClient.h"

#include <QString>

// Writes the report of the statement's rows (DateStamp, CardNumber, the
// card's description, the action's type, VorlandUnits) and answers its pages.
int BareReport(TBareClient &client, const QByteArray &sql, const QString &pdf);
