// The deck screens' sort popup: six buttons (name, ATK, DEF, type, attribute,
// level) over a frame, opened at a point its owner gives. One click chooses
// and closes it; a cancel closes it with nothing chosen. Its table also holds
// a second page of seven card-kind buttons (all, normal, effect, fusion,
// spell, trap, ritual), reached only by a popup built on it.
//
// Each frame, after its own update, the popup runs the filter step its owner
// gave it (the deck editor applies the chosen order once the popup has
// closed); without one it does nothing more.
#pragma once

#include <functional>
#include <iterator>
#include <string_view>
#include <utility>

#include "deck/deck_dialog.h"

enum FilterSortKey : int {
  FILTER_SORT_NAME = 0,
  FILTER_SORT_ATK = 1,
  FILTER_SORT_DEF = 2,
  FILTER_SORT_TYPE = 3,
  FILTER_SORT_ATTRIBUTE = 4,
  FILTER_SORT_LEVEL = 5,
};

struct FilterButtonRow {
  std::string_view layout;
  Point offset;  // from the popup's top-left corner
};

inline constexpr FilterButtonRow kFilterSortButtons[] = {
    {"deck_c/filters_btn_nam.txt", {38, 23}},  {"deck_c/filters_btn_atk.txt", {38, 61}},
    {"deck_c/filters_btn_def.txt", {38, 99}},  {"deck_c/filters_btn_typ.txt", {209, 23}},
    {"deck_c/filters_btn_atr.txt", {209, 61}}, {"deck_c/filters_btn_lev.txt", {209, 99}},
};
inline constexpr FilterButtonRow kFilterKindButtons[] = {
    {"deck_c/filter_btn_all.txt", {55, 54}},   {"deck_c/filter_btn_nor.txt", {16, 89}},
    {"deck_c/filter_btn_eff.txt", {25, 124}},  {"deck_c/filter_btn_fus.txt", {25, 158}},
    {"deck_c/filter_btn_mag.txt", {224, 89}},  {"deck_c/filter_btn_trp.txt", {229, 124}},
    {"deck_c/filter_btn_rit.txt", {207, 158}},
};

class CFilterPopup : public CDeckDialog {
 public:
  static constexpr int kPageCount = 2;
  static constexpr int kMaxButtons = 7;
  using FilterStep = std::function<void(CFilterPopup&)>;

  // Centred on the point, opening, the pointer gliding to the first button.
  CFilterPopup(CGameMouse* pointer, int x, int y);

  void Update() override;
  void Draw(CImage* target) override;
  // The page advances (at most to 2); only a page of 0 or below would open
  // again, so a popup built on page 0 closes for good.
  void OnClosed() override;

  void SetFilterStep(FilterStep step) { m_filterStep = std::move(step); }

 private:
  void BuildButtons();

  FilterStep m_filterStep;
};
