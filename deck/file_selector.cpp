/*
 * Lists the matching entries of one folder, takes a name from the list or the name box, and turns
 * OK into an import, an export or a reported choice. Open lays out the mode and fills m_names,
 * m_nameWidths and the list text, which share one row index. Update first lets OkStep advance
 * m_step, then handles pointer, wheel and keys unless a child popup is up. The text in the name
 * box is what counts on OK; the selected row only feeds it.
 */
#include "deck/file_selector.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "deck/deck_popups.h"
#include "deck/editor/deck_editor.h"
#include "display/image.h"
#include "display/table_picture.h"
#include "display/text/text_label.h"
#include "engine/cards/card_db.h"
#include "platform/files/file_finder.h"
#include "platform/files/paths.h"
#include "platform/os/files.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/language/language.h"
#include "shell/save/install_identity.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_notices.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"

namespace {

// The layouts of a mode: the frame (with the selection markers), the OK and
// Cancel buttons and the list's bar.
struct ModeLayouts {
  std::string_view frame;
  std::string_view ok;
  std::string_view cancel;
  std::string_view bar;
};

constexpr ModeLayouts kReplayLoadLayouts{"deck_c/replay_load.txt", "deck_c/dlg_replay_load_?.txt",
                                         "deck_c/dlg_replay_cancel_?.txt", "deck_c/bar_import.txt"};
// Indexed by the FileSelectorMode value, so the entries must stay in the order of that enum. Open
// uses empty layouts for a mode outside the table.
constexpr std::array<ModeLayouts, 6> kModeLayouts{{
    {"deck_c/import.txt", "deck_c/dlg_import_Ok_?.txt", "deck_c/dlg_import_Cancel_?.txt", "deck_c/bar_import.txt"},
    {"deck_c/export.txt", "deck_c/dlg_export_Ok_?.txt", "deck_c/dlg_export_Cancel_?.txt", "deck_c/bar_export.txt"},
    {"deck_c/overwrite.txt", "deck_c/dlg_ow_ok.txt", "deck_c/dlg_ow_cancel.txt", "deck_c/bar_overwrite.txt"},
    kReplayLoadLayouts,
    {"deck_c/replay_save.txt", "deck_c/dlg_replay_save_?.txt", "deck_c/dlg_replay_cancel_?.txt",
     "deck_c/bar_export.txt"},
    // A folder is chosen in the replay load selector's frame under a title of its own.
    {"deck_c/folder_load.txt", kReplayLoadLayouts.ok, kReplayLoadLayouts.cancel, kReplayLoadLayouts.bar},
}};

constexpr std::string_view kListCaptionStart = "<FONT color=\"#ffc600\">";
constexpr int kListTextSize = 14;
constexpr int kListBoxWidth = 229;
// The name box's pointer glide lands below its left end.
constexpr int kNameGlideY = 208;
// The selection marker's halves.
constexpr int kMarkerLeftX = 57;
constexpr int kMarkerY = 75;
constexpr int kMarkerRightGap = 61;
// A name wider than this gets no right half, which stands 61 pixels past the name's width.
constexpr int kMarkerRightLimit = 230;
// The first row's glide point below the list's top.
constexpr int kRowGlideY = 93;
// A held direction repeats once it was held this many frames.
constexpr int kKeyRepeatFrames = 10;

constexpr std::uint32_t kAcceptSound = 0x10000001;
constexpr std::uint32_t kCancelSound = 0x10000002;
constexpr std::uint32_t kRefusedSound = 0x10000003;

// Where the warnings and notices of the deck modes stand.
constexpr int kChildX = 400;
constexpr int kChildY = 300;

// The Tab key of the name box's editing controller.
constexpr int kEditActionTab = 7;

// Without an input object an action reads as not pressed, so the key handling needs no checks of
// its own.
bool Pressed(int action) { return g_Input != nullptr && g_Input->IsPressed(action); }
bool Held(int action) { return g_Input != nullptr && g_Input->IsHeld(action); }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char above 127 can have.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

// Paths are built later by adding a separator to the folder, so "decks//" is cut to "decks" here.
// The last character is kept, so "/" stays "/".
void DropTrailingSeparators(std::string& folder) {
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
}

InstallStamp OwnStamp() { return g_InstallIdentity != nullptr ? g_InstallIdentity->identity() : InstallStamp{}; }

// Both functions look up g_SaveArchive when they are called, not when the selector is built. A
// missing archive gives ERR_BAD_MAGIC, which takes the same way as a failed read or write.
DeckFileAccess SaveArchiveDeckFiles() {
  return {[](const std::string& path) {
            return g_SaveArchive != nullptr
                       ? g_SaveArchive->ReadDeckFile(SaveArchive::kLocalDeck, path, true, OwnStamp())
                       : ERR_BAD_MAGIC;
          },
          [](const std::string& path) {
            return g_SaveArchive != nullptr ? g_SaveArchive->WriteDeckFile(SaveArchive::kLocalDeck, path, OwnStamp())
                                            : ERR_BAD_MAGIC;
          }};
}

}  // namespace

