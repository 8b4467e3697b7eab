/*
 * Words the message of a failed class check, using the object's run-time class name.
 */
#include "library/core/QXClassCheck.h"

#include "library/core/QXFormat.h"

QString NotDescendantMessage(const TObject *object, const TQXClassInfo &cls) {
  const QString name = object ? object->ClassName() : QStringLiteral("nil");
  return Format("%0:s ist kein Nachfahre von %1:s.", {name, cls.ClassName()});
}
