/*
 * Exercises the base classes: reference counting, class descriptors and their registry, lists,
 * component ownership, assignment and threads. Lifetime tests wrap a class in TTracked, which
 * keeps g_Alive equal to the number of living wrapped objects, and set that shared counter to 0
 * before creating any. Counted objects start at count 0 and are freed when the count falls back to
 * 0, whereas persistents and components ignore references and depend on an owner or a direct
 * delete. Objects made through QXCreate also run Init, which those made with plain new in these
 * tests do not rely on.
 */
#include "library/core/QXClasses.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Counts live instances of the test classes, so a test sees what was freed.
int g_Alive = 0;

// Derives from the class under test, so the object behaves like its base and only its construction
// and destruction are observed.
template <class Base> class TTracked : public Base {
public:
  template <class... Args> explicit TTracked(Args &&...args) : Base(std::forward<Args>(args)...) {
    // Counted after the base constructor has finished, so a base that throws leaves the counter
    // unchanged, matching the destructor that would then not run.
    ++g_Alive;
  }
  ~TTracked() override { --g_Alive; }
};

// A thread that spins until it is told to terminate, giving the tests a concrete TQXThread whose
// progress can be read.
class TIdleThread : public TQXThread {
  QX_DECLARE_CLASS(TIdleThread, TQXThread)
public:
  explicit TIdleThread(bool CreateSuspended = true) : TQXThread(CreateSuspended) {}
  // The thread has to end here, while Rounds and the Execute override still exist; a running
  // thread would otherwise use an object that is already partly destroyed.
  ~TIdleThread() override { Stop(); }
  // Atomic because the worker increments it while the test thread reads it.
  std::atomic<int> Rounds{0};

protected:
  void Execute() override {
    while (!Terminated()) {
      ++Rounds;
      std::this_thread::yield();
    }
  }
};

struct CountedCase {
  const char *name;
  std::function<TQXInterfacedObject *()> create;
};

// TIdleThread takes the place of TQXThread, which is abstract. It is created suspended by default,
// so these cases never enter its loop.
const CountedCase kCountedClasses[] = {
    {"TQXObject", [] { return new TTracked<TQXObject>; }},
    {"TQXList", [] { return new TTracked<TQXList>; }},
    {"TQXInterfacedObjectList", [] { return new TTracked<TQXInterfacedObjectList>; }},
    {"TQXThread", [] { return new TTracked<TIdleThread>; }},
};

TEST(Classes, CountedObjectsLiveUntilTheLastReferenceGoes) {
  for (const auto &c : kCountedClasses) {
    SCOPED_TRACE(c.name);
    g_Alive = 0;
    TQXInterfacedObject *object = c.create();
    EXPECT_EQ(object->RefCount(), 0);
    {
      TQXRef<TQXInterfacedObject> first(object);
      // A reference through another interface must reach the same counter: the two holders make 2,
      // AddRef raises it to 3 and Release brings it back to 2. Leaving the block drops both
      // holders and frees the object.
      TQXRef<IQXDebugLog> second(object);
      EXPECT_EQ(object->RefCount(), 2);
      EXPECT_EQ(object->AddRef(), 3);
      EXPECT_EQ(object->Release(), 2);
      EXPECT_EQ(g_Alive, 1);
    }
    EXPECT_EQ(g_Alive, 0);
  }
}

TEST(Classes, FreeRefusesWhileReferencedAndFreesAtCountZero) {
  for (const auto &c : kCountedClasses) {
    SCOPED_TRACE(c.name);
    g_Alive = 0;
    TQXInterfacedObject *object = c.create();
    {
      TQXRef<TQXInterfacedObject> held(object);
      // One reference is held, so Free has to raise and leave the object intact for its holder.
      EXPECT_THROW(object->Free(), EInvalidPointer);
      EXPECT_EQ(g_Alive, 1);
      object->AddRef(); // keeps it alive past `held`
    }
    object->Release(); // frees
    EXPECT_EQ(g_Alive, 0);

    // Never referenced: the count stays 0 and the object can be freed directly.
    object = c.create();
    // Calling Release here would be wrong, as no reference was ever taken.
    object->Free();
    EXPECT_EQ(g_Alive, 0);
  }
}

TEST(Classes, ReferencesMayBeTakenOnAnyThread) {
  g_Alive = 0;
  TQXRef<TQXObject> held(new TTracked<TQXObject>);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Four threads take and drop 20000 references each. With a counter that is not atomic, lost
      // updates would leave a value other than 1 or free the object while held still points to it.
      for (int i = 0; i < 20000; ++i)
        TQXRef<TQXObject> copy(held);
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(held->RefCount(), 1);
  held.reset();
  EXPECT_EQ(g_Alive, 0);
}

