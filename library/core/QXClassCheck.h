#pragma once

// Run-time check that an object is of a given class.
#include "library/core/QXClassInfo.h"
#include "library/core/QXExceptions.h"

#include <QString>

// "<object's class> ist kein Nachfahre von <class>."; a missing object is named "nil".
QString NotDescendantMessage(const TObject *object, const TQXClassInfo &cls);

// Raises E (Exception unless given) with NotDescendantMessage unless object is of
// class cls or derived from it.
template <class E = Exception> void CheckInheritsFrom(const TObject *object, const TQXClassInfo &cls) {
  if (!object || !object->InheritsFrom(cls))
    throw E(NotDescendantMessage(object, cls));
}
