#pragma once

// Checked narrowing: where the original raised a range error, so do we; a
// conversion never wraps silently.
#include "library/core/QXExceptions.h"

#include <concepts>
#include <utility>

template <std::integral To, std::integral From> constexpr bool InRange(From value) {
  return std::in_range<To>(value);
}

template <std::integral To, std::integral From> constexpr To RangeChecked(From value) {
  if (!std::in_range<To>(value))
    throw ERangeError();
  return static_cast<To>(value);
}

// Throws ERangeError unless low <= value <= high.
template <typename T> constexpr const T &CheckRange(const T &value, const T &low, const T &high) {
  if (value < low || high < value)
    throw ERangeError();
  return value;
}
