/*
 * Splits fuzz bytes into length-prefixed parts and back, and holds the one responder and its
 * recording.
 */
#include "FuzzChecks.h"

namespace qxfuzz {

namespace {

TResponder TheResponder;
QByteArray TheRecording;

} // namespace

QList<QByteArray> Parts(const QByteArray &bytes) {
  QList<QByteArray> parts;
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype length = quint8(bytes[at]);
    parts << bytes.mid(at + 1, length);
    // Bytes 03 41 give the single part 41, as mid stops at the end.
    at += 1 + length;
  }
  return parts;
}

QByteArray Part(const QByteArray &bytes) {
  // A longer part would overflow the length byte, so it is cut.
  const QByteArray kept = bytes.left(255);
  return char(kept.size()) + kept;
}

void SetResponder(TResponder responder) {
  TheResponder = std::move(responder);
  TheRecording.clear();
}

std::optional<QByteArray> Respond(const QByteArray &request) {
  if (!TheResponder)
    return std::nullopt;
  const QByteArray answer = TheResponder(request);
  TheRecording += Part(answer);
  return answer;
}

QByteArray Recorded() {
  return TheRecording;
}

} // namespace qxfuzz
