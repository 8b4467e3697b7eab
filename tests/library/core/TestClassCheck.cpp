/*
 * Runs CheckInheritsFrom on a small class family: it accepts an object of the given class or of a
 * descendant and otherwise raises an exception naming both classes.
 */
#include "library/core/QXClassCheck.h"

#include <gtest/gtest.h>

namespace {

class TAnimal : public TObject {
  QX_DECLARE_CLASS(TAnimal, TObject)
};

class TDog : public TAnimal {
  QX_DECLARE_CLASS(TDog, TAnimal)
};

class EZoo : public Exception {
public:
  using Exception::Exception;
};

TEST(ClassCheck, PassesForTheClassAndItsDescendants) {
  TDog dog;
  TAnimal animal;
  EXPECT_NO_THROW(CheckInheritsFrom(&dog, TAnimal::ClassInfo()));
  EXPECT_NO_THROW(CheckInheritsFrom(&dog, TDog::ClassInfo()));
  EXPECT_NO_THROW(CheckInheritsFrom(&animal, TObject::ClassInfo()));
}

TEST(ClassCheck, RaisesTheGivenExceptionWithBothClassNames) {
  TAnimal animal;
  try {
    // The template argument selects the exception type; the call further down leaves it out and
    // catches a plain Exception.
    CheckInheritsFrom<EZoo>(&animal, TDog::ClassInfo());
    FAIL() << "no exception";
  } catch (const EZoo &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("TAnimal ist kein Nachfahre von TDog."));
  }
  try {
    // A null object fails the check like a wrong class, with nil in place of its class name.
    CheckInheritsFrom(nullptr, TDog::ClassInfo());
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("nil ist kein Nachfahre von TDog."));
  }
}

} // namespace
