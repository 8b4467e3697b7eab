/*
 * Builds text from a format string and a list of typed arguments. Format scans the string once
 * from left to right, copies plain text, reads each specifier, takes its arguments and pads the
 * rendered value to the width. The helpers above it render the fixed, currency, scientific and
 * general forms with the separators of the given settings. The position in the argument list
 * carries over from one specifier to the next. A mismatch ends in InvalidFormat, which throws, so
 * no partly built text is returned.
 */
#include "library/core/QXFormat.h"

#include "library/core/QXExceptions.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Being noreturn, it lets the callers below go on without a value or a null check after it.
[[noreturn]] void InvalidFormat(const QString &format) {
  throw EConvertError(
      QStringLiteral("Format '%1' ungültig oder nicht mit dem Argument vereinbar").arg(format));
}

// Expects digits without a sign. Working from the right keeps the remaining positions valid:
// "1234567" gets a separator at 4, then at 1, giving "1.234.567".
QString GroupThousands(const QString &digits, QChar separator) {
  QString result = digits;
  for (int pos = int(result.size()) - 3; pos > 0; pos -= 3)
    result.insert(pos, separator);
  return result;
}

// Fixed-point text of a double with the given decimals; rounds half away from zero.
QString FixedText(double value, int decimals, bool thousands, const TFormatSettings &settings) {
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  QString text = QString::number(std::fabs(value), 'f', decimals);
  // The sign is decided on the rounded digits, so -0.004 with two decimals gives "0,00" and not
  // "-0,00".
  const bool negative =
      value < 0 && std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
  QString whole = text;
  QString fraction;
  const int dot = int(text.indexOf(QLatin1Char('.')));
  if (dot >= 0) {
    whole = text.left(dot);
    fraction = text.mid(dot + 1);
  }
  if (thousands)
    whole = GroupThousands(whole, settings.ThousandSeparator);
  QString result = negative ? QStringLiteral("-") + whole : whole;
  if (!fraction.isEmpty())
    result += settings.DecimalSeparator + fraction;
  return result;
}

QString CurrencyText(Currency value, int decimals, bool thousands, const TFormatSettings &settings) {
  // Currency has four decimals; more are zeros, fewer are rounded half away from zero.
  if (decimals > 4) {
    QString text = CurrencyText(value, 4, thousands, settings);
    return text + QString(decimals - 4, QLatin1Char('0'));
  }
  // Rounds on the integer value in ten-thousandths. With two decimals the step is 100: raw 12350
  // leaves rest 50, twice that reaches the step, and raw becomes 12400, shown as "1,24". For
  // -12350 the rest is -50 and the result -12400.
  int64_t raw = value.Raw();
  int64_t step = 1;
  for (int i = decimals; i < 4; ++i)
    step *= 10;
  const int64_t rest = raw % step;
  if (2 * (rest < 0 ? -rest : rest) >= step)
    raw += raw < 0 ? -(step + rest) : step - rest;
  else
    raw -= rest;
  QString text = Currency::FromRaw(raw).ToString(decimals, thousands);
  // ToString's text is taken as German. Both separators are exchanged in one pass, because two
  // replacements in a row would mix them up when they swap roles: "1.234,50" must become
  // "1,234.50".
  if (settings.DecimalSeparator != QLatin1Char(',') || settings.ThousandSeparator != QLatin1Char('.')) {
    for (QChar &c : text) {
      if (c == QLatin1Char(','))
        c = settings.DecimalSeparator;
      else if (c == QLatin1Char('.'))
        c = settings.ThousandSeparator;
    }
  }
  return text;
}

// The precision counts the digit before the separator as well: 1234.5 with precision 3 gives
// "1,23E+003".
QString ScientificText(double value, int precision, const TFormatSettings &settings) {
  // Delphi: d.ddd...E+ddd with precision significant digits and at least three exponent digits.
  QString text = QString::number(value, 'E', std::max(0, precision - 1));
  const int e = int(text.indexOf(QLatin1Char('E')));
  QString mantissa = text.left(e);
  QString exponent = text.mid(e + 1);
  const QChar sign = exponent.at(0);
  exponent = exponent.mid(1).rightJustified(3, QLatin1Char('0'));
  mantissa.replace(QLatin1Char('.'), settings.DecimalSeparator);
  return mantissa + QLatin1Char('E') + sign + exponent;
}

