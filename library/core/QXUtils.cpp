/*
 * Tests for null GUIDs and reads or writes zero-terminated byte strings on a stream, checking what
 * is read against a list of allowed texts.
 */
#include "library/core/QXUtils.h"

#include <algorithm>

bool IsNullGUID(const QUuid &guid) {
  // A GUID of sixteen FF bytes counts as null too, not just the all-zero one that GetNullGUID
  // returns.
  const QByteArray bytes = guid.toRfc4122();
  return std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == '\0'; }) ||
         std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == '\xFF'; });
}

QUuid GetNullGUID() {
  return QUuid();
}

namespace {

// Matches the first bytes of text against the candidates: 1 a candidate begins
// with them, 0 none does, -1 an empty last candidate accepts them.
int MatchStart(const QList<QByteArray> &candidates, const QByteArray &start) {
  if (start.size() != 2)
    return 0;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    if (candidates[i].isEmpty() && i == candidates.size() - 1)
      return -1;
    if (candidates[i].startsWith(start))
      return 1;
  }
  return 0;
}

} // namespace

bool ReadMatchingString(QIODevice &stream, const QList<QByteArray> &candidates, QByteArray &text) {
  if (candidates.isEmpty())
    return false;
  text = stream.read(2);
  const int match = MatchStart(candidates, text);
  if (match <= 0) {
    // Steps back over the bytes just read, so the next reader finds them again, whether the empty
    // candidate accepted or nothing matched.
    stream.seek(stream.pos() - text.size());
    return match < 0;
  }
  const qsizetype longest =
      std::max_element(candidates.begin(), candidates.end(), [](const QByteArray &a, const QByteArray &b) {
        return a.size() < b.size();
      })->size();
  char byte = 1;
  // Reads singly so that nothing behind the terminator is consumed; the longest candidate bounds
  // the read when no terminator comes.
  while (!text.endsWith('\0') && text.size() < longest && stream.getChar(&byte))
    text += byte;
  return candidates.contains(text);
}

bool WriteTerminatedString(QIODevice &stream, const QByteArray &text) {
  if (!text.endsWith('\0'))
    return false;
  return stream.write(text) == text.size();
}