// --- CFileSelector -------------------------------------------------------------------

CFileSelector::CFileSelector(CGameMouse* pointer, std::int32_t sortKey)
    : CDeckDialog(pointer, sortKey, 2), m_deckFiles(SaveArchiveDeckFiles()) {
  // These bounds are relative to the frame, because the box is drawn into the frame surface;
  // pointer positions must have the origin taken off before they reach it.
  m_nameBox.SetBounds(kNameLeft, kNameTop, kNameRight, kNameBottom);
  m_nameBox.SetColor(kNameColor);
}

CFileSelector::~CFileSelector() = default;

void CFileSelector::Open(int mode, int centreX, int centreY, std::string_view directory, std::string_view pattern) {
  // 1-2. The frame, centred.
  const ModeLayouts layouts =
      mode >= 0 && mode < static_cast<int>(kModeLayouts.size()) ? kModeLayouts[static_cast<std::size_t>(mode)]
                                                                 : ModeLayouts{};
  m_mode = mode;
  m_images.UnloadByLevel(kAllLevels);
  if (!layouts.frame.empty()) m_images.LoadFromDataFolder(layouts.frame);
  int w = 0, h = 0;
  if (CImage* frame = FrameImage()) {
    frame->GetSize(&w, &h);
    frame->SetColorKeyAt(0, 0);
  }
  // Without a frame picture the size stays 0 by 0: no surface is created, the popup's corner falls
  // on the centre point, and Draw shows nothing.
  if (w > 0 && h > 0) m_surface.Create(w, h, false);
  SetPosition(centreX - w / 2, centreY - h / 2);
  m_originX = m_x;
  m_originY = m_y;

  // 3. The buttons draw into the frame surface; the selector runs them.
  const std::string_view buttons[] = {layouts.ok, layouts.cancel};
  // The order matters: OK becomes button 0 and Cancel button 1, which OkButton, CancelButton and
  // the focus arithmetic in SetFocus rely on.
  BuildButtons(buttons, nullptr, 2, GetSortKey() + 1);
  ClearChildren();
  PlaceChildren();
  m_nameBox.SetUnkeptNotice(OnScreenText(NoticeText(CTextInputBox::kUnkeptNoticeText)), kNoticeLeft, kNoticeTop,
                            kNoticeRight, kNoticeColor);

  // 4-5.
  SetFocus(FILE_FOCUS_LIST, true);
  GlideToRow(m_selectedRow);
  m_list.Setup(layouts.bar);
  m_list.SetPosition(m_originX + CFileList::kBarX, m_originY + CFileList::kBarY);

  // 6-9. The folder and its names.
  m_directory = directory.empty() || directory == kCommonFolderName ? CommonFolder() : std::string(directory);
  DropTrailingSeparators(m_directory);
  // "*.vdr": the extension the listed names stand without.
  const std::size_t star = pattern.rfind('*');
  // "*.vdr" has its star at 0, so the extension is ".vdr". A pattern without a star leaves it
  // empty, which also skips the clean-up below.
  m_extension = mode == FILE_MODE_FOLDER || star == std::string_view::npos ? std::string()
                                                                           : std::string(pattern.substr(star + 1));
  // The folder this selector writes into may hold what an interrupted write
  // of such a file left (a deck exported beside an imported collection is
  // written into a folder that is not the game's own).
  if ((mode == FILE_MODE_DECK_EXPORT || mode == FILE_MODE_REPLAY_SAVE) && !m_extension.empty()) {
    // The filter matches just the names that end in this selector's extension, with regard to
    // case, so leftovers of other kinds of file are not picked.
    os::RemoveInterruptedWrites(m_directory, [this](std::string_view written) { return written.ends_with(m_extension); });
  }
  // Last, because the listing reads m_mode and m_directory and sets the range of the bar that was
  // laid out above.
  ListFolder(pattern);
}

