// The game's file dialog: a popup that lists the files of one folder that
// match a pattern (or, to choose a folder, its sub-folders), lets the player
// pick a name from the list or type one, and confirms with its OK button.
//
// In the deck modes it does the work itself: it imports a deck file into the
// deck being edited (the editor's rows are then rebuilt) or exports the
// edited deck into a file, asking before it overwrites one, with a success
// notice and warnings. In the replay and folder modes it only reports the
// choice: its owner waits until it has closed (state POPUP_CLOSED), reads
// IsCancelled() and GetFullPath(), adds its own extension and lets it go.
//
// Names are listed in name order without regard to case; names longer than
// 20 characters are not listed (the name box takes no more). A typed name
// that equals a listed one without regard to case stands for that file, in
// the listed spelling. A typed name that is not listed is taken when the
// file (or, choosing a folder, the folder) is there after all; otherwise a
// warning says why not -- not found, a folder, a file, not readable -- and
// the selector stays open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deck/deck_dialog.h"
#include "deck/scroll_bar.h"
#include "display/surface.h"
#include "display/text/text_markup.h"
#include "platform/files/image_table.h"
#include "shell/widgets/text_input_box.h"

enum FileSelectorMode : int {
  FILE_MODE_DECK_IMPORT = 0,
  FILE_MODE_DECK_EXPORT = 1,
  FILE_MODE_OVERWRITE = 2,  // the overwrite layout; OK does nothing
  FILE_MODE_REPLAY_LOAD = 3,
  FILE_MODE_REPLAY_SAVE = 4,
  FILE_MODE_FOLDER = 5,  // lists sub-folders; as mode 3 on screen, under its own title
};

// What the selector's focus stands on (the Tab key steps through them).
enum FileSelectorFocus : int {
  FILE_FOCUS_LIST = 0,
  FILE_FOCUS_NAME = 1,
  FILE_FOCUS_OK = 2,
  FILE_FOCUS_CANCEL = 3,
};

// The parts under the pointer (HitArea).
enum FileSelectorArea : int {
  FILE_AREA_NONE = -1,
  FILE_AREA_LIST = 0,
  FILE_AREA_NAME = 1,
};

// The pattern of deck files, and of replays.
inline constexpr std::string_view kDeckFilePattern = "*.vdc";
inline constexpr std::string_view kReplayFilePattern = "*.vdr";
// The folder "." stands for the game's common data folder.
inline constexpr std::string_view kCommonFolderName = ".";

// The list's scroll bar, at its place inside the selector's frame (its
// resting arrows are part of the frame).
class CFileList : public CDeckScrollBar {
 public:
  // Inside the selector's frame.
  static constexpr int kBarX = 277;
  static constexpr int kBarY = 73;
  static constexpr std::int32_t kTrackLength = 79;
  static constexpr std::int32_t kPageSize = 6;

  void Setup(std::string_view barLayout) { CDeckScrollBar::Setup(barLayout, kTrackLength, kPageSize); }
  // Drawn into the frame surface.
  int Draw(CImage* target) override {
    DrawAt(target, kBarX, kBarY);
    return 0;
  }
};

// How the deck modes read and write a deck file (the path in, the save
// archive's result out): by default the game's save archive with the
// installation's stamp, reading into deck slot 0 with foreign files allowed
// and writing deck slot 0.
struct DeckFileAccess {
  std::function<int(const std::string& path)> read;
  std::function<int(const std::string& path)> write;
};

class CFileSelector : public CDeckDialog {
 public:
  // The frame's parts (relative to its top-left corner).
  static constexpr int kListLeft = 60;
  static constexpr int kListTop = 76;
  static constexpr int kListRight = 288;
  static constexpr int kListBottom = 178;
  static constexpr int kListTextWidth = 228;
  static constexpr int kRowHeight = 17;
  static constexpr int kVisibleRows = 6;
  static constexpr int kNameLeft = 60;
  static constexpr int kNameTop = 191;
  static constexpr int kNameRight = 409;
  static constexpr int kNameBottom = 205;
  static constexpr ColorRef kNameColor = 0x101010;
  static constexpr int kMaxNameLength = CTextInputBox::kMaxCharacters;
  // The most names the list holds: a folder of more is listed up to them,
  // the first by name, and the player is told that more are there.
  static constexpr std::size_t kMaxListedNames = 1000;
  // Frame pictures: the frame, the selection marker while the list has the
  // focus, and while it has not.
  enum Picture : int { kFrame = 0, kMarkerFocused = 1, kMarkerUnfocused = 2 };
  // Texts of the warnings.
  static constexpr unsigned kTextImportFailed = 4137;
  static constexpr unsigned kTextImportTrimmed = 4138;
  static constexpr unsigned kTextImportForeign = 4139;
  // Where the name box tells that a typed letter cannot be kept: left of the
  // buttons, below the name's label, in the colour of the frame's hints.
  static constexpr int kNoticeLeft = 13;
  static constexpr int kNoticeTop = 214;
  static constexpr int kNoticeRight = 118;
  static constexpr ColorRef kNoticeColor = 0xC0DCE8;

  // Taking the game's mouse; the buttons take the sort key + 1. Not open
  // until Open and then CPopup::Open (the opening animation).
  explicit CFileSelector(CGameMouse* pointer, std::int32_t sortKey = kFileSelectorSortKey);
  ~CFileSelector() override;

