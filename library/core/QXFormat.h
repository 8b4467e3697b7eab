#pragma once

// Format with the original's semantics, the only way the system's texts are
// formatted:
//   %[index:][-][width][.precision]type   with * for width or precision
//   d  signed integer, precision = minimum digits      u  unsigned integer
//   x  hexadecimal in upper case, precision = digits   s  text, precision = maximum length
//   f  fixed, 2 decimals by default                    n  like f with thousands separators
//   e  scientific, 15 significant digits by default    g  general, shortest form
//   %% a percent sign
// Number texts use the German separators (',' decimal, '.' thousands) unless
// other settings are given; texts that follow the operator's regional settings
// pass RegionalFormatSettings(). A format that does not fit its arguments
// raises EConvertError.
#include "library/core/QXCurrency.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <variant>

struct TFormatSettings {
  QChar DecimalSeparator = QLatin1Char(',');
  QChar ThousandSeparator = QLatin1Char('.');

  static TFormatSettings German() { return {}; }
  static TFormatSettings Invariant() { return {QLatin1Char('.'), QLatin1Char(',')}; }
  // The separators of a locale: de_CH '.', de_DE ','; C and POSIX '.' and ','.
  static TFormatSettings FromLocale(const QLocale &locale);

  bool operator==(const TFormatSettings &) const = default;
};

// The separators of the operator's regional settings: those of the default
// QLocale, i.e. of the process locale (LC_ALL, LC_NUMERIC, LANG) unless the
// program chose another with QLocale::setDefault.
TFormatSettings RegionalFormatSettings();

class TFormatArg {
public:
  TFormatArg(int v) : m_Value(int64_t(v)) {}
  TFormatArg(long v) : m_Value(int64_t(v)) {}
  TFormatArg(long long v) : m_Value(int64_t(v)) {}
  TFormatArg(unsigned v) : m_Value(uint64_t(v)) {}
  TFormatArg(unsigned long v) : m_Value(uint64_t(v)) {}
  TFormatArg(unsigned long long v) : m_Value(uint64_t(v)) {}
  TFormatArg(bool v) : m_Value(int64_t(v)) {}
  TFormatArg(double v) : m_Value(v) {}
  TFormatArg(Currency v) : m_Value(v) {}
  TFormatArg(const QString &v) : m_Value(v) {}
  TFormatArg(const char *v) : m_Value(QString::fromUtf8(v)) {}
  TFormatArg(QChar v) : m_Value(QString(v)) {}

  using Value = std::variant<int64_t, uint64_t, double, Currency, QString>;
  const Value &value() const { return m_Value; }

private:
  Value m_Value;
};

QString Format(const QString &format, std::initializer_list<TFormatArg> args,
               const TFormatSettings &settings = TFormatSettings::German());
QString Format(const char *format, std::initializer_list<TFormatArg> args,
               const TFormatSettings &settings = TFormatSettings::German());

// Number texts as the original's FloatToStrF/FormatFloat would give them in German.
QString FormatFixed(double value, int decimals, bool thousands = false,
                    const TFormatSettings &settings = TFormatSettings::German());