// The folder comes from the settings when it is stored there and not empty; otherwise it is taken
// from the path of the system file.
std::string CFileSelector::CommonFolder() {
  std::string folder;
  if (g_Registry == nullptr ||
      g_Registry->ReadString(kRegistrySystemKey, kRegCommonDir, folder, kRegStringBufferSize) != os::kSettingsOk ||
      folder.empty()) {
    // The folder the save files use.
    folder = g_SystemFile != nullptr ? g_SystemFile->path() : std::string();
    // Cuts the file name off: "C:\game\system.dat" becomes "C:\game\", and the separator is
    // dropped below. A path without a separator, or no system file, ends as an empty folder.
    std::size_t cut = folder.size();
    while (cut > 0 && !IsSeparator(folder[cut - 1])) --cut;
    folder.resize(cut);
  }
  DropTrailingSeparators(folder);
  return folder;
}

void CFileSelector::ListFolder(std::string_view pattern) {
  const bool folders = m_mode == FILE_MODE_FOLDER;
  const std::string wildcard(pattern.empty() ? std::string_view("*") : pattern);
  // A name the list cannot hold (the name box takes no more either) is left
  // out; so are the names beyond the list's bound. The player is told both.
  std::size_t tooLong = 0;
  const auto listedName = [&](const os::FolderEntry& entry) {
    // A folder is chosen by its whole name: a dot in it starts no extension.
    if (folders) return entry.name;
    // The folder is put in front because StripToBaseName cuts an extension only from a path with a
    // separator; a bare "fire.vdc" would keep its ".vdc".
    std::string base = m_directory + "\\" + entry.name;
    StripToBaseName(base);
    return base;
  };
  // The listing calls this for the entries it meets. Length is tested last, so tooLong counts only
  // names that would otherwise have been listed, not files of another kind.
  const auto wanted = [&](const os::FolderEntry& entry) {
    if (folders != entry.isFolder || !WildcardMatch(entry.name, wildcard)) return false;
    // Sub-folders whose names begin with a dot are not offered, "." and ".." among them.
    if (folders && entry.name.front() == '.') return false;
    if (listedName(entry).size() <= static_cast<std::size_t>(kMaxNameLength)) return true;
    ++tooLong;
    return false;
  };
  m_names.clear();
  // When the folder cannot be listed, m_names stays empty and no notice is made for it; a name can
  // still be typed.
  const auto listing = os::ListFolderWithin(NormalizePath(m_directory), kMaxListedNames, wanted);
  if (listing) {
    for (const os::FolderEntry& entry : listing->entries) m_names.push_back(listedName(entry));
  }
  std::vector<std::string> leftOut;
  if (listing && listing->leftOut > 0) {
    leftOut.push_back(NoticeText(notice_text::kListingCut,
                                 {std::to_string(kMaxListedNames), ShownPath(NormalizePath(m_directory))}));
  }
  if (tooLong > 0) {
    leftOut.push_back(NoticeText(notice_text::kNamesTooLongLeftOut, {std::to_string(kMaxNameLength)}));
  }
  // Told over the open selector, once it stands.
  m_listingNotice = JoinSentences(leftOut);
  // The host lists in no useful order: by name, without regard to case.
  std::stable_sort(m_names.begin(), m_names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    // Names that differ only in case fall back to a plain comparison, so "Deck" stands before
    // "deck" whatever order the host gave.
    return la != lb ? la < lb : a < b;
  });

  // Built after the sort, since the marker looks a width up by the row of its name. The caption
  // likewise needs one line per name in the same order, because DrawContents cuts the text by row
  // height.
  m_nameWidths.clear();
  m_listCaption = kListCaptionStart;
  for (const std::string& name : m_names) {
    m_nameWidths.push_back(MeasureName(name));
    m_listCaption += name + "<BR>";
  }
  m_listCaption += "<HR>";

  CMarkupState state;
  state.face = FontSizeForLanguage(0);
  state.SetBaseSize(kListTextSize);
  state.widthLimit = kListBoxWidth;
  state.lineSpacing = 0;
  state.SetText(m_listCaption.c_str());
  m_listText.SetState(state);
  m_listText.Layout();
  m_listText.Reveal(-1);

  const int count = static_cast<int>(m_names.size());
  if (count > kVisibleRows) {
    // The range ends where the last six names fill the view: ten names give 0 to 4, and at 4 rows
    // 4 to 9 are shown.
    m_list.SetRange(0, count - kVisibleRows);
    m_list.SetScrollPos(0);
    m_list.SetBarEnabled(true);
  } else {
    m_list.SetRange(0, 0);
    m_list.SetBarEnabled(false);
  }
}