TEST(Classes, DeletingAReferencedObjectStopsTheProgram) {
  // The threadsafe style runs the death test in a freshly started process, which avoids forking
  // while threads from other tests may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto *object = new TQXObject;
        object->AddRef();
        delete object;
      },
      "TQXInterfacedObject freed with 1 references");
}

TEST(Classes, PersistentAndComponentDoNotCount) {
  g_Alive = 0;
  auto persistent = std::make_unique<TTracked<TQXPersistent>>();
  auto component = std::make_unique<TTracked<TQXComponent>>();
  for (TQXBase *object :
       {static_cast<TQXBase *>(persistent.get()), static_cast<TQXBase *>(component.get())}) {
    // The unique_ptr remains the owner. If this reference counted, going out of scope would free
    // the object and the unique_ptr would delete it a second time.
    TQXRef<TQXBase> ref(object);
    EXPECT_EQ(object->AddRef(), -1);
    EXPECT_EQ(object->Release(), -1);
  }
  EXPECT_EQ(g_Alive, 2);
}

// A class whose Init relies on virtual dispatch and takes a reference to itself.
class TTwoStep : public TQXObject {
  QX_DECLARE_CLASS(TTwoStep, TQXObject)
public:
  QString Built;

protected:
  void Init() override {
    TQXObject::Init();
    // Without a guard the count would go from 0 to 1 and back to 0 here, freeing the object in the
    // middle of its own creation.
    TQXRef<TTwoStep> self(this); // dropped at once: must not free the object
    Built = Describe();
  }
  // Called from Init rather than from a constructor, where a virtual call would not yet reach an
  // override in a derived class.
  virtual QString Describe() const { return QStringLiteral("TTwoStep"); }
};

class TTwoStepChild : public TTwoStep {
  QX_DECLARE_CLASS(TTwoStepChild, TTwoStep)
protected:
  QString Describe() const override { return QStringLiteral("TTwoStepChild"); }
};

TEST(Classes, FactoriesRunInitWithVirtualDispatchAndACountGuard) {
  auto direct = QXCreate<TTwoStepChild>();
  EXPECT_EQ(direct->Built, QStringLiteral("TTwoStepChild"));
  // The guard held during Init must be taken back without freeing, so the caller receives an
  // object with count 0.
  EXPECT_EQ(direct->RefCount(), 0);

  std::unique_ptr<TObject> fromInfo = TTwoStepChild::ClassInfo().Create();
  EXPECT_EQ(static_cast<TTwoStep *>(fromInfo.get())->Built, QStringLiteral("TTwoStepChild"));

  auto typed = QXCreateAs<TTwoStep>(TTwoStepChild::ClassInfo());
  EXPECT_EQ(typed->ClassName(), QStringLiteral("TTwoStepChild"));
  // The requested type is checked against the descriptor's class: a TTwoStep is not a
  // TTwoStepChild, so the factory raises instead of returning a wrongly typed pointer.
  EXPECT_THROW(QXCreateAs<TTwoStepChild>(TTwoStep::ClassInfo()), EQXException);
}

