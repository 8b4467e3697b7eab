// The stored settings of a reader, of any class: a stream either gives a
// settings object, or nothing when it is too short, or raises ESmartCardError
// or EQXException. A settings object writes a stream that reads back to an
// equal object and to the same stream.
#include "FuzzChecks.h"

#include "cards/model/SmartCardErrors.h"
#include "readers/facade/CardReaderServices.h"
#include "readers/facade/QXSmartCardReader.h"
#include "readers/omnikey/OKReaders.h"
#include "readers/uslb/QXUSLB.h"

#include <QBuffer>

namespace {

std::unique_ptr<TCardReaderSettings> Read(const QByteArray &bytes) {
  return qxfuzz::ReadFrom(bytes,
                          [](QIODevice &in) { return TCardReaderSettings::CreateFromStream(nullptr, in); });
}

QByteArray Written(const TCardReaderSettings &settings) {
  return qxfuzz::Written([&](QIODevice &out) { settings.SaveToStream(out); });
}

} // namespace

QString CheckReaderSettings(const QByteArray &bytes) {
  return qxfuzz::Guard([&] {
    // The reader classes a stream may name, for this check only.
    const TCardReaderServices readers;
    RegisterUSLB();
    RegisterOKReaders();
    std::unique_ptr<TCardReaderSettings> settings;
    try {
      settings = Read(bytes);
    } catch (const ESmartCardError &) {
      return QString();
    } catch (const EQXException &) {
      return QString();
    }
    if (!settings)
      return bytes.size() < 4 ? QString() : QStringLiteral("no settings from %1 bytes").arg(bytes.size());
    settings->GetText();
    const QByteArray written = Written(*settings);
    std::unique_ptr<TCardReaderSettings> copy;
    try {
      copy = Read(written);
    } catch (const Exception &error) {
      return QStringLiteral("written settings of %1 do not read: %2")
          .arg(settings->ClassName(), error.Message());
    }
    if (!copy || copy->ClassName() != settings->ClassName() || !copy->Equals(settings.get()) ||
        !settings->Equals(copy.get()))
      return QStringLiteral("written settings of %1 read back to other settings").arg(settings->ClassName());
    if (Written(*copy) != written)
      return QStringLiteral("written settings of %1 read back to another stream").arg(settings->ClassName());
    return QString();
  });
}
