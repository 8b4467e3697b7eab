// A deterministic sweep of every fuzz target in the normal test run: each
// input of the target's corpus (seeds and the inputs that once found a fault)
// as it is, cut short, with single bytes changed and with a few random edits.
// The number of inputs per corpus file is bounded, so each sweep takes seconds.
#include "FuzzChecks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

struct Target {
  const char *Name;
  QString (*Check)(const QByteArray &);
  int Budget; // inputs per corpus file
};

// clang-format off
const Target Targets[] = {
    {"card_stream",     CheckCardStream,     300},
    {"card_image",      CheckCardImage,      240},
    {"uslb_answers",    CheckUSLBAnswers,    600},
    {"pcsc_answers",    CheckPCSCAnswers,    240},
    {"registry_text",   CheckRegistryText,   600},
    {"ini_file",        CheckIniFile,        60},
    {"settings_texts",  CheckSettingsTexts,  600},
    {"reader_settings", CheckReaderSettings, 600},
    {"zlib",            CheckZLib,           600},
    {"database_texts",  CheckDatabaseTexts,  600},
};
// clang-format on

void PrintTo(const Target &target, std::ostream *out) {
  *out << target.Name;
}

// Evenly spread positions in 0..size-1, at most count of them.
std::vector<qsizetype> Positions(qsizetype size, qsizetype count) {
  std::vector<qsizetype> positions;
  const qsizetype step = std::max<qsizetype>(1, (size + count - 1) / std::max<qsizetype>(count, 1));
  for (qsizetype at = 0; at < size; at += step)
    positions.push_back(at);
  return positions;
}

struct Variant {
  QString What;
  QByteArray Bytes;
};

std::vector<Variant> Variants(const QByteArray &seed, int budget) {
  std::vector<Variant> variants{{QStringLiteral("as it is"), seed}};
  for (qsizetype length : Positions(seed.size(), budget / 6))
    variants.push_back({QStringLiteral("cut at %1").arg(length), seed.left(length)});
  for (qsizetype at : Positions(seed.size(), budget / 6))
    for (char mask : {'\x01', '\x80', '\xFF'}) {
      QByteArray bytes = seed;
      bytes[at] = char(bytes[at] ^ mask);
      variants.push_back({QStringLiteral("byte %1 ^ %2").arg(at).arg(int(quint8(mask))), bytes});
    }
  std::mt19937 random(uint32_t(seed.size()) * 7919u + 17u);
  for (int edit = 0; edit < budget / 6; ++edit) {
    QByteArray bytes = seed;
    for (int change = 0; change < 1 + edit % 4; ++change) {
      const qsizetype at = bytes.isEmpty() ? 0 : qsizetype(random() % uint32_t(bytes.size()));
      const char value = char(random() % 256);
      switch (random() % 3) {
      case 0:
        if (!bytes.isEmpty())
          bytes[at] = value;
        break;
      case 1:
        bytes.insert(at, value);
        break;
      default:
        bytes.remove(at, 1);
      }
    }
    variants.push_back({QStringLiteral("random edit %1").arg(edit), bytes});
  }
  return variants;
}

class FuzzSweep : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzSweep, CorpusAndVariantsKeepThePromise) {
  const Target &target = GetParam();
  const QDir corpus(QStringLiteral(QX_FUZZ_CORPUS_DIR "/") + QLatin1String(target.Name));
  const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty()) << "no corpus in " << corpus.path().toStdString();
  for (const QString &name : files) {
    QFile file(corpus.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray seed = file.readAll();
    int faults = 0;
    for (const Variant &variant : Variants(seed, target.Budget)) {
      const QString fault = target.Check(variant.Bytes);
      if (!fault.isEmpty() && ++faults <= 3)
        ADD_FAILURE() << name.toStdString() << ", " << variant.What.toStdString() << ": "
                      << fault.toStdString() << "\ninput: " << variant.Bytes.toHex().toStdString();
    }
    EXPECT_EQ(faults, 0) << name.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSweep, ::testing::ValuesIn(Targets),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
