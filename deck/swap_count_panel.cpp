#include "deck/swap_count_panel.h"

CSwapCountPanel::CSwapCountPanel() : CTask(TASK_GROUP_SCREEN) {}

void CSwapCountPanel::Add(int n) {
  const int next = m_count + n;
  if (next > kLimit || next < -kLimit) return;
  // From zero or below to zero or above: the pictures turn over.
  if (m_count <= 0 && next >= 0) Change(next == 0 ? kInZero : kInPositive, m_count == 0 ? kOutZero : kOutNegative);
  m_previousCount = m_count;
  m_count = next;
}

void CSwapCountPanel::Sub(int n) {
  const int next = m_count - n;
  if (next > kLimit || next < -kLimit) return;
  // From zero or above to zero or below.
  if (m_count >= 0 && next <= 0) Change(next == 0 ? kInZero : kInNegative, m_count == 0 ? kOutZero : kOutPositive);
  m_previousCount = m_count;
  m_count = next;
}

void CSwapCountPanel::Change(int inPicture, int outPicture) {
  m_old = m_new;
  m_new = 1 - m_new;
  m_pictures[static_cast<std::size_t>(m_new)] = inPicture;
  m_pictures[static_cast<std::size_t>(m_old)] = outPicture;
  m_slide = 0;
}
