// Tasks: everything that moves or animates on a screen (buttons, popups,
// effects, banners, the pointer's click feedback). Every live task is known
// to the task registry with a group mask and a sort key; a screen runs its
// tasks with UpdateTasks and DrawTasks, which call every live task of the
// chosen groups in ascending sort-key order. Tasks with equal keys run in the
// order they were made, so a frame draws the same way on every run.
//
// Tasks are owned by their makers, mostly through CTaskList objects, which
// the main loop sweeps once per frame to delete the tasks that have died.
//
// Main thread only. A pass must not be started from inside a task's Update or
// Draw: such a pass is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/app/linked_ptr.h"

class CImage;

// Group bits of the game's tasks (a task may carry several).
enum TaskGroup : std::uint32_t {
  TASK_GROUP_SCREEN = 1,    // the current screen's ordinary tasks
  TASK_GROUP_OVERLAY = 2,   // presentations over a closed duel curtain, portrait overlays
  TASK_GROUP_POINTER = 4,   // pointer feedback, drawn above every scene at present time
  TASK_GROUP_TUTORIAL = 8,  // the tutorial overlay in lesson mode
};

class CTask {
 public:
  // Alive, sort key 0, registered.
  explicit CTask(std::uint32_t groupMask);
  CTask(const CTask&) = delete;
  CTask& operator=(const CTask&) = delete;
  // Unregisters; a task deleted during a pass is not called again in it.
  virtual ~CTask();

  // Whether an owner waiting for this task must still wait; the alive flag
  // unless a task knows better.
  virtual bool IsBusy() const { return m_alive; }
  virtual void Update() {}
  virtual void Draw(CImage* /*target*/) {}

  bool IsAlive() const { return m_alive; }
  // A task that is not alive is skipped by every pass; its task list deletes
  // it at the next sweep.
  void SetAlive(bool alive) { m_alive = alive; }
  void Kill() { m_alive = false; }
  std::uint32_t GetGroupMask() const { return m_groupMask; }
  std::int32_t GetSortKey() const { return m_sortKey; }
  void SetSortKey(std::int32_t key) { m_sortKey = key; }

 private:
  friend class CTaskRegistry;

  bool m_alive = true;
  std::uint32_t m_groupMask;
  std::int32_t m_sortKey = 0;
  // Registry bookkeeping: creation serial (orders equal keys), the registry's
  // list in creation order, and this task's slot in the running pass.
  std::uint64_t m_serial = 0;
  CTask* m_prev = nullptr;
  CTask* m_next = nullptr;
  std::size_t m_passSlot = 0;
};

// All constructed, not yet destroyed tasks, in creation order, with the one
// scratch vector that every pass reuses.
class CTaskRegistry {
 public:
  std::size_t Count() const { return m_count; }
  // Slots of the scratch vector; it only grows, so a pass allocates nothing
  // once it has seen the largest number of tasks alive at once.
  std::size_t ScratchCapacity() const { return m_scratch.capacity(); }
  bool IsPassRunning() const { return m_passRunning; }

  // One pass over the live tasks whose group shares a bit with `mask`, in
  // ascending sort key, equal keys in creation order. Tasks made during the
  // pass wait for the next one. False, doing nothing, when called from inside
  // a pass.
  bool UpdatePass(std::uint32_t mask);
  bool DrawPass(CImage* target, std::uint32_t mask);

 private:
  friend class CTask;

  void Add(CTask* task);
  void Remove(CTask* task);
  // Fills the scratch vector with the pass's tasks in call order; their count.
  std::size_t Select(std::uint32_t mask);
  template <class Call>
  bool RunPass(std::uint32_t mask, Call call);

  CTask* m_first = nullptr;
  CTask* m_last = nullptr;
  std::size_t m_count = 0;
  std::uint64_t m_nextSerial = 0;
  std::vector<CTask*> m_scratch;
  std::size_t m_passLength = 0;
  bool m_passRunning = false;
};

extern CTaskRegistry g_TaskRegistry;

// Calls Update on the live tasks of the mask; false when refused (inside a pass).
bool UpdateTasks(std::uint32_t mask);
// Calls Draw (target) on the live tasks of the mask; false when refused.
bool DrawTasks(CImage* target, std::uint32_t mask);

// An owning list of tasks. Every list is known to the sweep, which deletes
// its dead tasks once per frame.
class CTaskList {
 public:
  CTaskList();
  CTaskList(const CTaskList&) = delete;
  CTaskList& operator=(const CTaskList&) = delete;
  // Leaves the sweep and releases every handle (deleting each task whose last
  // handle it was).
  virtual ~CTaskList();

  // Takes ownership of a new task; returns it for the caller's own use.
  template <class T>
  T* Add(T* task) {
    m_tasks.push_back(CLinkedPtr<CTask>(task));
    return task;
  }
  // Shares a handle held elsewhere.
  void Add(const CLinkedPtr<CTask>& task) { m_tasks.push_back(task); }
  void Clear() { m_tasks.clear(); }

  std::size_t Size() const { return m_tasks.size(); }
  bool IsEmpty() const { return m_tasks.empty(); }
  CTask* operator[](std::size_t index) const { return m_tasks[index].Get(); }
  const CLinkedPtr<CTask>& Handle(std::size_t index) const { return m_tasks[index]; }

  // Whether any task of the list is alive, or busy.
  bool AnyAlive() const;
  bool AnyBusy() const;

  // Erases every handle whose task is not alive, first to last, deleting the
  // task when it was its last handle.
  void SweepDead();

 private:
  std::vector<CLinkedPtr<CTask>> m_tasks;
};

// Every live task list, in creation order.
class CTaskListRegistry {
 public:
  std::size_t Count() const;
  bool Contains(const CTaskList* list) const;
  // SweepDead on every list; lists made or destroyed by a deleted task are
  // handled (a new one is swept too, a destroyed one is skipped).
  void SweepAll();

 private:
  friend class CTaskList;

  void Add(CTaskList* list);
  void Remove(CTaskList* list);

  std::vector<CTaskList*> m_lists;
  int m_sweepDepth = 0;
  bool m_holes = false;
};

extern CTaskListRegistry g_TaskLists;

// The main loop's fourth step: deletes the dead tasks of every task list.
void SweepDeadTasks();
