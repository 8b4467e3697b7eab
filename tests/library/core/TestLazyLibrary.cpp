#include "library/core/QXLazyLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <latch>
#include <thread>

namespace {

// The library whose loads the dlopen below counts, and how often it was asked for.
std::atomic<const char *> CountedLibrary = nullptr;
std::atomic<int> CountedLoads = 0;

} // namespace

// Stands in for the loader's dlopen in this program: counts the loads of
// CountedLibrary, holding each a moment so that callers on other threads
// overlap it, and passes every call on.
extern "C" void *dlopen(const char *file, int mode) noexcept {
  using TDlopen = void *(*)(const char *, int);
  static const auto next = reinterpret_cast<TDlopen>(dlsym(RTLD_NEXT, "dlopen"));
  const char *counted = CountedLibrary;
  if (file && counted && std::strcmp(file, counted) == 0) {
    ++CountedLoads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return next(file, mode);
}

namespace {

constexpr const char *MissingLibrary = "libqx-missing.so.0";
// A library every program of ours has, with a function that takes no arguments.
constexpr const char *PresentLibrary = "libz.so.1";
constexpr const char *PresentFunction = "zlibVersion";

TEST(LazyLibrary, FindsTheFirstLibraryThatLoadsAndNamesWhatIsMissing) {
  const struct {
    std::vector<std::string> Names;
    const char *Function;
    bool Found;
    const char *ErrorNames; // what the error text names; null: no error
  } cases[] = {
      {{MissingLibrary}, PresentFunction, false, MissingLibrary},
      {{MissingLibrary, PresentLibrary}, PresentFunction, true, nullptr},
      {{PresentLibrary}, "qx_no_such_function", false, "qx_no_such_function"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Names.front() + " " + c.Function);
    TQXLazyLibrary library(c.Names);
    QString error;
    void *function = library.Symbol(c.Function, &error);
    EXPECT_EQ(function != nullptr, c.Found);
    if (c.ErrorNames)
      EXPECT_TRUE(error.contains(QString::fromLatin1(c.ErrorNames))) << error.toStdString();
    else
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The library's own error is only its load's.
    const bool loaded = c.Names.size() > 1 || c.Names.front() == PresentLibrary;
    EXPECT_EQ(library.Load(), loaded);
    EXPECT_EQ(library.Error().isEmpty(), loaded) << library.Error().toStdString();
  }
}

TEST(LazyLibrary, AFunctionTableIsCompleteOnlyWithEveryFunctionAndKeepsTheFirstReason) {
  TQXLazyLibrary library{PresentLibrary};
  const char *(*version)() = nullptr;
  void (*missing)() = nullptr;
  void (*alsoMissing)() = nullptr;
  TQXLibraryFunctions resolve(library);
  resolve(version, PresentFunction);
  EXPECT_TRUE(resolve.Complete());
  resolve(missing, "qx_first_missing");
  resolve(alsoMissing, "qx_second_missing");
  EXPECT_FALSE(resolve.Complete());
  EXPECT_TRUE(resolve.Error().contains(QStringLiteral("qx_first_missing"))) << resolve.Error().toStdString();
  EXPECT_EQ(missing, nullptr);
  ASSERT_NE(version, nullptr);
  EXPECT_STRNE(version(), "");

  TQXLazyLibrary absent{MissingLibrary};
  TQXLibraryFunctions none(absent);
  none(version, PresentFunction);
  EXPECT_FALSE(none.Complete());
  EXPECT_EQ(version, nullptr);
  EXPECT_TRUE(none.Error().contains(QString::fromLatin1(MissingLibrary))) << none.Error().toStdString();
}

TEST(LazyLibrary, FirstUseFromSeveralThreadsLoadsOnce) {
  for (const char *name : {PresentLibrary, MissingLibrary}) {
    SCOPED_TRACE(name);
    CountedLibrary = name;
    CountedLoads = 0;
    TQXLazyLibrary library{name};
    constexpr int Threads = 8;
    std::latch start(Threads);
    void *found[Threads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        found[i] = library.Symbol(PresentFunction);
      });
    for (std::thread &thread : threads)
      thread.join();
    CountedLibrary = nullptr;
    EXPECT_EQ(CountedLoads, 1);
    for (void *function : found)
      EXPECT_EQ(function, found[0]);
    EXPECT_EQ(found[0] != nullptr, name == PresentLibrary);
  }
}

} // namespace