// Unlike the scientific form, the exponent is not padded: 1e20 gives "1E+20".
QString GeneralText(double value, int precision, const TFormatSettings &settings) {
  QString text = QString::number(value, 'g', precision);
  text.replace(QLatin1String("e+"), QLatin1String("E+"));
  text.replace(QLatin1String("e-"), QLatin1String("E-"));
  text.replace(QLatin1Char('.'), settings.DecimalSeparator);
  return text;
}

// A negative width or precision means not given: no padding, and each type's own default
// precision.
struct Spec {
  bool leftJustify = false;
  int width = -1;
  int precision = -1;
  QChar type;
};

} // namespace

QString Format(const QString &format, std::initializer_list<TFormatArg> argList,
               const TFormatSettings &settings) {
  const std::vector<TFormatArg> args(argList);
  QString result;
  int nextArg = 0;
  const int length = int(format.size());
  int i = 0;

  // Steps to the next argument after each use. An index in the format moves this position, so
  // "%1:s %s" takes the arguments 1 and 2, counted from 0.
  auto takeArg = [&]() -> const TFormatArg & {
    if (nextArg < 0 || nextArg >= int(args.size()))
      InvalidFormat(format);
    return args[size_t(nextArg++)];
  };
  // A star takes its number from the list before the value itself: "%*d" with 5 and 42 gives 42 in
  // a field of five. Only integer arguments fit.
  auto takeInt = [&]() -> int {
    const auto &value = takeArg().value();
    if (const auto *v = std::get_if<int64_t>(&value))
      return int(*v);
    if (const auto *v = std::get_if<uint64_t>(&value))
      return int(*v);
    InvalidFormat(format);
  };
  // Gives 0 when no digit follows, so "%.f" means no decimals.
  auto readNumber = [&]() -> int {
    int n = 0;
    while (i < length && format[i].isDigit())
      n = n * 10 + format[i++].digitValue();
    return n;
  };

  while (i < length) {
    const QChar c = format[i];
    if (c != QLatin1Char('%')) {
      result += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= length)
      InvalidFormat(format);
    if (format[i] == QLatin1Char('%')) {
      result += QLatin1Char('%');
      ++i;
      continue;
    }

    Spec spec;
    // Index: digits followed by ':'.
    if (format[i].isDigit()) {
      // Leading digits may be an index or a width, and only a colon tells. Without one the scan
      // goes back, and the width branch below reads them again.
      const int start = i;
      const int number = readNumber();
      if (i < length && format[i] == QLatin1Char(':')) {
        nextArg = number;
        ++i;
      } else {
        i = start;
      }
    }
    if (i < length && format[i] == QLatin1Char('-')) {
      spec.leftJustify = true;
      ++i;
    }
    if (i < length && format[i] == QLatin1Char('*')) {
      spec.width = takeInt();
      ++i;
    } else if (i < length && format[i].isDigit()) {
      spec.width = readNumber();
    }
    if (i < length && format[i] == QLatin1Char('.')) {
      ++i;
      if (i < length && format[i] == QLatin1Char('*')) {
        spec.precision = takeInt();
        ++i;
      } else {
        spec.precision = readNumber();
      }
    }
    if (i >= length)
      InvalidFormat(format);
    // Type letters work in either case. A character outside Latin-1 becomes 0 and ends in the
    // default branch.
    spec.type = format[i].toLower();
    ++i;

    const auto &value = takeArg().value();
    QString text;
    const char type = char(spec.type.toLatin1());
    switch (type) {
    case 'd':
    case 'u': {
      bool negative = false;
      QString digits;
      if (const auto *v = std::get_if<int64_t>(&value)) {
        if (type == 'u' && *v < 0) {
          digits = QString::number(uint32_t(*v)); // the original's 32-bit reinterpretation
        } else {
          negative = *v < 0;
          // Subtracting as unsigned gives the magnitude even of the smallest int64_t, which has no
          // positive counterpart.
          digits = QString::number(negative ? uint64_t(0) - uint64_t(*v) : uint64_t(*v));
        }
      } else if (const auto *v = std::get_if<uint64_t>(&value)) {
        digits = QString::number(*v);
      } else {
        InvalidFormat(format);
      }
      // Zeros are added before the sign, so the precision counts digits only: "%.5d" of -42 gives
      // "-00042".
      if (spec.precision > digits.size())
        digits = digits.rightJustified(spec.precision, QLatin1Char('0'));
      text = negative ? QStringLiteral("-") + digits : digits;
      break;
    }
    case 'x': {
      uint64_t bits = 0;
      // Negative values within 32 bits show as 32-bit numbers: -1 gives FFFFFFFF. Smaller ones
      // show all 16 digits.
      if (const auto *v = std::get_if<int64_t>(&value))
        bits = *v < 0 && *v >= INT32_MIN ? uint64_t(uint32_t(*v)) : uint64_t(*v);
      else if (const auto *v = std::get_if<uint64_t>(&value))
        bits = *v;
      else
        InvalidFormat(format);
      text = QString::number(bits, 16).toUpper();
      if (spec.precision > text.size())
        text = text.rightJustified(spec.precision, QLatin1Char('0'));
      break;
    }
    case 's': {
      const auto *v = std::get_if<QString>(&value);
      if (!v)
        InvalidFormat(format);
      // Here the precision cuts the text: "%.3s" of "Format" gives "For". Numbers are not
      // converted to text for this type.
      text = spec.precision >= 0 ? v->left(spec.precision) : *v;
      break;
    }
    case 'f':
    case 'n':
    case 'e':
    case 'g': {
      const bool thousands = type == 'n';
      // For f and n, Currency stays an integer, which avoids rounding through a double. For e and
      // g it is converted below.
      if (const auto *v = std::get_if<Currency>(&value)) {
        if (type == 'f' || type == 'n') {
          text = CurrencyText(*v, spec.precision < 0 ? 2 : spec.precision, thousands, settings);
          break;
        }
      }
      double number = 0;
      if (const auto *v = std::get_if<double>(&value))
        number = *v;
      else if (const auto *v = std::get_if<Currency>(&value))
        number = double(v->Raw()) / double(Currency::Scale);
      else if (const auto *v = std::get_if<int64_t>(&value))
        number = double(*v);
      else if (const auto *v = std::get_if<uint64_t>(&value))
        number = double(*v);
      else
        InvalidFormat(format);
      // Doubles and integers get at most 18 decimals with f and n, whatever precision is asked
      // for.
      if (type == 'e')
        text = ScientificText(number, spec.precision < 0 ? 15 : spec.precision, settings);
      else if (type == 'g')
        text = GeneralText(number, spec.precision < 0 ? 15 : spec.precision, settings);
      else
        text = FixedText(number, spec.precision < 0 ? 2 : std::min(spec.precision, 18), thousands, settings);
      break;
    }
    default:
      InvalidFormat(format);
    }

    // The width is a minimum that includes the sign; longer text is not cut.
    if (spec.width > text.size())
      text = spec.leftJustify ? text.leftJustified(spec.width) : text.rightJustified(spec.width);
    result += text;
  }
  return result;
}

QString Format(const char *format, std::initializer_list<TFormatArg> args, const TFormatSettings &settings) {
  return Format(QString::fromUtf8(format), args, settings);
}

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale) {
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  // A locale separator that is not exactly one QChar cannot be stored, so the invariant one stays
  // in its place.
  TFormatSettings settings = Invariant();
  if (decimal.size() == 1)
    settings.DecimalSeparator = decimal.front();
  if (group.size() == 1)
    settings.ThousandSeparator = group.front();
  return settings;
}

TFormatSettings RegionalFormatSettings() {
  return TFormatSettings::FromLocale(QLocale());
}

// Gives the same text as the f and n types for a double, but without their limit on decimals:
// 1234.5 with two decimals and thousands gives "1.234,50".
QString FormatFixed(double value, int decimals, bool thousands, const TFormatSettings &settings) {
  return FixedText(value, decimals, thousands, settings);
}
