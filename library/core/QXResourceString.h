#pragma once

// A resource string: a constant German text that is looked up (and translated
// by the installed QTranslator) every time it is loaded.
#include <QCoreApplication>
#include <QString>

struct TResourceString {
  const char *Context = nullptr;
  const char *Text = nullptr;

  // The text in the current language; the text loaded is remembered with
  // its source, so that a window showing it can translate it again when the
  // language changes (ResourceStringOf).
  QString Load() const;
  bool IsAssigned() const { return Text != nullptr; }
};

// The resource string that was last loaded as Text; an unassigned one when
// none was.
TResourceString ResourceStringOf(const QString &Text);
// A text that was loaded from a resource string, in the current language; any
// other text as it stands.
QString Retranslated(const QString &Text);

// Declares a named resource string of a unit:
//   QX_RESOURCESTRING(SCardTypeValue, "QXCardDefs", "Wertkarte");
#define QX_RESOURCESTRING(name, context, text)                                                               \
  inline constexpr TResourceString name {                                                                    \
    context, text                                                                                            \
  }
