#pragma once

// Readable failure messages for the library's value types.
#include "library/core/QXCurrency.h"

#include <ostream>

// Money with all its four decimals, e.g. 25,0000.
inline void PrintTo(const Currency &value, std::ostream *out) {
  *out << value.ToString(4).toStdString();
}
