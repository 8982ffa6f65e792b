/*
 * Checks who deletes the pointee, and when, for the linked handles, the shared buffer, the owned
 * array and the owning vectors. Most tests count destructor runs in a local int that the pointee
 * refers to, and compare it after a release or at the end of a scope. Copies of a linked handle
 * join one ring, and an owning ring deletes once, with its last handle.
 */
#include "platform/app/linked_ptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

struct Counted {
  explicit Counted(int& deletes) : deletes_(deletes) {}
  virtual ~Counted() { ++deletes_; }
  // A reference to a count outside the object, so it can be read after the deletion; the int must
  // outlive the object.
  int& deletes_;
};

}  // namespace

TEST(CLinkedPtr, LastHandleOfTheRingDeletesInAnyOrder) {
  // Every order of releasing three handles of one ring deletes exactly once,
  // when the last one goes.
  std::array<int, 3> order{0, 1, 2};
  // The order starts sorted, so next_permutation walks all 3! = 6 orders and returns false after
  // 2, 1, 0.
  do {
    int deletes = 0;
    std::array<CLinkedPtr<Counted>, 3> handles;
    handles[0].Attach(new Counted(deletes));
    handles[1] = handles[0];
    handles[2] = handles[1];
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(deletes, 0);
      handles[order[i]].Reset();
    }
    EXPECT_EQ(deletes, 1);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(CLinkedPtr, CopiesShareThePointee) {
  int deletes = 0;
  auto* object = new Counted(deletes);
  CLinkedPtr<Counted> first(object);
  {
    CLinkedPtr<Counted> copy(first);
    CLinkedPtr<Counted> copyOfCopy = copy;
    EXPECT_EQ(copyOfCopy.Get(), object);
    // The handle that took the raw pointer is no special owner: the two copies keep the object
    // alive.
    first.Reset();
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(first.Get(), nullptr);
  }
  EXPECT_EQ(deletes, 1);
}

TEST(CLinkedPtr, AssignToItselfChangesNothing) {
  int deletes = 0;
  CLinkedPtr<Counted> handle(new Counted(deletes));
  Counted* before = handle.Get();
  handle.Assign(handle);
  auto& alias = handle;
  // This handle is the sole owner, so letting go of the object before taking the source would
  // delete it here.
  handle = alias;
  EXPECT_EQ(handle.Get(), before);
  EXPECT_EQ(deletes, 0);
}

TEST(CLinkedPtr, AssignLeavesTheOldRing) {
  int deletesA = 0, deletesB = 0;
  CLinkedPtr<Counted> a(new Counted(deletesA));
  CLinkedPtr<Counted> b(new Counted(deletesB));
  CLinkedPtr<Counted> otherA(a);
  a = b;  // a leaves its ring (otherA keeps it) and joins b's
  EXPECT_EQ(deletesA, 0);
  otherA.Reset();
  EXPECT_EQ(deletesA, 1);
  b.Reset();
  EXPECT_EQ(deletesB, 0);
  a.Reset();
  EXPECT_EQ(deletesB, 1);
}

TEST(CLinkedPtr, NonOwningHandlesAndTheirCopiesNeverDelete) {
  int deletes = 0;
  Counted object(deletes);
  {
    CLinkedPtr<Counted> view(&object, false);
    CLinkedPtr<Counted> copy(view);
    EXPECT_FALSE(copy.IsOwning());
    EXPECT_EQ(copy.Get(), &object);
  }
  EXPECT_EQ(deletes, 0);
}

TEST(CLinkedPtr, SurvivesVectorGrowth) {
  int deletes = 0;
  std::vector<CLinkedPtr<Counted>> handles(1);
  handles[0].Attach(new Counted(deletes));
  // The argument is an element of the vector that is growing, and a reallocation gives the handles
  // new addresses that the ring must follow.
  for (int i = 0; i < 100; ++i) handles.push_back(handles[0]);
  handles.erase(handles.begin(), handles.begin() + 50);
  EXPECT_EQ(deletes, 0);
  handles.clear();
  EXPECT_EQ(deletes, 1);
}

TEST(CLinkedPtrVector, PushOwnedOwnsAndSharesWithCopies) {
  int deletes = 0;
  {
    CLinkedPtrVector<Counted> owned;
    Counted* first = owned.PushOwned(new Counted(deletes));
    owned.PushOwned(new Counted(deletes));
    owned.PushOwned<Counted>(nullptr);
    ASSERT_EQ(owned.size(), 3u);
    EXPECT_EQ(owned[0].Get(), first);
    EXPECT_TRUE(owned[1].IsOwning());
    EXPECT_FALSE(owned[2]);
    // Clearing the vector deletes only the second object; this copy holds the first until the
    // brace, which makes 2.
    CLinkedPtr<Counted> kept = owned[0];
    owned.clear();
    EXPECT_EQ(deletes, 1) << "the copy still holds the first";
  }
  EXPECT_EQ(deletes, 2);
}

TEST(CLinkedBuffer, LastHolderFreesAndEmptyHasSizeZero) {
  CLinkedBuffer empty;
  EXPECT_EQ(empty.Size(), 0u);
  CLinkedBuffer copy;
  {
    CLinkedBuffer buffer(8);
    buffer.Data()[3] = 42;
    copy = buffer;
  }
  EXPECT_EQ(copy.Size(), 8u);
  EXPECT_EQ(copy.Data()[3], 42);
  copy.Reset();
  EXPECT_EQ(copy.Size(), 0u);
  EXPECT_EQ(copy.Data(), nullptr);
}

TEST(COwnedArray, MoveAssignHandsOverOwnership) {
  COwnedArray<std::uint32_t> source(new std::uint32_t[4]{1, 2, 3, 4}, true);
  COwnedArray<std::uint32_t> target;
  target.MoveAssign(source);
  EXPECT_TRUE(target.IsOwned());
  EXPECT_FALSE(source.IsOwned());
  EXPECT_EQ(source.Get(), target.Get());  // the source keeps the pointer only
  target.MoveAssign(target);
  EXPECT_EQ(target[2], 3u);
}

TEST(OwnedPtrVector, DeletesOwnedPointeesOnly) {
  int deletes = 0;
  Counted kept(deletes);
  {
    OwnedPtrVector<Counted> items;
    items.PushBack(new Counted(deletes));
    items.PushBack(nullptr);
    items.PushBack(new Counted(deletes));
    // Deletes the first object and leaves the null and the last one. The vector's end makes 2;
    // kept is still alive then, so it is not counted.
    items.Erase(0);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(items.Size(), 2u);
  }
  EXPECT_EQ(deletes, 2);
}
