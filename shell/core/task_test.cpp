#include "shell/core/task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A task that writes its name into a shared log when updated or drawn and
// runs an optional action on update.
class LogTask : public CTask {
 public:
  LogTask(std::vector<std::string>* log, std::string name, std::uint32_t mask, std::int32_t key = 0)
      : CTask(mask), m_log(log), m_name(std::move(name)) {
    SetSortKey(key);
  }
  ~LogTask() override {
    if (m_deleted != nullptr) *m_deleted = true;
  }
  void Update() override {
    m_log->push_back(m_name);
    if (onUpdate) onUpdate();
  }
  void Draw(CImage* target) override { m_log->push_back(m_name + (target == nullptr ? "" : "*")); }

  std::function<void()> onUpdate;
  bool* m_deleted = nullptr;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

using Log = std::vector<std::string>;

TEST(TaskRegistry, MasksSelectByAnySharedGroupBit) {
  struct Case {
    std::uint32_t taskGroups;
    std::uint32_t mask;
    bool selected;
  };
  const Case cases[] = {
      {1, 0, false},  {11, 0, false}, {0xFFFFFFFF, 0, false},                 // mask 0 selects nothing
      {11, 1, true},  {11, 2, true},  {11, 3, true},          {11, 8, true},  // group 11 = 1, 2 and 8
      {11, 4, false}, {4, 3, false},  {4, 4, true},           {2, 0xFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    Log log;
    LogTask task(&log, "t", c.taskGroups);
    EXPECT_TRUE(UpdateTasks(c.mask));
    EXPECT_TRUE(DrawTasks(nullptr, c.mask));
    EXPECT_EQ(log.size(), c.selected ? 2u : 0u) << "groups " << c.taskGroups << " mask " << c.mask;
  }
}

TEST(TaskRegistry, RunsInSortKeyOrderAndEqualKeysInCreationOrder) {
  Log log;
  // Made on the heap in an order unrelated to their keys.
  std::vector<std::unique_ptr<LogTask>> tasks;
  const std::pair<const char*, int> made[] = {{"late", 3840}, {"a", 0}, {"early", -256}, {"b", 0},
                                              {"mid", 7},     {"c", 0}, {"d", 0},        {"e", 0}};
  for (const auto& [name, key] : made) tasks.push_back(std::make_unique<LogTask>(&log, name, 1, key));
  UpdateTasks(1);
  EXPECT_EQ(log, (Log{"early", "a", "b", "c", "d", "e", "mid", "late"}));

  log.clear();
  DrawTasks(nullptr, 1);  // the draw pass orders the same way
  EXPECT_EQ(log, (Log{"early", "a", "b", "c", "d", "e", "mid", "late"}));

  log.clear();
  tasks[0]->SetSortKey(-1000);  // keys are read at every pass
  UpdateTasks(1);
  EXPECT_EQ(log.front(), "late");
}

TEST(TaskRegistry, ExtremeKeysDoNotOverflowTheOrder) {
  Log log;
  LogTask high(&log, "high", 1, INT32_MAX);
  LogTask low(&log, "low", 1, INT32_MIN);
  UpdateTasks(1);
  EXPECT_EQ(log, (Log{"low", "high"}));
}

TEST(TaskRegistry, DeadTasksAreSkippedAndTheSweepDeletesThem) {
  Log log;
  bool listedDeleted = false, heldDeleted = false;
  CTaskList list;
  LogTask* listed = list.Add(new LogTask(&log, "listed", 1));
  listed->m_deleted = &listedDeleted;
  CLinkedPtr<CTask> elsewhere(new LogTask(&log, "held", 1));
  static_cast<LogTask*>(elsewhere.Get())->m_deleted = &heldDeleted;
  const std::size_t registered = g_TaskRegistry.Count();

  listed->Kill();
  elsewhere->Kill();
  UpdateTasks(1);
  DrawTasks(nullptr, 1);
  EXPECT_TRUE(log.empty());  // neither updated nor drawn, though not yet deleted
  EXPECT_EQ(g_TaskRegistry.Count(), registered);

  SweepDeadTasks();
  EXPECT_TRUE(listedDeleted);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(heldDeleted);  // not in any list: stays registered, skipped
  EXPECT_EQ(g_TaskRegistry.Count(), registered - 1);

  elsewhere.Reset();
  EXPECT_TRUE(heldDeleted);
  EXPECT_EQ(g_TaskRegistry.Count(), registered - 2);
}

TEST(TaskRegistry, SweepErasesRunsOfDeadHandlesAndOnlyTheListsShare) {
  Log log;
  bool deleted[6] = {};  // outlives the list, whose tasks mark it as they go
  CTaskList list;
  for (int i = 0; i < 6; ++i) list.Add(new LogTask(&log, std::to_string(i), 1))->m_deleted = &deleted[i];
  CTaskList other;
  other.Add(CLinkedPtr<CTask>());           // an empty handle counts as dead
  CLinkedPtr<CTask> owner(list.Handle(3));  // an owner shares task 3's handle
  list[0]->Kill();
  list[1]->Kill();  // two dead in a row: the second moves up and is examined next
  list[3]->Kill();
  list[5]->Kill();
  SweepDeadTasks();
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_TRUE(deleted[0] && deleted[1] && deleted[5]);
  EXPECT_FALSE(deleted[2] || deleted[4]);
  EXPECT_FALSE(deleted[3]);  // the list dropped only its share
  EXPECT_TRUE(other.IsEmpty());
  owner.Reset();
  EXPECT_TRUE(deleted[3]);
  UpdateTasks(1);
  EXPECT_EQ(log, (Log{"2", "4"}));
}

TEST(TaskRegistry, TaskDeletedDuringAPassIsNotCalledAgain) {
  // Under the address sanitizer a call on the deleted task would be reported.
  Log log;
  bool victimDeleted = false;
  CLinkedPtr<CTask> victim(new LogTask(&log, "victim", 1, 10));
  static_cast<LogTask*>(victim.Get())->m_deleted = &victimDeleted;
  CLinkedPtr<CTask> killer(new LogTask(&log, "killer", 1, 0));
  CLinkedPtr<CTask> after(new LogTask(&log, "after", 1, 20));
  static_cast<LogTask*>(killer.Get())->onUpdate = [&] { victim.Reset(); };

  EXPECT_TRUE(UpdateTasks(1));
  EXPECT_TRUE(victimDeleted);
  EXPECT_EQ(log, (Log{"killer", "after"}));

  // A task that releases its own last handle while it runs.
  log.clear();
  static_cast<LogTask*>(after.Get())->onUpdate = [&] { after.Reset(); };
  EXPECT_TRUE(UpdateTasks(1));
  EXPECT_EQ(log, (Log{"killer", "after"}));
  log.clear();
  UpdateTasks(1);
  EXPECT_EQ(log, (Log{"killer"}));
}

TEST(TaskRegistry, APassFromInsideATaskIsRefused) {
  Log log;
  LogTask outer(&log, "outer", 1);
  bool innerRan = true, innerDrew = true;
  outer.onUpdate = [&] {
    innerRan = UpdateTasks(1);
    innerDrew = DrawTasks(nullptr, 1);
  };
  EXPECT_TRUE(UpdateTasks(1));
  EXPECT_FALSE(innerRan);
  EXPECT_FALSE(innerDrew);
  EXPECT_EQ(log, (Log{"outer"}));
  EXPECT_FALSE(g_TaskRegistry.IsPassRunning());
}

TEST(TaskRegistry, TasksMadeDuringAPassWaitAndDyingOnesFinishIt) {
  Log log;
  std::unique_ptr<LogTask> child;
  LogTask parent(&log, "parent", 1, 0);
  LogTask sibling(&log, "sibling", 1, 5);
  parent.onUpdate = [&] {
    if (!child) child = std::make_unique<LogTask>(&log, "child", 1, -100);
    sibling.Kill();  // chosen already: still called in this pass
  };
  UpdateTasks(1);
  EXPECT_EQ(log, (Log{"parent", "sibling"}));
  log.clear();
  UpdateTasks(1);
  EXPECT_EQ(log, (Log{"child", "parent"}));
}

TEST(TaskRegistry, TheScratchVectorKeepsItsCapacityOnceSized) {
  Log log;
  std::vector<std::unique_ptr<LogTask>> tasks;
  for (int i = 0; i < 40; ++i) tasks.push_back(std::make_unique<LogTask>(&log, "t", 1, 40 - i));
  UpdateTasks(1);
  const std::size_t capacity = g_TaskRegistry.ScratchCapacity();
  EXPECT_GE(capacity, 40u);
  tasks.resize(10);
  for (int pass = 0; pass < 3; ++pass) {
    UpdateTasks(1);
    DrawTasks(nullptr, 3);
    EXPECT_EQ(g_TaskRegistry.ScratchCapacity(), capacity);
  }
  for (int i = 0; i < 30; ++i) tasks.push_back(std::make_unique<LogTask>(&log, "t", 1));
  UpdateTasks(1);
  EXPECT_EQ(g_TaskRegistry.ScratchCapacity(), capacity);
}

TEST(TaskList, AliveAndBusyOverTheList) {
  class Busy : public CTask {
   public:
    Busy() : CTask(1) {}
    bool IsBusy() const override { return busy; }
    bool busy = false;
  };
  CTaskList list;
  EXPECT_FALSE(list.AnyAlive());
  EXPECT_FALSE(list.AnyBusy());
  Busy* a = list.Add(new Busy);
  EXPECT_TRUE(list.AnyAlive());
  EXPECT_FALSE(list.AnyBusy());  // alive but not busy: a lingering task
  a->busy = true;
  EXPECT_TRUE(list.AnyBusy());
  a->Kill();
  EXPECT_FALSE(list.AnyAlive());
}

TEST(TaskList, ListsJoinTheSweepAndReleaseTheirTasks) {
  const std::size_t lists = g_TaskLists.Count();
  bool deleted = false;
  Log log;
  {
    CTaskList list;
    EXPECT_TRUE(g_TaskLists.Contains(&list));
    EXPECT_EQ(g_TaskLists.Count(), lists + 1);
    list.Add(new LogTask(&log, "t", 1))->m_deleted = &deleted;
  }
  EXPECT_TRUE(deleted);
  EXPECT_EQ(g_TaskLists.Count(), lists);
}

TEST(TaskList, ASweptTaskMayOwnAndDestroyAnotherList) {
  // A popup-like task owning the list of its buttons: sweeping the popup
  // destroys a list that the same sweep would visit next.
  class Owner : public CTask {
   public:
    Owner(bool* childDeleted) : CTask(1) { m_children.Add(new ChildTask(childDeleted)); }
    class ChildTask : public CTask {
     public:
      explicit ChildTask(bool* deleted) : CTask(1), m_deleted(deleted) {}
      ~ChildTask() override { *m_deleted = true; }
      bool* m_deleted;
    };
    CTaskList m_children;
  };
  bool childDeleted = false;
  auto list = std::make_unique<CTaskList>();
  Owner* owner = list->Add(new Owner(&childDeleted));
  owner->m_children[0]->Kill();
  owner->Kill();
  const std::size_t lists = g_TaskLists.Count();
  SweepDeadTasks();
  EXPECT_TRUE(childDeleted);
  EXPECT_TRUE(list->IsEmpty());
  EXPECT_EQ(g_TaskLists.Count(), lists - 1);
  SweepDeadTasks();  // the registry of lists is whole again
  EXPECT_EQ(g_TaskLists.Count(), lists - 1);
}

}  // namespace
