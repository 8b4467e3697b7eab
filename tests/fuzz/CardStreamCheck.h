#pragma once

// The promise of card-stream loading, checked for any bytes: a stream either
// loads, and the card then saves and loads again to the same content, or it
// raises ESmartCardError and leaves the card exactly as it was. Any other
// exception breaks the promise.
#include <QByteArray>
#include <QString>

// Loads the bytes into a contact card of any chip and into a Mifare-only
// card; empty when the promise holds, else what went wrong.
QString CheckCardStream(const QByteArray &bytes);