TEST(Classes, DescriptorsGiveNameParentAndFactory) {
  const std::unique_ptr<TQXObject> object = QXCreate<TTwoStepChild>();
  EXPECT_EQ(object->ClassName(), QStringLiteral("TTwoStepChild"));
  // Descriptors are compared by address, so each class must have exactly one.
  EXPECT_EQ(&object->ClassType(), &TTwoStepChild::ClassInfo());
  EXPECT_EQ(TTwoStepChild::ClassInfo().Parent, &TTwoStep::ClassInfo());

  // A class counts as its own descendant, the relation passes through several levels, and it does
  // not hold from parent to child.
  struct InheritsCase {
    const TQXClassInfo &cls, &ancestor;
    bool expected;
  };
  const InheritsCase cases[] = {
      {TTwoStepChild::ClassInfo(), TTwoStepChild::ClassInfo(), true},
      {TTwoStepChild::ClassInfo(), TQXObject::ClassInfo(), true},
      {TTwoStepChild::ClassInfo(), TObject::ClassInfo(), true},
      {TQXObject::ClassInfo(), TTwoStep::ClassInfo(), false},
      {TQXComponent::ClassInfo(), TQXInterfacedObject::ClassInfo(), false},
      {TString::ClassInfo(), TQXObject::ClassInfo(), true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.cls.InheritsFrom(c.ancestor), c.expected) << c.cls.Name << " / " << c.ancestor.Name;

  // Abstract classes and classes without a public default constructor have no factory.
  EXPECT_FALSE(TQXThread::ClassInfo().CanCreate());
  EXPECT_FALSE(TQXInterfacedObject::ClassInfo().CanCreate());
  EXPECT_THROW(TQXThread::ClassInfo().Create(), EQXException);
  EXPECT_TRUE(TQXComponent::ClassInfo().CanCreate());
}

TEST(Classes, RegistryFindsByNameIgnoringCase) {
  RegisterQXClasses();
  // Registration is repeatable because the same descriptor address under the same name is not a
  // clash.
  RegisterQXClasses(); // the same descriptors again change nothing
  EXPECT_EQ(FindClassByName(QStringLiteral("tqxobject")), &TQXObject::ClassInfo());
  EXPECT_EQ(FindClassByName(QStringLiteral("TSTRING")), &TString::ClassInfo());
  EXPECT_EQ(FindClassByName(QStringLiteral("TNoSuchClass")), nullptr);

  std::unique_ptr<TObject> created = QXClassRegistry().Create(QStringLiteral("TQXList"));
  EXPECT_EQ(created->ClassName(), QStringLiteral("TQXList"));
  EXPECT_THROW(QXClassRegistry().Create(QStringLiteral("TNoSuchClass")), EQXException);
}

TEST(Classes, RegistryRefusesNameClashesAndForeignClasses) {
  TQXClassRegistry registry(&TQXObject::ClassInfo());
  registry.Register(TTwoStep::ClassInfo());
  // The name differs from TTwoStep only in case and belongs to another descriptor, so accepting it
  // would make lookup by name ambiguous.
  const TQXClassInfo impostor{"ttwostep", &TQXObject::ClassInfo(), {}};
  EXPECT_THROW(registry.Register(impostor), EQXException);
  // The registry was built with TQXObject as its root and refuses a class outside that branch.
  // Both refused calls leave the count at 1.
  EXPECT_THROW(registry.Register(TQXPersistent::ClassInfo()), EQXException);
  EXPECT_EQ(registry.Count(), 1);

  registry.Unregister(TTwoStep::ClassInfo());
  EXPECT_EQ(registry.Find(QStringLiteral("TTwoStep")), nullptr);
}

TEST(Classes, OwningObjectListFreesWhatLeavesIt) {
  g_Alive = 0;
  auto list = QXCreate<TQXInterfacedObjectList>();
  EXPECT_TRUE(list->OwnsObjects());
  TObject *items[5];
  for (TObject *&item : items)
    list->Add(item = new TTracked<TString>);
  EXPECT_EQ(g_Alive, 5);

  list->Delete(0);
  // Deleting index 0 moved items[1] to the front, so Remove reports index 0. Items 2, 3 and 4 are
  // left alive.
  EXPECT_EQ(list->Remove(items[1]), 0);
  EXPECT_EQ(g_Alive, 3);

  // Extract hands the object back without freeing it, so the caller owns items[2] until it is put
  // into the list again.
  EXPECT_EQ(list->Extract(items[2]), items[2]);
  EXPECT_EQ(g_Alive, 3);
  list->SetItems(0, items[2]); // replaces items[3], which is freed
  EXPECT_EQ(g_Alive, 2);
  EXPECT_EQ(list->IndexOf(items[2]), 0);
  EXPECT_EQ(list->Count(), 2);

  list.reset();
  EXPECT_EQ(g_Alive, 0);
}

TEST(Classes, NonOwningListsLeaveTheirItems) {
  g_Alive = 0;
  // This object lives on the stack, so a list that freed it would call delete on memory that did
  // not come from new. One entry is still in the list when the list itself goes.
  TTracked<TString> item;
  {
    auto objects = QXCreate<TQXInterfacedObjectList>(false);
    auto pointers = QXCreate<TQXList>();
    objects->Add(&item);
    pointers->Add(&item);
    objects->Delete(0);
    pointers->Clear();
    objects->Add(&item);
  }
  EXPECT_EQ(g_Alive, 1);
}

TEST(Classes, ListIndexesAreChecked) {
  auto list = QXCreate<TQXList>();
  int a = 1, b = 2, c = 3;
  list->Add(&a);
  list->Add(&b);
  // The order goes from a, b to c, a, b; Move makes it a, b, c and Exchange then b, a, c.
  list->Insert(0, &c);
  list->Move(0, 2);
  list->Exchange(0, 1);
  EXPECT_EQ(list->Items(0), &b);
  EXPECT_EQ(list->Items(1), &a);
  EXPECT_EQ(list->Last(), &c);

  // With three entries the valid indexes are 0..2. Insert has its own case, 4, because 3 would
  // append at the end.
  const std::function<void()> outOfRange[] = {
      [&] { list->Items(3); },      [&] { list->Items(-1); },       [&] { list->Delete(3); },
      [&] { list->Insert(4, &a); }, [&] { list->SetItems(3, &a); }, [&] { list->Move(0, 3); },
  };
  for (const auto &call : outOfRange)
    EXPECT_THROW(call(), EListError);
  EXPECT_EQ(list->Count(), 3);
  try {
    list->Items(7);
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Listenindex überschreitet das Maximum (7)"));
  }
}

TEST(Classes, ComponentOwnerFreesItsComponents) {
  g_Alive = 0;
  auto owner = std::make_unique<TQXComponent>();
  auto *first = new TTracked<TQXComponent>(owner.get());
  auto *second = new TTracked<TQXComponent>(owner.get());
  // Owned by second rather than by owner, so it is missing from the owner's count of 2 but must
  // still go when the chain is freed.
  new TTracked<TQXComponent>(second); // grandchild
  first->SetName(QStringLiteral("Leser"));
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent(QStringLiteral("LESER")), first);
  // Names are unique within one owner regardless of case, and a refused name leaves the old one,
  // here empty, in place.
  EXPECT_THROW(second->SetName(QStringLiteral("leser")), EComponentError);
  EXPECT_EQ(second->Name(), QString());

  // The destructor has to take the component out of its owner's list, or resetting the owner would
  // free it again.
  delete first; // leaves its owner
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->FindComponent(QStringLiteral("Leser")), nullptr);

  owner.reset();
  EXPECT_EQ(g_Alive, 0);
}