int CFileSelector::StripToBaseName(std::string& path) {
  std::size_t separator = std::string::npos;
  for (std::size_t i = path.size(); i-- > 0;) {
    if (IsSeparator(path[i])) {
      separator = i;
      break;
    }
  }
  // A bare name returns here unchanged, so a listed "fire.v2" keeps its dot when it passes through
  // SetNameFromPath.
  if (separator == std::string::npos || separator == 0) return 0;
  const std::size_t dot = path.rfind('.');
  const std::size_t start = separator + 1;
  // A dot counts only after the separator, so one in a folder name cuts nothing.
  // "C:\decks\fire.v2.vdc" has its last separator at 8 and its last dot at 16, which gives
  // "fire.v2" and the result 9.
  const std::size_t end = dot != std::string::npos && dot > separator ? dot : path.size();
  path = path.substr(start, end - start);
  return static_cast<int>(start);
}

int CFileSelector::MeasureName(std::string_view name) const {
  CTextLabel label;
  // Face and size must match those of the list text, or the marker's right half would not stand at
  // the end of the name.
  label.SetFace(FontSizeForLanguage(0));
  label.SetFontSize(kListTextSize);
  label.SetShadowColor(kNoColor);
  label.SetText(name);
  int w = 0, h = 0;
  label.Measure(w, h);
  int runs = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ' ' && (i == 0 || name[i - 1] != ' ')) ++runs;
  }
  // One pixel comes off for each run of spaces and one more for the whole name: "a b  c" has two
  // runs, so its width is the measured one less 3.
  return w - runs - 1;
}

int CFileSelector::NameExists() const {
  const std::string& typed = m_nameBox.GetText();
  if (typed.empty()) return 2;
  return std::any_of(m_names.begin(), m_names.end(),
                     [&typed](const std::string& name) { return EqualsIgnoringCase(name, typed); })
             ? 1
             : 0;
}

std::string CFileSelector::ChosenName() const {
  const std::string& typed = m_nameBox.GetText();
  for (const std::string& name : m_names) {
    if (EqualsIgnoringCase(name, typed)) return name;
  }
  return typed;
}

std::string CFileSelector::GetFullPath() const { return m_directory + "/" + ChosenName(); }

std::string CFileSelector::DeckPath() const { return m_directory + "\\" + ChosenName() + ".vdc"; }

int CFileSelector::HitArea() const {
  if (m_pointer == nullptr) return FILE_AREA_NONE;
  int px = 0, py = 0;
  m_pointer->GetPosition(&px, &py);
  const int x = m_originX, y = m_originY;
  // The area values equal the focus values of the list and the name box, so Update can hand the
  // result straight to SetFocus, where FILE_AREA_NONE changes nothing. The edges themselves lie
  // outside both parts.
  if (x + kListLeft < px && px < x + kListRight && y + kListTop < py && py < y + kListBottom) return FILE_AREA_LIST;
  if (x + kNameLeft < px && px < x + kNameRight && y + kNameTop < py && py < y + kNameBottom) return FILE_AREA_NAME;
  return FILE_AREA_NONE;
}

int CFileSelector::RowUnderPointer() const {
  const int count = static_cast<int>(m_names.size());
  if (count == 0) return 0;
  int px = 0, py = 0;
  if (m_pointer != nullptr) m_pointer->GetPosition(&px, &py);
  // Inside the list the pointer is 1 to 101 pixels below its top, and dividing by 17 gives the
  // visible rows 0 to 5. The scroll position turns that into an index into m_names.
  const int row = m_list.GetScrollPos() + (py - m_originY - kListTop) / kRowHeight;
  // A click below the last name picks that name: with three names, the fifth row gives 2. The
  // early return above keeps the upper bound from being -1, which std::clamp does not allow.
  return std::clamp(row, 0, count - 1);
}

std::optional<std::string> CFileSelector::FileUnderPointer() const {
  // The check for an empty list is needed because RowUnderPointer gives 0 then, which would index
  // past the end of m_names.
  if (HitArea() != FILE_AREA_LIST || m_names.empty()) return std::nullopt;
  return m_names[static_cast<std::size_t>(RowUnderPointer())];
}

void CFileSelector::GlideToRow(int row) {
  if (g_CursorLayer == nullptr) return;
  int w1 = 0, h1 = 0;
  if (CImage* marker = TablePicture(m_images, kMarkerFocused)) marker->GetSize(&w1, &h1);
  // The height follows the row as shown, not its index: row 7 at scroll position 4 is the fourth
  // visible one, at 93 + 17 * 3 = 144 below the origin.
  g_CursorLayer->GlideTo(m_originX + kListLeft - w1 / 2,
                         m_originY + kRowGlideY + kRowHeight * (row - m_list.GetScrollPos()));
}

void CFileSelector::SetNameFromPath(std::string_view path) {
  std::string name(path);
  StripToBaseName(name);
  m_nameBox.SetText(name);
}

