// Frame hooks: the lists they join, the order and the moments they run in.
#include "display/frame_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/headless_display.h"

namespace {

// Shared by the hooks of all kinds, so the order of its entries is the order the hooks ran in
// across the three lists.
std::vector<std::string> g_log;

// A hook of any kind that writes its name into the log when it runs.
template <class Kind>
class LoggingHook : public Kind {
 public:
  explicit LoggingHook(std::string name) : name_(std::move(name)) {}
  void Draw(CImage* image) override {
    g_log.push_back(name_);
    drawnOn = image;
  }
  void OnDc(CDrawContext* dc) override {
    g_log.push_back(name_);
    context = dc;
  }
  CImage* drawnOn = nullptr;
  CDrawContext* context = nullptr;

 private:
  std::string name_;
};

using Before = LoggingHook<CBeforePresentHook>;
using Dc = LoggingHook<CDcPresentHook>;
using After = LoggingHook<CAfterPresentHook>;

class FrameHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is a global and outlives a test; without this, entries of an earlier test would
    // break the exact comparisons.
    g_log.clear();
    ASSERT_EQ(display.SetMode(16, 8, PF_XRGB8888), 0);
  }

  // Members are built in the order declared and destroyed in reverse, so the thread context is
  // there before the display registers with the thread and until the display is gone.
  ScopedThreadContext context;
  CHeadlessDisplay display;
};

TEST_F(FrameHookTest, EachKindRunsAtItsMomentInConstructionOrder) {
  // The kinds are built in a different order from the one they run in: the log must show that the
  // kind decides the moment, and construction order decides only within a kind.
  After after1("after 1");
  Dc dc("dc");
  Before before1("before 1");
  Before before2("before 2");
  After after2("after 2");
  EXPECT_EQ(display.BeforePresentHooks().Count(), 2);
  EXPECT_EQ(display.DcPresentHooks().Count(), 1);
  EXPECT_EQ(display.AfterPresentHooks().Count(), 2);
  display.Present(nullptr, true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"before 1", "before 2", "dc", "after 1", "after 2"}));
  EXPECT_EQ(before1.drawnOn, &display.GetBackBuffer());
  ASSERT_NE(dc.context, nullptr);
  EXPECT_EQ(dc.context->pixels.bits, display.GetBackBuffer().GetPixelBuffer().bits) << "the back buffer's context";
  // Taking the context a second time succeeds only if Present released the one it lent to the
  // hook; this one needs its own ReleaseDC.
  CDrawContext* again = display.GetBackBuffer().GetDC();
  EXPECT_NE(again, nullptr) << "the context was given back";
  display.GetBackBuffer().ReleaseDC(again);
}

TEST_F(FrameHookTest, DisabledHooksStayListedAndAreSkipped) {
  // Held on the heap so that it can be destroyed in mid-test while the second hook stays listed.
  auto first = std::make_unique<Before>("first");
  Before second("second");
  first->enabled = false;
  display.Present(nullptr, true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"second"}));
  first->enabled = true;
  display.Present(nullptr, true);
  // The log is not cleared between presents: one entry from the first, two from the second, and
  // the last present below brings it to four.
  EXPECT_EQ(g_log, (std::vector<std::string>{"second", "first", "second"}));
  first.reset();
  EXPECT_EQ(display.BeforePresentHooks().Count(), 1);
  display.Present(nullptr, true);
  EXPECT_EQ(g_log.back(), "second");
  EXPECT_EQ(g_log.size(), 4u);
}

TEST_F(FrameHookTest, NoHookRunsWithoutHooksOrWhenRepainting) {
  Before before("before");
  Dc dc("dc");
  After after("after");
  // A hook of each kind is listed by now, so an empty log shows that a present with false, and
  // PresentRects, pass the hooks by.
  display.Present(nullptr, false);
  CDirtyRectList rects(2);
  rects.Add(0, 0, 4, 4, 2);
  display.PresentRects(&rects, 0);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(display.Host().presentCount(), 2) << "both still presented";
}

TEST_F(FrameHookTest, ListsOfTheSameHookAndHooksWithoutADisplay) {
  {
    CHookList list;
    Before hook("hook");
    HookListAdd(list, &hook);
    // Adding does not look for duplicates: the hook gets two entries and runs twice in one pass,
    // while a single remove takes out both.
    HookListAdd(list, &hook);
    EXPECT_EQ(list.Count(), 2);
    RunDisplayHooks(list, &display);
    EXPECT_EQ(g_log.size(), 2u);
    HookListRemove(list, &hook);
    EXPECT_TRUE(list.IsEmpty()) << "every entry of the hook leaves";
    EXPECT_EQ(display.BeforePresentHooks().Count(), 1) << "the display's list keeps it";
    // Back in the list, so the hook is in two lists when the scope ends. It was declared after the
    // list and is destroyed first, while the list still exists.
    HookListAdd(list, &hook);
  }
  EXPECT_TRUE(display.BeforePresentHooks().IsEmpty()) << "a destroyed hook leaves every list it was in";
  {
    Before hook("hook");
    {
      // The opposite order of destruction: the list goes while the hook lives on, and the hook
      // must still run from the display's list and leave it cleanly.
      CHookList shortLived;
      HookListAdd(shortLived, &hook);
    }
    display.Present(nullptr, true);
    EXPECT_EQ(g_log.back(), "hook") << "still in the display's list after the other list went";
  }
  EXPECT_TRUE(display.BeforePresentHooks().IsEmpty());

  // Made on a thread without a display: in no list, never run, safe to destroy.
  std::thread([] { After lonely("lonely"); }).join();
  // A hook that outlives its display leaves nothing behind.
  auto* survivor = new Before("survivor");
  {
    CHeadlessDisplay other;
    delete survivor;
    // Built while the inner display is the thread's display, and deleted after that display and
    // its lists are gone.
    survivor = new Before("survivor");
  }
  delete survivor;
}

}  // namespace