TEST(Classes, InsertComponentMovesItFromItsOwner) {
  TQXComponent a, b;
  auto *child = new TQXComponent(&a);
  child->SetName(QStringLiteral("Kind"));
  b.InsertComponent(child);
  EXPECT_EQ(child->Owner(), &b);
  EXPECT_EQ(a.ComponentCount(), 0);
  EXPECT_EQ(b.Components(0), child);

  auto *twin = new TQXComponent(&a);
  twin->SetName(QStringLiteral("KIND"));
  // The clash with Kind must be found before the component leaves its old owner. Twin therefore
  // still belongs to a, which frees it.
  EXPECT_THROW(b.InsertComponent(twin), EComponentError);
  EXPECT_EQ(twin->Owner(), &a);
}

class TPoint : public TQXPersistent {
  QX_DECLARE_CLASS(TPoint, TQXPersistent)
public:
  int X = 0;

protected:
  void AssignTo(TQXPersistentBase *Dest) const override {
    if (auto *point = dynamic_cast<TPoint *>(Dest))
      point->X = X;
    else
      TQXPersistent::AssignTo(Dest);
  }
};

TEST(Classes, AssignGoesThroughAssignToOfTheSource) {
  TPoint a, b;
  a.X = 7;
  b.Assign(&a);
  EXPECT_EQ(b.X, 7);

  TQXPersistent plain;
  // Assign asks the source to write into the target: TPoint does not know a plain TQXPersistent,
  // and in the reverse case the plain source has nothing to offer a TPoint. A null source fails in
  // the same way.
  EXPECT_THROW(plain.Assign(&a), EConvertError);
  EXPECT_THROW(a.Assign(&plain), EConvertError);
  EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

class TFailingThread : public TQXThread {
  QX_DECLARE_CLASS(TFailingThread, TQXThread)
public:
  using TQXThread::TQXThread;

protected:
  void Execute() override { throw EQXException(QStringLiteral("Leitung getrennt")); }
};

TEST(Classes, ThreadsRunUntilTerminatedAndKeepTheirFault) {
  auto running = QXCreate<TIdleThread>(false);
  auto suspended = QXCreate<TIdleThread>(true);
  // Waits until the loop has surely been entered, so that Stop ends a running thread and not one
  // that has yet to begin.
  while (running->Rounds == 0)
    std::this_thread::yield();
  running->Stop();
  EXPECT_TRUE(running->Finished());
  EXPECT_FALSE(suspended->Started());
  EXPECT_EQ(suspended->Rounds, 0);

  auto failing = QXCreate<TFailingThread>(false);
  failing->WaitFor();
  // An exception leaving Execute is kept in the thread object instead of ending the program, and
  // can be thrown again with its type after WaitFor.
  ASSERT_TRUE(failing->FatalException());
  EXPECT_THROW(std::rethrow_exception(failing->FatalException()), EQXException);
}

TEST(Classes, QueueHandsCallsToTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::thread worker([&] { TQXThread::Queue([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  // The worker has ended, yet the call has not run: a default id matches no thread. Only
  // processEvents on the main thread executes it, while ranOn is still in scope.
  EXPECT_EQ(ranOn, std::thread::id());
  QCoreApplication::processEvents();
  EXPECT_EQ(ranOn, mainThread);
}

TEST(Classes, TaggedExceptionAppendsTheTag) {
  // The text is formatted first and the tag appended afterwards, so the tag needs no placeholder
  // in the format.
  const EQXTaggedException e("Block %d nicht lesbar", {12}, -3);
  EXPECT_EQ(e.Message(), QStringLiteral("Block 12 nicht lesbar (Tag: -3)"));
  EXPECT_EQ(e.Tag(), -3);
}

} // namespace
