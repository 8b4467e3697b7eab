// libFuzzer entry: every input must keep the promise of CardStreamCheck.h.
#include "CardStreamCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString fault = CheckCardStream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  if (!fault.isEmpty()) {
    std::fprintf(stderr, "%s\n", fault.toUtf8().constData());
    std::abort();
  }
  return 0;
}
