#include "shell/core/task.h"

#include <algorithm>

CTaskRegistry g_TaskRegistry;
CTaskListRegistry g_TaskLists;

namespace {

constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

}  // namespace

// --- tasks -------------------------------------------------------------------

CTask::CTask(std::uint32_t groupMask) : m_groupMask(groupMask), m_passSlot(kNoSlot) { g_TaskRegistry.Add(this); }

CTask::~CTask() { g_TaskRegistry.Remove(this); }

// --- the registry ------------------------------------------------------------

void CTaskRegistry::Add(CTask* task) {
  task->m_serial = m_nextSerial++;
  task->m_prev = m_last;
  task->m_next = nullptr;
  (m_last != nullptr ? m_last->m_next : m_first) = task;
  m_last = task;
  ++m_count;
}

void CTaskRegistry::Remove(CTask* task) {
  (task->m_prev != nullptr ? task->m_prev->m_next : m_first) = task->m_next;
  (task->m_next != nullptr ? task->m_next->m_prev : m_last) = task->m_prev;
  task->m_prev = task->m_next = nullptr;
  --m_count;
  // A task deleted while a pass runs (its last handle released by another
  // task) leaves a hole that the pass steps over.
  if (m_passRunning && task->m_passSlot < m_passLength && m_scratch[task->m_passSlot] == task) {
    m_scratch[task->m_passSlot] = nullptr;
  }
}

std::size_t CTaskRegistry::Select(std::uint32_t mask) {
  if (m_scratch.size() < m_count) m_scratch.resize(m_count);
  std::size_t n = 0;
  for (CTask* task = m_first; task != nullptr; task = task->m_next) {
    if (task->m_alive && (task->m_groupMask & mask) != 0) m_scratch[n++] = task;
  }
  // Ascending sort key; equal keys in creation order.
  std::sort(m_scratch.begin(), m_scratch.begin() + static_cast<std::ptrdiff_t>(n), [](const CTask* a, const CTask* b) {
    if (a->m_sortKey != b->m_sortKey) return a->m_sortKey < b->m_sortKey;
    return a->m_serial < b->m_serial;
  });
  for (std::size_t i = 0; i < n; ++i) m_scratch[i]->m_passSlot = i;
  return n;
}

template <class Call>
bool CTaskRegistry::RunPass(std::uint32_t mask, Call call) {
  if (m_passRunning) return false;
  m_passLength = Select(mask);
  m_passRunning = true;
  // A task that dies during the pass is still called if it was chosen; one
  // that was deleted is not.
  for (std::size_t i = 0; i < m_passLength; ++i) {
    if (CTask* task = m_scratch[i]) call(task);
  }
  m_passRunning = false;
  m_passLength = 0;
  return true;
}

bool CTaskRegistry::UpdatePass(std::uint32_t mask) {
  return RunPass(mask, [](CTask* task) { task->Update(); });
}

bool CTaskRegistry::DrawPass(CImage* target, std::uint32_t mask) {
  return RunPass(mask, [target](CTask* task) { task->Draw(target); });
}

bool UpdateTasks(std::uint32_t mask) { return g_TaskRegistry.UpdatePass(mask); }

bool DrawTasks(CImage* target, std::uint32_t mask) { return g_TaskRegistry.DrawPass(target, mask); }

// --- task lists --------------------------------------------------------------

CTaskList::CTaskList() { g_TaskLists.Add(this); }

CTaskList::~CTaskList() {
  g_TaskLists.Remove(this);
  Clear();
}

bool CTaskList::AnyAlive() const {
  return std::any_of(m_tasks.begin(), m_tasks.end(), [](const CLinkedPtr<CTask>& t) { return t && t->IsAlive(); });
}

bool CTaskList::AnyBusy() const {
  return std::any_of(m_tasks.begin(), m_tasks.end(), [](const CLinkedPtr<CTask>& t) { return t && t->IsBusy(); });
}

void CTaskList::SweepDead() {
  for (std::size_t i = 0; i < m_tasks.size();) {
    if (m_tasks[i] && m_tasks[i]->IsAlive()) {
      ++i;
      continue;
    }
    // Out of the vector first, so a destructor that touches this list finds
    // it whole; then the last handle deletes the task.
    CLinkedPtr<CTask> doomed(m_tasks[i]);
    m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(i));
    doomed.Reset();
  }
}

void CTaskListRegistry::Add(CTaskList* list) { m_lists.push_back(list); }

void CTaskListRegistry::Remove(CTaskList* list) {
  auto it = std::find(m_lists.begin(), m_lists.end(), list);
  if (it == m_lists.end()) return;
  if (m_sweepDepth > 0) {
    *it = nullptr;  // the sweep walks by index; compacted when it ends
    m_holes = true;
  } else {
    m_lists.erase(it);
  }
}

std::size_t CTaskListRegistry::Count() const {
  return static_cast<std::size_t>(std::count_if(m_lists.begin(), m_lists.end(), [](auto* l) { return l != nullptr; }));
}

bool CTaskListRegistry::Contains(const CTaskList* list) const {
  return list != nullptr && std::find(m_lists.begin(), m_lists.end(), list) != m_lists.end();
}

void CTaskListRegistry::SweepAll() {
  ++m_sweepDepth;
  for (std::size_t i = 0; i < m_lists.size(); ++i) {
    if (CTaskList* list = m_lists[i]) list->SweepDead();
  }
  if (--m_sweepDepth == 0 && m_holes) {
    std::erase(m_lists, nullptr);
    m_holes = false;
  }
}

void SweepDeadTasks() { g_TaskLists.SweepAll(); }