void CFileSelector::CopySelectedName() {
  // With no row selected (-1) the box keeps its text.
  if (m_selectedRow < 0 || m_selectedRow >= static_cast<int>(m_names.size())) return;
  const std::string& name = m_names[static_cast<std::size_t>(m_selectedRow)];
  // A folder's whole name (a listed name has no folder part to cut).
  if (m_mode == FILE_MODE_FOLDER) {
    m_nameBox.SetText(name);
  } else {
    SetNameFromPath(name);
  }
}

void CFileSelector::SetFocus(int focus, bool byKeys) {
  int px = 0, py = 0;
  if (m_pointer != nullptr) m_pointer->GetPosition(&px, &py);
  switch (focus) {
    case FILE_FOCUS_LIST:
      // The pointer does not glide here, unlike for the other parts; Open and Update call
      // GlideToRow themselves after giving the list the focus.
      if (byKeys) {
        m_focus = focus;
        CopySelectedName();
        m_nameBox.SetActive(false);
      } else if (const std::optional<std::string> name = FileUnderPointer()) {
        m_nameBox.SetText(*name);
        m_selectedRow = RowUnderPointer();
        m_focus = focus;
        m_nameBox.SetActive(false);
      }
      return;
    case FILE_FOCUS_NAME:
      if (byKeys) {
        m_nameBox.SetCaret(m_nameBox.GetLength());
        int w1 = 0, h1 = 0;
        if (CImage* marker = TablePicture(m_images, kMarkerFocused)) marker->GetSize(&w1, &h1);
        if (g_CursorLayer != nullptr) g_CursorLayer->GlideTo(m_originX + kNameLeft - w1 / 2, m_originY + kNameGlideY);
      } else {
        m_nameBox.SetCaretFromX(px - m_originX);
      }
      m_focus = focus;
      m_nameBox.SetActive(true);
      return;
    case FILE_FOCUS_OK:
    case FILE_FOCUS_CANCEL:
      // FILE_FOCUS_OK is 2 and FILE_FOCUS_CANCEL is 3, which gives the button indices 0 and 1.
      GlideToButton(static_cast<std::size_t>(focus - FILE_FOCUS_OK));
      m_nameBox.SetActive(false);
      m_focus = focus;
      return;
    default: return;
  }
}

void CFileSelector::ListScroll() {
  if (m_pointer != nullptr && m_list.IsBarEnabled() && HitTest()) {
    const std::int32_t wheel = m_pointer->GetWheelDelta();
    const std::int32_t s = m_list.GetScrollPos();
    // One row per update, however large the wheel delta. Both tests use the position read before,
    // and the wheel is consumed at the ends of the range too.
    if (wheel > 0 && s > m_list.GetMinimum()) m_list.SetScrollPos(s - 1);
    if (wheel < 0 && s < m_list.GetMaximum()) m_list.SetScrollPos(s + 1);
    if (wheel != 0) m_pointer->ConsumeWheel();
  }
  m_list.UpdateScrollBar();
}

void CFileSelector::PlaceChildren() {
  for (std::size_t i = 0; i < m_active; ++i) {
    // The position is on the screen, and the negative offset takes the origin off again for
    // drawing: with the origin at 100 and a button offset of 20, the button stands at 120 and
    // draws at 20.
    m_buttons[i]->SetPosition(m_originX + m_offsets[i].x, m_originY + m_offsets[i].y);
    // They draw into the frame surface.
    m_buttons[i]->SetOffset(-m_originX, -m_originY);
  }
}

// One step of the list's keys: up (-1) or down (+1).
void CFileSelector::KeyListStep(int direction) {
  const int first = m_list.GetScrollPos();
  const int count = static_cast<int>(m_names.size());
  if (direction < 0) {
    // The view moves together with the selection at its edge: with rows 4 to 9 shown and row 4
    // selected, both the first shown row and the selection become 3.
    if (m_selectedRow <= first && m_list.IsBarEnabled()) m_list.SetScrollPos(first - 1);
    if (m_selectedRow > 0) --m_selectedRow;
  } else {
    // The same at the lower edge: with rows 4 to 9 shown, a step from row 9 scrolls to 5 and
    // selects 10. From -1 the first step down selects row 0.
    if (m_selectedRow >= first + kVisibleRows - 1 && m_list.IsBarEnabled()) m_list.SetScrollPos(first + 1);
    if (m_selectedRow < count - 1) ++m_selectedRow;
  }
}

