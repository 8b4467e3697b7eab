// The fuzz targets' main where the compiler has no libFuzzer (gcc): the entry
// of FuzzMain.cpp runs once on each file named (each file of a folder named),
// or on an empty input when none is, as libFuzzer replays inputs. A fault
// aborts, as under libFuzzer.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void RunOne(const QByteArray &input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
}

// The files of the arguments, a folder's in name order.
QStringList InputFiles(int argc, char **argv) {
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString path = QFile::decodeName(argv[i]);
    if (!QFileInfo(path).isDir()) {
      files << path;
      continue;
    }
    QStringList inFolder;
    for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      inFolder << it.next();
    inFolder.sort();
    files << inFolder;
  }
  return files;
}

} // namespace

int main(int argc, char **argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  const QStringList files = InputFiles(argc, argv);
  if (files.isEmpty())
    RunOne(QByteArray());
  for (const QString &name : files) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(file.errorString()));
      return 1;
    }
    RunOne(file.readAll());
  }
  std::fprintf(stderr, "%lld inputs\n", static_cast<long long>(files.isEmpty() ? 1 : files.size()));
  return 0;
}
