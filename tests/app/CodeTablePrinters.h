#pragma once

// Readable failure messages for the codes of the application's tables: the
// code with its text, e.g. 4 (Karte gelesen).
#include "app/database/CodeTables.h"

#include <ostream>

namespace qxtest {

template <class E> void PrintCode(E value, E last, QString (*text)(E), std::ostream *out) {
  *out << int(value);
  if (value <= last)
    *out << " (" << text(value).toStdString() << ')';
}

} // namespace qxtest

inline void PrintTo(TUserActionType value, std::ostream *out) {
  qxtest::PrintCode(value, TUserActionType::uatPageChanged, UserActionTypeText, out);
}

inline void PrintTo(TCardActionType value, std::ostream *out) {
  qxtest::PrintCode(value, TCardActionType::catClear, CardActionTypeText, out);
}

inline void PrintTo(TCardActionStatus value, std::ostream *out) {
  qxtest::PrintCode(value, TCardActionStatus::casUndecided, CardActionStatusText, out);
}

inline void PrintTo(TCardNodeType value, std::ostream *out) {
  *out << int(value);
}
