#pragma once

// A resource string: a constant German text that is looked up (and translated
// by the installed QTranslator) every time it is loaded.
#include <QCoreApplication>
#include <QString>

struct TResourceString {
  const char *Context = nullptr;
  const char *Text = nullptr;

  QString Load() const {
    if (!Text)
      return QString();
    return Context ? QCoreApplication::translate(Context, Text) : QString::fromUtf8(Text);
  }
  bool IsAssigned() const { return Text != nullptr; }
};

// Declares a named resource string of a unit:
//   QX_RESOURCESTRING(SCardTypeValue, "QXCardDefs", "Wertkarte");
#define QX_RESOURCESTRING(name, context, text)                                                               \
  inline constexpr TResourceString name {                                                                    \
    context, text                                                                                            \
  }
