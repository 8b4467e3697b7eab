#pragma once

// Whole files written to a temporary name beside them and renamed into place.
#include <QByteArray>
#include <QString>

// Writes `bytes` as the file `fileName`. A failed or short write (a full disk,
// a size limit) leaves the old file as it was and answers false, with the
// cause in the operator's words (e.g. "der Datenträger ist voll") in `error`
// when given.
bool SaveFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);
