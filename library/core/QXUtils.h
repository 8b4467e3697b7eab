#pragma once

// GUID tests and stream helpers for zero-terminated texts.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QUuid>

// True for the all-zero and the all-ones GUID.
bool IsNullGUID(const QUuid &guid);
QUuid GetNullGUID();

// Reads a zero-terminated text from a seekable stream that should be one of the
// candidates (each carrying its terminating byte 0).
// - No candidates: False.
// - The first two bytes are read into text; when no candidate begins with them,
//   the stream goes back and the answer is False, except that an empty last
//   candidate accepts any two bytes (the stream goes back as well, answer True).
// - Otherwise bytes are appended up to and including a byte 0, stopping early at
//   the end of the data or once text is as long as the longest candidate. The
//   answer is whether text equals a candidate; the stream stays behind it.
bool ReadMatchingString(QIODevice &stream, const QList<QByteArray> &candidates, QByteArray &text);

// Writes text, whose last byte must be 0 (else nothing is written and the answer
// is False). False as well when the stream does not take all of it.
bool WriteTerminatedString(QIODevice &stream, const QByteArray &text);
