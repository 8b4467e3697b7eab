/*
 * Derives everything from the reader's name alone: its make, whether it works contactless, the
 * name shown and the info record.
 */
#include "readers/omnikey/OKReaderNames.h"

#include "library/core/QXFormat.h"

#include <QRegularExpression>

bool IsOmnikeyReaderName(const QString &name) {
  return name.contains(QLatin1String("OMNIKEY"), Qt::CaseInsensitive);
}

bool IsContactlessReaderName(const QString &name) {
  // Static, so the pattern is compiled once. It matches "-CL" anywhere, or digits followed
  // directly by CL as a whole word, such as "100CL"; case matters.
  static const QRegularExpression contactless(QStringLiteral("-CL|\\b\\d+CL\\b"));
  return contactless.match(name).hasMatch();
}

QString OKReaderDisplayName(const QString &name, int number) {
  QString display = name + Format(" (ID: %d)", {number});
  // Only the first "-CL" is replaced: "X-CL 0" with number 2 becomes "X-RFID 0 (ID: 2)", while
  // "100CL" stays.
  if (const qsizetype at = display.indexOf(QLatin1String("-CL")); at >= 0)
    display.replace(at, 3, QStringLiteral("-RFID"));
  return display;
}

TCardReaderInfo OKReaderInfo(const QString &name) {
  const QStringList words = name.split(QLatin1Char(' '));
  // Missing words become empty, so short names work: "A B C 0" gives "A" and "BC", "A" alone gives
  // "A" and an empty text.
  const auto word = [&](qsizetype index) { return index < words.size() ? words.at(index) : QString(); };
  return {word(0), word(1) + word(2), QStringLiteral("200434")};
}