void CFileSelector::KeysOnList() {
  const bool anyHeld = Held(kActionUp) || Held(kActionDown) || Held(kActionLeft) || Held(kActionRight);
  // One counter serves the four directions, so changing from one held key to another without a gap
  // does not start the delay again.
  m_keyRepeat = anyHeld ? (m_keyRepeat + 1) & 255 : 0;
  const auto act = [this](int action) {
    // A press acts at once; holding starts to repeat on the eleventh held frame.
    return Pressed(action) || (Held(action) && m_keyRepeat > kKeyRepeatFrames);
  };
  int steps = 0;
  // When several directions act at once the later line wins, so Left overrides the others.
  if (act(kActionUp)) steps = -1;
  if (act(kActionDown)) steps = 1;
  if (act(kActionRight)) steps = kVisibleRows;
  if (act(kActionLeft)) steps = -kVisibleRows;
  if (steps == 0) return;
  // A page is walked as six single steps, so the view follows and the ends hold: with ten names, a
  // page down from row 7 stops at row 9.
  for (int i = 0; i < std::abs(steps); ++i) KeyListStep(steps < 0 ? -1 : 1);
  CopySelectedName();
  GlideToRow(m_selectedRow);
}

void CFileSelector::Accept() {
  if (m_nameBox.GetText().empty()) {
    PlaySound(kRefusedSound);
    return;
  }
  // Moves from idle to accepted, which holds only because Update calls this while m_step is idle.
  // OkStep does the work at the start of the next update.
  ++m_step;
  m_dragging = false;
  PlaySound(kAcceptSound);
}

void CFileSelector::Update() {
  if (!m_listingNotice.empty() && GetState() == POPUP_OPEN && m_step == kStepIdle) {
    // The exchange empties m_listingNotice as it is passed on, so the notice is shown once for a
    // listing.
    OpenWarningText(std::exchange(m_listingNotice, {}));
    m_step = kStepListingNotice;
  }
  // 1-2.
  OkStep();
  // Taken again in each update, since the popup may have moved; hit tests and child positions
  // below work from this copy.
  GetPosition(&m_originX, &m_originY);
  if (m_question || m_notice || m_warning) {
    // The buttons rest under the child popup.
    for (std::size_t i = 0; i < m_active; ++i) m_buttons[i]->HitTest(-1, -1);
    return;
  }

  // 3.
  m_list.SetPosition(m_originX + CFileList::kBarX, m_originY + CFileList::kBarY);
  ListScroll();
  PlaceChildren();
  for (std::size_t i = 0; i < m_active; ++i) m_buttons[i]->Update();
  const int hit = HitArea();

  // 4. Tab steps through the parts, Shift+Tab back.
  if (m_nameBox.GetEditInput().IsPressed(kEditActionTab)) {
    // Adding 3 modulo 4 is one step back without a negative value: from the list (0) it leads to
    // Cancel (3).
    const int focus = Held(kActionShift) ? (m_focus + 3) % 4 : (m_focus + 1) % 4;
    SetFocus(focus, true);
    if (focus == FILE_FOCUS_LIST) GlideToRow(m_selectedRow);
  }
  // 5-7.
  if (m_pointer != nullptr && m_pointer->LeftPressed()) SetFocus(hit, false);
  m_nameBox.Update();
  if (hit == FILE_AREA_LIST || hit == FILE_AREA_NAME) m_dragging = false;

  // 8.
  if (!IsBusy()) {
    if (m_focus == FILE_FOCUS_LIST) KeysOnList();
    if ((m_focus == FILE_FOCUS_OK || m_focus == FILE_FOCUS_CANCEL) && (Pressed(kActionLeft) || Pressed(kActionRight))) {
      SetFocus(m_focus == FILE_FOCUS_OK ? FILE_FOCUS_CANCEL : FILE_FOCUS_OK, true);
    }
    const bool doubleClicked = hit == FILE_AREA_LIST && IsDoubleClick();
    // Decide counts here only for the list and the name box; with the focus on a button, OK and
    // Cancel are taken from the buttons' own clicks.
    const bool decided = (m_focus == FILE_FOCUS_LIST || m_focus == FILE_FOCUS_NAME) && Pressed(kActionDecide);
    if (m_step == kStepIdle && (OkButton().IsClicked() || doubleClicked || decided)) Accept();
    const bool cancel = CancelButton().IsClicked() || (m_pointer != nullptr && m_pointer->RightPressed()) ||
                        Pressed(kActionEscape);
    if (cancel) {
      if (!IsJustCreated() && !IsBusy()) {
        // m_cancelled is left alone, so in a new selector it still holds its initial 1 when the
        // owner asks.
        CloseAfterCancel();
        GlideBack();
      }
      PlaySound(kCancelSound);
    }
  }
  // 9.
  CPopup::Update();
}

void CFileSelector::CloseAfterConfirm() {
  CloseAfterChoice();
  GlideBack();
}

