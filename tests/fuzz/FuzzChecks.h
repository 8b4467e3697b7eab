#pragma once

// The checks behind the fuzz targets. Each takes any bytes and answers empty
// when the parser kept its promise for them, else what went wrong. A check
// never throws; an exception the parser does not document is a fault.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// Card streams (CardStreamCheck.h).
QString CheckCardStream(const QByteArray &bytes);
// Card images through every registered card class.
QString CheckCardImage(const QByteArray &bytes);
// Answers and event frames of a USLB terminal.
QString CheckUSLBAnswers(const QByteArray &bytes);
// Response APDUs of a storage card behind a PC/SC reader.
QString CheckPCSCAnswers(const QByteArray &bytes);
// The text of a registry root file.
QString CheckRegistryText(const QByteArray &bytes);
// An ini file.
QString CheckIniFile(const QByteArray &bytes);
// The value texts of a settings store: binary streams, hex, numbers, dates.
QString CheckSettingsTexts(const QByteArray &bytes);
// The stored settings stream of every reader class.
QString CheckReaderSettings(const QByteArray &bytes);
// Deflate streams and the stored form of a binary file.
QString CheckZLib(const QByteArray &bytes);
// Connection strings and the database-held settings rows.
QString CheckDatabaseTexts(const QByteArray &bytes);

namespace qxfuzz {

// Runs a check body; an escaping exception becomes the fault.
template <class Body> QString Guard(Body body) {
  try {
    return body();
  } catch (const std::exception &error) {
    return QStringLiteral("unexpected exception: ") + QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("unexpected exception of an unknown type");
  }
}

// The bytes a writer writes to a device.
template <class Writer> QByteArray Written(Writer writer) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  writer(buffer);
  return bytes;
}

// What a reader makes of the bytes, read from a device.
template <class Reader> auto ReadFrom(QByteArray bytes, Reader reader) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return reader(buffer);
}

// Splits fuzz bytes into parts: each part is a length byte and that many bytes
// (cut short at the end).
QList<QByteArray> Parts(const QByteArray &bytes);
// A part as Parts reads it (at most 255 bytes).
QByteArray Part(const QByteArray &bytes);

// To make seeds from a real peer: while a responder is set, the scripted
// peers of the checks answer each request (empty: before any request) through
// it instead of from the input, and record each answer as a part.
using TResponder = std::function<QByteArray(const QByteArray &request)>;
void SetResponder(TResponder responder);
// The responder's answer, recorded; nothing while none is set.
std::optional<QByteArray> Respond(const QByteArray &request);
// The parts recorded since the responder was set.
QByteArray Recorded();

} // namespace qxfuzz
