#pragma once

// Money as in the original: a fixed-point number with four decimals, held as a
// 64-bit count of 1/10000 units. No floating point on a money path.
#include <QString>
#include <compare>
#include <cstdint>

class Currency {
public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t raw) { return Currency(raw); }
  static Currency FromUnits(int64_t units); // whole units, range-checked
  static Currency FromCents(int64_t cents); // hundredths, range-checked
  // Raw integer on a card: value x 10^decimals, truncated toward zero.
  static Currency FromScaled(int64_t scaled, int decimals);
  int64_t ToScaled(int decimals) const; // truncating, range-checked

  constexpr int64_t Raw() const { return m_Raw; }
  int64_t Truncate() const { return m_Raw / Scale; }

  // German text with the given number of decimals, truncated: "1234,50",
  // with thousands separators "1.234,50" when grouped.
  QString ToString(int decimals = 2, bool grouped = false) const;
  // Parses "12,34", "12.34", "-0,5", "1.234,50"; throws EConvertError.
  static Currency Parse(const QString &text);
  static bool TryParse(const QString &text, Currency &value);

  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator-() const;
  Currency &operator+=(Currency other) { return *this = *this + other; }
  Currency &operator-=(Currency other) { return *this = *this - other; }
  Currency operator*(int64_t factor) const;

  constexpr auto operator<=>(const Currency &) const = default;

private:
  constexpr explicit Currency(int64_t raw) : m_Raw(raw) {}
  int64_t m_Raw = 0;
};