bool CFileSelector::TakeUnlistedName() {
  // The typed text is used as it stands, because no listed spelling matched it. The file system is
  // asked again, since the file may have appeared after the listing or been left out of it.
  const std::string path = m_directory + "\\" + m_nameBox.GetText();
  std::string why;
  if (m_mode == FILE_MODE_FOLDER) {
    if (os::FolderExists(path)) return true;
    why = NoticeText(os::FileExists(path) ? notice_text::kFolderIsAFile : notice_text::kFolderNotFound,
                     {ShownPath(path)});
  } else {
    why = FileAccessNotice(path + m_extension);
    // An empty notice means that nothing stands against taking the file.
    if (why.empty()) return true;
  }
  // The selector stays open for another name once the player has read why.
  OpenWarningText(why);
  m_step = kStepNotice;
  return false;
}

void CFileSelector::OpenWarning(unsigned text) {
  OpenWarningText(NoticeText(text, {ShownPath(DeckPath())}));
}

void CFileSelector::OpenWarningText(const std::string& utf8) {
  // The caller must also set a step that waits for m_warning: Update returns early while the popup
  // exists, and only OkStep resets it.
  m_warning = std::make_unique<CWarningPopup>(m_pointer, OnScreenText(utf8), kChildX, kChildY);
}

bool CFileSelector::ChildClosed(const std::unique_ptr<CPopup>& child) const {
  // False for a null child too, so a step can ask about either popup without knowing which one was
  // opened.
  return child != nullptr && child->GetState() == POPUP_CLOSED;
}

void CFileSelector::ExportDeck() {
  // Must come before the write, so that the edits made in the editor are part of the deck that is
  // written.
  if (g_DeckEditor != nullptr) g_DeckEditor->CommitDeck();
  const int written = m_deckFiles.write ? m_deckFiles.write(DeckPath()) : ERR_BAD_MAGIC;
  if (written == kSaveOk) {
    m_notice = std::make_unique<CNoticePopup>(m_pointer, 0, kChildX, kChildY);
  } else {
    // Nothing was written: the player is told which file, and may try
    // another name.
    OpenWarningText(FailedSaveNotice(FailedSave::kExportedDeck, DeckPath()));
  }
  // Both outcomes wait in the same step; OkStep tells them apart by the popup that exists. A
  // closed notice closes the selector, a closed warning leaves it open.
  m_step = kStepNotice;
}

void CFileSelector::OkStep() {
  switch (m_step) {
    case kStepAccepted:
      switch (m_mode) {
        case FILE_MODE_DECK_IMPORT: {
          // TakeUnlistedName is asked only for a name that is not listed. When it refuses, it has
          // already set kStepNotice, so leaving the switch here is enough.
          if (NameExists() != 1 && !TakeUnlistedName()) break;
          const int result = m_deckFiles.read ? m_deckFiles.read(DeckPath()) : ERR_BAD_MAGIC;
          if (g_DeckEditor != nullptr) {
            // The recorded moves belong to the deck as it was before the read. This runs before
            // the result is looked at, whatever it is.
            g_DeckEditor->Undo().Clear();
            g_DeckEditor->SetCursorRow(DECK_ROW_MAIN);
            g_DeckEditor->SetAreaCursor(1, 0);
          }
          if (result == kSaveOk) {
            CloseAfterConfirm();
            if (g_DeckEditor != nullptr) g_DeckEditor->StartReplaceAnimation(10);
            m_step = kStepIdle;
          } else if (result == ERR_STAMP_MISMATCH) {
            OpenWarning(kTextImportForeign);
            m_step = kStepNotice;
          } else if (result == ERR_DECK_RULES) {
            OpenWarning(kTextImportTrimmed);
            // A step of its own, because here closing the warning also closes the selector, while
            // after the other import warnings it stays open.
            m_step = kStepRulesWarning;
          } else {
            // What the file system says of the file comes first: a file the
            // game may not read is not called damaged.
            const std::string access = FileAccessNotice(DeckPath());
            if (access.empty()) {
              OpenWarning(kTextImportFailed);
            } else {
              OpenWarningText(access);
            }
            m_step = kStepNotice;
          }
          break;
        }
        case FILE_MODE_DECK_EXPORT:
        case FILE_MODE_REPLAY_SAVE:
          if (NameExists() == 1) {
            int x = 0, y = 0;
            GetCentre(&x, &y);
            m_question = std::make_unique<CConfirmPopup>(0, m_pointer, x, y);
            m_step = kStepQuestion;
          } else if (m_mode == FILE_MODE_DECK_EXPORT) {
            ExportDeck();
          } else {
            // No popup is opened for a replay: the next OkStep finds this mode in kStepNotice and
            // confirms the choice. Saving the replay is left to the owner.
            m_step = kStepNotice;
          }
          break;
        case FILE_MODE_REPLAY_LOAD:
        case FILE_MODE_FOLDER:
          if (NameExists() != 1 && !TakeUnlistedName()) break;
          m_cancelled = 0;
          CloseAfterConfirm();
          m_step = kStepIdle;
          break;
        default: m_step = kStepIdle; break;
      }
      break;

    case kStepQuestion: {
      if (!ChildClosed(m_question)) break;
      // Answer 0 is yes. It has to be read before the reset destroys the popup, and the cast holds
      // because m_question is only ever given a CConfirmPopup.
      const bool yes = static_cast<CConfirmPopup*>(m_question.get())->GetAnswer() == 0;
      m_question.reset();
      if (!yes) {
        m_step = kStepIdle;
      } else if (m_mode == FILE_MODE_DECK_EXPORT) {
        ExportDeck();
      } else {
        m_step = kStepNotice;
      }
      break;
    }

    case kStepNotice:
      // The mode is tested before the children, since a replay save reaches this step with neither
      // a warning nor a notice.
      if (m_mode == FILE_MODE_REPLAY_SAVE) {
        m_cancelled = 0;
        CloseAfterConfirm();
        m_step = kStepIdle;
      } else if (ChildClosed(m_warning)) {
        // The selector stays open for another try.
        m_warning.reset();
        m_step = kStepIdle;
      } else if (ChildClosed(m_notice)) {
        m_notice.reset();
        CloseAfterConfirm();
        m_step = kStepIdle;
      }
      break;

    case kStepListingNotice:
      if (!ChildClosed(m_warning)) break;
      m_warning.reset();
      m_step = kStepIdle;
      break;

    case kStepRulesWarning:
      if (!ChildClosed(m_warning)) break;
      m_warning.reset();
      // The trimmed deck is kept: the rows gather and show it.
      if (g_DeckEditor != nullptr) g_DeckEditor->StartReplaceAnimation(1);
      CloseAfterConfirm();
      m_step = kStepIdle;
      break;

    default: break;
  }
}

