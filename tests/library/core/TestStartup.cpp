/*
 * Checks the list of error texts, the chain of startup procedures and the binding of functions
 * from shared libraries at run time. The startup test sets a platform hook through the options of
 * TQXLibraryServices, queues procedures with AddStartupProc and sets them off with RunStartupHook,
 * while a shared string list logs the order of the calls. The binding test starts from null
 * pointers, because a pointer already set is not bound again.
 */
#include "library/core/QXClasses.h"
#include "library/core/QXLibraryServices.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorList, HoldsTheLibraryTextsAndKeepsTheFirstText) {
  TErrorList *list = ErrorList(); // the library's services register its texts
  ASSERT_TRUE(list);
  const std::pair<quint32, const char *> expected[] = {
      {0x00000000u, "Funktion wurde erfolgreich ausgeführt!"},
      {0xC1010000u, "Ein unbekannter Fehler ist in QXRTL aufgetreten!"},
      {0xC1040000u, "Ein unbekannter Fehler ist in QXDCL aufgetreten!"},
  };
  for (const auto &[code, text] : expected) {
    // IndexOf gives -1 for an unknown code, so 0 is a valid hit; the assertion keeps a bad index
    // away from Texts.
    const int index = list->IndexOf(code);
    ASSERT_GE(index, 0) << code;
    EXPECT_EQ(list->Texts(index), QString::fromUtf8(text));
  }
  constexpr TResourceString SOther{nullptr, "anderer Text"};
  const int count = list->Count();
  // Registering a known code again neither adds an entry nor replaces its text.
  RegisterErrorText(QXRTL_ERROR, SOther);
  EXPECT_EQ(list->Count(), count);
  EXPECT_EQ(list->Texts(list->IndexOf(QXRTL_ERROR)), QString::fromUtf8(expected[1].second));
  EXPECT_EQ(list->IndexOf(0xC1020000u), -1);
  EXPECT_EQ(QXErrorCode(0x04), 0xC1040000u);
  // Valid indexes end at count - 1, so count itself is the first one refused.
  EXPECT_THROW(list->Codes(count), EListError);
}

TEST(StartupChain, RunsThePlatformHookThenEachProcedureOnceInOrder) {
  QStringList calls;
  TQXLibraryOptions options;
  options.PlatformStartupHook = [&] { calls << QStringLiteral("platform"); };
  const TQXLibraryServices services(options);
  AddStartupProc([&] { calls << QStringLiteral("switches"); });
  // A procedure may queue another during the run; that one still runs in the same run, after those
  // already waiting.
  AddStartupProc([&] {
    calls << QStringLiteral("localizer");
    AddStartupProc([&] { calls << QStringLiteral("added while running"); });
  });
  EXPECT_TRUE(calls.isEmpty());
  RunStartupHook();
  EXPECT_EQ(calls, QStringList({"platform", "switches", "localizer", "added while running"}));

  calls.clear();
  RunStartupHook(); // the chain is empty now
  EXPECT_EQ(calls, QStringList({"platform"}));

  // A procedure added after the run runs at the next run.
  calls.clear();
  AddStartupProc([&] { calls << QStringLiteral("late"); });
  RunStartupHook();
  EXPECT_EQ(calls, QStringList({"platform", "late"}));
}

using CosFunction = double(double);

TEST(BindDllFunction, BindsOnceAndNamesWhatIsMissing) {
  CosFunction *cosine = nullptr;
  BindDllFunction(cosine, QStringLiteral("libm.so.6"), "cos");
  ASSERT_TRUE(cosine);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

  // A bound pointer is left alone: nothing is loaded or looked up.
  CosFunction *const bound = cosine;
  // Neither name exists, so an attempt to load would throw here.
  BindDllFunction(cosine, QStringLiteral("libnothere.so"), "nothing");
  EXPECT_EQ(cosine, bound);

  struct Case {
    const char *library, *function, *message;
    bool libraryMissing;
  };
  const Case cases[] = {
      {"libnothere.so.9", "cos", "Library not found: libnothere.so.9", true},
      {"libm.so.6", "no_such_function", "Function not found: libm.so.6.no_such_function", false},
  };
  for (const auto &c : cases) {
    CosFunction *proc = nullptr;
    try {
      BindDllFunction(proc, QString::fromLatin1(c.library), c.function);
      ADD_FAILURE() << c.function;
    } catch (const EQXLoadLibraryError &e) {
      EXPECT_TRUE(c.libraryMissing);
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    } catch (const EQXGetProcAddressError &e) {
      EXPECT_FALSE(c.libraryMissing);
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
    // A failed binding leaves the pointer null.
    EXPECT_EQ(proc, nullptr);
  }
}

} // namespace
