/*
 * Checks threads, events and the recursive lock with real threads. Events, not sleeps, put the
 * steps in order, and results are read after Join or after an event the body sets, so the outcomes
 * do not hang on timing.
 */
#include "platform/os/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

TEST(Thread, RunsBodyAndJoins) {
  std::atomic<std::uint32_t> bodyId{0};
  os::Thread thread;
  EXPECT_FALSE(thread.Join());
  ASSERT_TRUE(thread.Start([&] { bodyId = os::CurrentThreadId(); }));
  EXPECT_FALSE(thread.IsCurrent());
  EXPECT_TRUE(thread.Join());
  EXPECT_NE(bodyId.load(), 0u);
  // The testing thread was alive while the body ran, so the two ids cannot be equal.
  EXPECT_NE(bodyId.load(), os::CurrentThreadId());
  EXPECT_FALSE(thread.IsStarted());
}

TEST(Thread, JoinFromItsOwnThreadRefuses) {
  os::Thread thread;
  // 0 means the body never stored a result, 2 that it did not know itself or that its Join
  // succeeded.
  std::atomic<int> state{0};  // 1: saw itself and refused to join itself
  os::Event go(os::Event::Mode::kManualReset);
  ASSERT_TRUE(thread.Start([&] {
    go.Wait();
    state = (thread.IsCurrent() && !thread.Join()) ? 1 : 2;
  }));
  go.Set();
  EXPECT_TRUE(thread.Join());
  EXPECT_EQ(state.load(), 1);
}

TEST(Thread, ThreadIdsDiffer) {
  std::set<std::uint32_t> ids{os::CurrentThreadId()};
  std::uint32_t a = 0, b = 0;
  os::Thread first, second;
  // Ids are unique among live threads only. Holding the first thread until the second is started
  // keeps an ended thread's id from being given out again.
  os::Event release(os::Event::Mode::kManualReset);
  ASSERT_TRUE(first.Start([&] { a = os::CurrentThreadId(); release.Wait(); }));
  ASSERT_TRUE(second.Start([&] { b = os::CurrentThreadId(); release.Wait(); }));
  release.Set();
  first.Join();
  second.Join();
  // Both variables are plain integers; the joins above make the bodies' writes visible here.
  ids.insert(a);
  ids.insert(b);
  EXPECT_EQ(ids.size(), 3u);
}

TEST(Event, AutoResetWakesOnceThenTimesOut) {
  os::Event event(os::Event::Mode::kAutoReset);
  EXPECT_EQ(event.Wait(0), os::WaitResult::kTimeout);
  event.Set();
  // This wait uses up the signal, so the next one times out.
  EXPECT_EQ(event.Wait(0), os::WaitResult::kSignalled);
  EXPECT_EQ(event.Wait(1), os::WaitResult::kTimeout);
}

TEST(Event, ManualResetStaysSetUntilReset) {
  os::Event event(os::Event::Mode::kManualReset, true);
  EXPECT_EQ(event.Wait(0), os::WaitResult::kSignalled);
  // Would hang if the wait before it had cleared the event.
  EXPECT_EQ(event.Wait(), os::WaitResult::kSignalled);
  event.Reset();
  EXPECT_EQ(event.Wait(0), os::WaitResult::kTimeout);
}

TEST(Event, WaitWithoutLimitWakesOnSetFromAnotherThread) {
  os::Event event(os::Event::Mode::kAutoReset);
  os::Thread setter;
  // Set may come before or after the wait begins; the event stays set until a wait takes it, so
  // either order passes.
  ASSERT_TRUE(setter.Start([&] { event.Set(); }));
  EXPECT_EQ(event.Wait(), os::WaitResult::kSignalled);
  setter.Join();
}

TEST(RecursiveLock, SameThreadTakesItTwiceOthersWait) {
  os::RecursiveLock lock;
  std::atomic<bool> otherGotIt{false};
  lock.Lock();
  lock.Lock();
  os::Thread other;
  ASSERT_TRUE(other.Start([&] {
    lock.Lock();
    otherGotIt = true;
    lock.Unlock();
  }));
  lock.Unlock();
  EXPECT_FALSE(otherGotIt.load());  // still held once
  // The second Unlock must come before Join, as the other thread cannot end while it waits for the
  // lock.
  lock.Unlock();
  other.Join();
  EXPECT_TRUE(otherGotIt.load());
}

TEST(Thread, MayDestroyItsOwnObject) {
  auto* thread = new os::Thread;
  os::Event done(os::Event::Mode::kManualReset);
  // Holds back the delete until Start has returned, since Start runs on the object being deleted.
  os::Event started(os::Event::Mode::kManualReset);
  ASSERT_TRUE(thread->Start([&] {
    started.Wait();
    delete thread;
    done.Set();
  }));
  started.Set();
  // The object is gone, so there is nothing to join; the event shows that the body got past its
  // own delete.
  EXPECT_EQ(done.Wait(), os::WaitResult::kSignalled);
}