void CFileSelector::DrawContents(CImage* surface) {
  if (surface == nullptr) return;
  // 1-2.
  if (CImage* frame = FrameImage()) surface->Blt(frame, 0, 0);
  m_list.Draw(surface);

  // 3. Six rows of the names.
  const int first = m_list.GetScrollPos();
  if (CSurface* text = m_listText.GetSurface()) {
    int w = 0, h = 0;
    text->GetSize(&w, &h);
    // Cuts the visible rows out of the full text: at scroll position 4 that is 68 to 170, or to
    // the end of a shorter text. The check below skips a rectangle that comes out empty.
    const Rect source{0, kRowHeight * first, std::min(w, kListTextWidth),
                      std::min(h, kRowHeight * first + kRowHeight * kVisibleRows)};
    if (source.right > source.left && source.bottom > source.top) {
      surface->DrawOpaque(text, kListLeft, kListTop, &source);
    }
  }

  // 4. The selection marker, in two halves around the name.
  const int shownRow = m_selectedRow - first;
  if (m_selectedRow >= 0 && shownRow >= 0 && shownRow < kVisibleRows) {
    CImage* marker = TablePicture(m_images, m_focus == FILE_FOCUS_LIST ? kMarkerFocused : kMarkerUnfocused);
    if (marker != nullptr) {
      int w = 0, h = 0;
      marker->GetSize(&w, &h);
      const int y = kMarkerY + kRowHeight * shownRow;
      const Rect left{0, 0, w / 2, h};
      // The left half ends at kMarkerLeftX whatever the picture's width, as half of it is taken
      // off.
      surface->BltKeyed(marker, kMarkerLeftX - w / 2, y, &left);
      const std::size_t row = static_cast<std::size_t>(m_selectedRow);
      const int t = row < m_nameWidths.size() ? m_nameWidths[row] : 0;
      if (t <= kMarkerRightLimit) {
        const Rect right{w / 2, 0, w, h};
        // A name 100 pixels wide puts the right half at 161.
        surface->BltKeyed(marker, t + kMarkerRightGap, y, &right);
      }
    }
  }

  // 5-6.
  m_nameBox.Draw(surface);
  for (std::size_t i = 0; i < m_active; ++i) m_buttons[i]->Draw(surface);
}

void CFileSelector::Draw(CImage* target) {
  // The frame surface is created from the frame picture's size, so without that picture there is
  // nothing to show.
  if (m_page >= 1 || FrameImage() == nullptr) return;
  DrawFrame(target, &m_surface);
}
