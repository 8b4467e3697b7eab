#pragma once

// Small text helpers shared by the whole system.
#include <QChar>
#include <QString>
#include <cstdint>

// Pattern repeated and cut to exactly count characters; an empty pattern (or a
// count below 1) gives an empty text.
QString RepeatString(const QString &pattern, int count);

enum TQXPadAlignment : int { paLeftAligned = 0, paRightAligned = 1, paCentered = 2 };

// Text filled up to width with the repeated fill pattern: alignment 0 pads on the
// right, 1 on the left, anything else on both sides (an odd extra character goes
// to the right). A text at least width long comes back unchanged.
QString PadString(const QString &text, int width, int alignment, const QString &fill = QStringLiteral(" "));

// Field index (counting from 1) of a separated list. A field that begins with a
// double quote is quoted: it ends at a quote followed by the separator or standing
// last, "" inside stands for one quote, and an unclosed quoted field runs to the
// end. An index outside the fields gives an empty text.
QString GetDelimitedField(int index, const QString &text, QChar separator);
QString GetSemicolonField(int index, const QString &text);

// Sum of the decimal digits; a negative value raises EConvertError.
int DigitSum(int64_t value);

QString BoolToText(bool value); // "True" or "False"
// "True"/"False" in any case, or a number (0 is False); anything else raises EConvertError.
bool StrToBoolean(const QString &text);
constexpr bool IntToBoolean(int64_t value) {
  return value != 0;
}

// The text as one word of a shell's command line, for a command the operator
// is told to give: as it is when it holds only letters, digits and -_./:=+,@%,
// else in single quotes (a quote inside as '\'').
QString ShellQuoted(const QString &text);
