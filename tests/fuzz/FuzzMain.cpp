// libFuzzer entry of one check (QX_FUZZ_CHECK): a fault aborts with its text.
// The process works in private folders, as the test programs do.
#include "FuzzChecks.h"
#include "library/core/QXLibraryServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void SetPrivateFolder(const QTemporaryDir &root, const char *variable, const QString &name) {
  const QString path = root.filePath(name);
  QDir().mkpath(path);
  qputenv(variable, QFile::encodeName(path));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qxfuzz-XXXXXX"));
  for (const auto &[variable, name] : {std::pair{"QX_REGISTRY_DIR", "registry"},
                                       {"QX_COMMON_DATA_DIR", "common"},
                                       {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_DATA_HOME", "data"},
                                       {"XDG_RUNTIME_DIR", "runtime"},
                                       {"HOME", "home"}})
    SetPrivateFolder(root, variable, QString::fromLatin1(name));
  static QCoreApplication application(*argc, *argv);
  // The library's services the checks use (loggers, folders, switches); kept
  // to the end of the process, as libFuzzer ends it by exit().
  static_cast<void>(new TQXLibraryServices);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString fault = QX_FUZZ_CHECK(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  if (!fault.isEmpty()) {
    std::fprintf(stderr, "%s\n", fault.toUtf8().constData());
    std::abort();
  }
  return 0;
}