  using CPopup::Open;
  // Lays the popup out for the mode, centred on the point, and lists the
  // folder ("." or empty: the common data folder) by the pattern ("*.vdc").
  void Open(int mode, int centreX, int centreY, std::string_view directory, std::string_view pattern);

  void Update() override;
  void Draw(CImage* target) override;
  void PrepareFrameImage(CImage* frame) override { DrawContents(frame); }
  // Composes the frame, the names, the selection, the name box, the bar and
  // the buttons into the frame surface.
  void DrawContents(CImage* surface);
  // The confirm steps, at the start of every update (see the step enum).
  void OkStep();

  // Moves the focus: by the keys (the pointer glides to the part) or by the
  // pointer (a click on the list picks the name under it).
  void SetFocus(int focus, bool byKeys);
  // Glides the pointer to a row of the list.
  void GlideToRow(int row);
  // The selected row's name into the name box.
  void CopySelectedName();
  // The base name of the path into the name box.
  void SetNameFromPath(std::string_view path);
  // Cuts a path to its base name: the part after the last "/" or "\" up to
  // its last dot. Returns the index after the separator, or 0 (and the path
  // is left as it was) when no separator stands after the first character.
  static int StripToBaseName(std::string& path);
  // 2 with an empty name, 1 when a listed name equals it without regard to
  // case, else 0.
  int NameExists() const;
  // The part under the pointer.
  int HitArea() const;
  // The row under the pointer, within the list (0 for an empty list).
  int RowUnderPointer() const;
  // The name under the pointer, over the list.
  std::optional<std::string> FileUnderPointer() const;
  // The wheel over the frame scrolls the list; then the bar's own handling.
  void ListScroll();
  // The width of a listed name for the selection marker.
  int MeasureName(std::string_view name) const;

  // The folder, "/" and the chosen name (as listed, when the typed name
  // equals a listed one without regard to case).
  std::string GetFullPath() const;
  // Replaces how the deck modes reach the deck files.
  void SetDeckFileAccess(DeckFileAccess access) { m_deckFiles = std::move(access); }

  // 1 until a name was confirmed in the replay and folder modes.
  bool IsCancelled() const { return m_cancelled != 0; }

  int GetMode() const { return m_mode; }
  int GetStep() const { return m_step; }
  int GetSelectedRow() const { return m_selectedRow; }
  int GetFocus() const { return m_focus; }
  const std::string& GetDirectory() const { return m_directory; }
  const std::vector<std::string>& GetNames() const { return m_names; }
  const std::vector<int>& GetNameWidths() const { return m_nameWidths; }
  CTextInputBox& NameBox() { return m_nameBox; }
  CFileList& List() { return m_list; }
  CButton& OkButton() { return *m_buttons[0]; }
  CButton& CancelButton() { return *m_buttons[1]; }
  // The child popups of the confirm steps (null when none is shown).
  CPopup* GetQuestion() const { return m_question.get(); }
  CPopup* GetNotice() const { return m_notice.get(); }
  CPopup* GetWarning() const { return m_warning.get(); }
  // The position copy: the popup's top-left corner this frame.
  int GetOriginX() const { return m_originX; }
  int GetOriginY() const { return m_originY; }

 private:
  // The confirm steps: 0 idle, 1 accepted, 2 the overwrite question shown,
  // 3 a notice or warning shown, 4 the deck-rules warning shown (import), 5
  // the warning that the listing left names out, shown when it opened.
  enum Step : int {
    kStepIdle = 0,
    kStepAccepted = 1,
    kStepQuestion = 2,
    kStepNotice = 3,
    kStepRulesWarning = 4,
    kStepListingNotice = 5
  };

  void ListFolder(std::string_view pattern);
  // The folder "." names.
  static std::string CommonFolder();
  // The name the typed one stands for: the listed spelling when it is listed.
  std::string ChosenName() const;
  // The deck file of the chosen name: folder, "\", name, ".vdc".
  std::string DeckPath() const;
  void PlaceChildren();
  void KeyListStep(int direction);
  void KeysOnList();
  void Accept();
  void CloseAfterConfirm();
  // Commits the edited deck and writes it to the chosen file: the success
  // notice, or the warning that it was not written.
  void ExportDeck();
  // A typed name that is not listed, on OK in the import, replay load and
  // folder modes: true when the file (the folder) it names is there to be
  // taken; otherwise the warning that says why not is shown.
  bool TakeUnlistedName();
  // A warning of the deck modes: the text, naming the chosen deck file.
  void OpenWarning(unsigned text);
  void OpenWarningText(const std::string& utf8);
  bool ChildClosed(const std::unique_ptr<CPopup>& child) const;

  CFileList m_list;
  CSurface m_surface;
  int m_mode = -1;
  int m_step = kStepIdle;
  int m_selectedRow = -1;
  int m_originX = 0;
  int m_originY = 0;
  std::vector<int> m_nameWidths;
  int m_keyRepeat = 0;
  std::string m_directory;
  std::string m_extension;  // of the listed files: ".vdc", ".vdr"; none for folders
  CTextInputBox m_nameBox;
  std::vector<std::string> m_names;
  std::string m_listCaption;
  CTextBoxRef m_listText;
  std::unique_ptr<CPopup> m_question;
  std::unique_ptr<CPopup> m_notice;
  std::unique_ptr<CPopup> m_warning;
  // What the listing left out, told once the selector is open.
  std::string m_listingNotice;
  std::int32_t m_cancelled = 1;
  int m_focus = FILE_FOCUS_LIST;
  DeckFileAccess m_deckFiles;
};
