/*
 * Loads translated texts and remembers, under a lock, which source each came from, so that a shown
 * text can be translated again after a language change.
 */
#include "library/core/QXResourceString.h"

#include <QHash>
#include <QMutex>

namespace {

struct TLoadedTexts {
  QMutex Lock;
  QHash<QString, TResourceString> Sources;
};

TLoadedTexts &LoadedTexts() {
  static TLoadedTexts *texts = new TLoadedTexts;
  return *texts;
}

} // namespace

QString TResourceString::Load() const {
  if (!Text)
    return QString();
  // Without a context the text is neither translated nor remembered, so Retranslated returns it as
  // it stands.
  if (!Context)
    return QString::fromUtf8(Text);
  QString text = QCoreApplication::translate(Context, Text);
  TLoadedTexts &loaded = LoadedTexts();
  const QMutexLocker lock(&loaded.Lock);
  loaded.Sources.insert(text, *this);
  return text;
}

TResourceString ResourceStringOf(const QString &Text) {
  TLoadedTexts &loaded = LoadedTexts();
  const QMutexLocker lock(&loaded.Lock);
  return loaded.Sources.value(Text);
}

QString Retranslated(const QString &Text) {
  const TResourceString source = ResourceStringOf(Text);
  return source.IsAssigned() ? source.Load() : Text;
}
