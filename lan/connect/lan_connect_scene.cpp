#include "lan/connect/lan_connect_scene.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "duel_screen/duel_setup.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/headless.h"
#include "engine/flow/net.h"
#include "engine/state/duel.h"
#include "lan/lan_engine_port.h"
#include "lan/lan_session.h"
#include "lan/lan_text.h"
#include "platform/os/codepage.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"
#include "shell/language/language.h"
#include "shell/save/deck_record.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_notices.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"

namespace {

enum : int {
  kSlotBackground = 0,
  kSlotPanel = 1,
  kSlotNameCaption = 3,
  kSlotNameBoxCorner = 4,
  kSlotNameBoxSize = 5,
  kSlotConfirm = 6,
  kSlotFirstRest = 7,
  kSlotChoiceCaption = 8,
  kSlotHostButton = 9,
  kSlotJoinButton = 10,
  kSlotSecondRest = 11,
  kSlotWaiting = 12,
  kSlotNoHost = 13,
  kSlotRow = 14,
  kSlotMoreAbove = 15,
  kSlotMoreBelow = 16,
  kSlotVisibleRows = 17,
  kSlotWords = 18,
};

enum : int { kItemNameBox = 0, kItemConfirm = 1, kItemHost = 2, kItemJoin = 3, kItemFirstRow = 4 };

// Rows of the confirm strip where each of its five bands starts, and its end.
constexpr std::array<int, 6> kConfirmBands = {0, 36, 64, 88, 108, 149};

constexpr std::uint32_t kMoveSound = EffectRequest(0);
constexpr std::uint32_t kConfirmSound = EffectRequest(1);
constexpr std::uint32_t kCancelSound = EffectRequest(2);
constexpr std::uint32_t kRefusedSound = EffectRequest(3);
constexpr std::uint32_t kMusic = StreamRequest(3);
constexpr std::int32_t kMusicFade = 15;

constexpr std::int32_t kLeaveEffect = 32;
constexpr ColorRef kNameColour = 255;  // 0x00BBGGRR: red
// The notice that a typed letter cannot be kept in the name: below the name
// box, in the panel's light ink.
constexpr int kUnkeptNoticeGap = 12;
constexpr ColorRef kUnkeptNoticeColour = 0xC0DCE8;

// Host row labels.
constexpr int kRowFace = 1;
constexpr ColorRef kRowColour = 255;
constexpr int kRowWeight = 700;
constexpr int kRowFontSize = 18;
// Bytes of a host's name in the program's code page, the terminator included.
constexpr int kRowNameBytes = 260;

// The words about connecting inside their frame (the room they have is the
// scene's kWordsWidth x kWordsHeight): their place, size and colour
// (0x00BBGGRR).
constexpr int kWordsLeft = 12, kWordsTop = 24;
constexpr int kWordsSize = 13;
constexpr ColorRef kWordsColour = MakeColorRef(0xEF, 0xE4, 0xFF);
// The other player's name in the words is cut to this many bytes, and
// shorter, in these steps, while the words do not fit their frame.
constexpr std::size_t kShownNameBytes = 32;
constexpr std::size_t kShorterNameStep = 8;
// Stands for the other player in the words until they are shown.
constexpr std::string_view kPeerMark = "\x01";
// Room the host's name leaves on each side of its row: clear of the marks
// at both ends of the selected row's bar.
constexpr int kRowNameMargin = 30;

// What the player reads when a join fails, by what the transport saw.
struct FailureWords {
  os::NetConnectFailure failure;
  unsigned words;
};
constexpr FailureWords kFailureWords[] = {
    {os::NetConnectFailure::kUnreachable, lan_words::kUnreachable},
    {os::NetConnectFailure::kRefused, lan_words::kDuelClosed},
    {os::NetConnectFailure::kNoAnswer, lan_words::kNoAnswer},
    {os::NetConnectFailure::kClosed, lan_words::kClosedWithoutAWord},
    {os::NetConnectFailure::kSessionFull, lan_words::kSeatTaken},
    {os::NetConnectFailure::kOtherApplication, lan_words::kOtherGame},
    {os::NetConnectFailure::kNotOurs, lan_words::kNotThisGame},
};

unsigned WordsOfFailure(os::NetConnectFailure failure) {
  for (const FailureWords& f : kFailureWords) {
    if (f.failure == failure) return f.words;
  }
  return lan_words::kClosedWithoutAWord;
}

// A name from the network as the words show it (UTF-8): cut to a length the
// frame can hold, and never read as markup ("<B>" stays as typed).
std::string ShownName(std::string_view codePageName, std::size_t maxBytes = kShownNameBytes) {
  return os::DecodeToUtf8(os::TextCodePage(), NameInMarkup(codePageName, maxBytes));
}

std::string DottedAddress(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
         std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::function<LanConnectParts()>& PartsSource() {
  static std::function<LanConnectParts()> source;
  return source;
}

int PointX(std::int32_t value) { return value / 1000; }
int PointY(std::int32_t value) { return value % 1000; }

bool Inside(int px, int py, int left, int top, int w, int h) {
  return px >= left && px < left + w && py >= top && py < top + h;
}

bool ConfirmPressed() {
  return (g_Mouse != nullptr && g_Mouse->LeftPressed()) || (g_Input != nullptr && g_Input->IsPressed(kActionDecide));
}
bool CancelPressed() {
  return (g_Mouse != nullptr && g_Mouse->RightPressed()) || (g_Input != nullptr && g_Input->IsPressed(kActionCancel));
}
bool KeyPressed(int action) { return g_Input != nullptr && g_Input->IsPressed(action); }

// The host's name of a list entry in the program's code page; empty when it
// has none.
std::string EntryName(const LanHostEntry& entry) {
  std::array<char, kRowNameBytes> name{};
  const std::u16string& wide = entry.answer.sessionName;
  if (wide.empty()) return {};
  WideToAnsi(name.data(), wide.c_str(), kRowNameBytes);
  return std::string(name.data());
}

}  // namespace

// ---- Settings ----------------------------------------------------------------------

LanSettings LoadLanSettings(RegistryStore& registry) {
  LanSettings settings;
  settings.playerName = DefaultPlayerName();
  if (std::string name; registry.ReadString(kRegistrySystemKey, kRegPlayerName, name) == os::kSettingsOk) {
    settings.playerName = std::move(name);
  }
  settings.hostName = std::string(kDefaultHostName);
  if (std::string host; registry.ReadString(kRegistrySystemKey, kRegHostName, host) == os::kSettingsOk) {
    settings.hostName = std::move(host);
  }
  std::uint32_t port = kDefaultPortNo;
  if (registry.ReadDword(kRegistrySystemKey, kRegPortNo, port) != os::kSettingsOk || port < 1 || port > 65535) {
    port = kDefaultPortNo;
  }
  settings.port = port;
  return settings;
}

long SaveLanSettings(RegistryStore& registry, const LanSettings& settings) {
  const long results[] = {registry.WriteString(kRegistrySystemKey, kRegPlayerName, settings.playerName),
                          registry.WriteString(kRegistrySystemKey, kRegHostName, settings.hostName),
                          registry.WriteDword(kRegistrySystemKey, kRegPortNo, settings.port)};
  for (const long result : results) {
    if (result != os::kSettingsOk) return result;
  }
  return os::kSettingsOk;
}

void SetLanConnectPartsSource(std::function<LanConnectParts()> source) { PartsSource() = std::move(source); }

std::unique_ptr<CScene> MakeLanConnectScene(int) {
  return std::make_unique<CLanConnectScene>(PartsSource() ? PartsSource()() : LanConnectParts{});
}

// ---- The scene -----------------------------------------------------------------------

CLanConnectScene::CLanConnectScene(LanConnectParts parts) : m_parts(std::move(parts)) {}
CLanConnectScene::~CLanConnectScene() = default;

int CLanConnectScene::EasedOffset(int a, int b, int i) {
  BuildCosTable();
  const std::int64_t weight = 65536 - static_cast<std::int64_t>(CosOfAngle((8 * i) % 512));
  return static_cast<int>((weight * (a - b)) >> 17) - a;
}

int CLanConnectScene::ConfirmBand(int state, int counter) {
  if (state <= kNameEntry) return 4;
  if (state == kSlideIn) return 3 - std::min(counter / 2, 3);
  return 0;
}

int CLanConnectScene::SlotX(int slot) const { return PointX(m_layout.GetValue(slot)); }
int CLanConnectScene::SlotY(int slot) const { return PointY(m_layout.GetValue(slot)); }

void CLanConnectScene::ImageSize(int slot, int* w, int* h) const {
  *w = 0;
  *h = 0;
  if (CImage* image = TablePicture(const_cast<CLocalizedImageTable&>(m_layout), slot)) image->GetSize(w, h);
}

void CLanConnectScene::RowGeometry(int* left, int* top, int* w, int* h) const {
  ImageSize(kSlotRow, w, h);
  *left = SlotX(kSlotPanel) + SlotX(kSlotRow);
  *top = SlotY(kSlotRow) + m_panelOffset;
}

int CLanConnectScene::VisibleRows() const {
  const int count = m_layout.GetValue(kSlotVisibleRows);
  return count > 0 ? count : 1;
}

int CLanConnectScene::RowCount() const { return static_cast<int>(m_rows.size()); }

void CLanConnectScene::ScrollTo(int row) {
  const int visible = VisibleRows();
  if (row < m_firstRow) m_firstRow = row;
  if (row >= m_firstRow + visible) m_firstRow = row - visible + 1;
  ClampFirstRow();
}

// The view never begins below the last full page: a list that shrinks while
// scrolled down shows its last rows, not an empty page.
void CLanConnectScene::ClampFirstRow() {
  m_firstRow = std::clamp(m_firstRow, 0, std::max(RowCount() - VisibleRows(), 0));
}

int CLanConnectScene::NextHostRow(int from, int step) const {
  for (int i = from + step; i >= 0 && i < RowCount(); i += step) {
    if (m_rows[static_cast<std::size_t>(i)]->id != 0) return i;
  }
  return -1;
}

void CLanConnectScene::Enter() {
  if (g_Input != nullptr) g_Input->Lock();
  if (g_Mouse != nullptr) g_Mouse->Lock();
  m_layout.LoadFromDataFolder(kLanConnectLayout);
  m_state = kStart;
  m_direction = 0;
  m_counter = 0;
  m_selectedRow = -1;
  m_firstRow = 0;
  m_choice = -1;
  m_nextScene = -1;
  m_panelOffset = -m_layout.GetValue(kSlotPanel) % 1000;
  if (g_Registry != nullptr) {
    m_settings = LoadLanSettings(*g_Registry);
  } else {
    m_settings = LanSettings{DefaultPlayerName(), std::string(kDefaultHostName), kDefaultPortNo};
  }
  if (IsSystemFileForeign() && g_SaveArchive != nullptr) {
    const std::string& trunk = g_SaveArchive->TrunkFolder();
    if (const auto slash = trunk.rfind('/'); slash != std::string::npos) m_settings.playerName = trunk.substr(slash + 1);
  }
  const std::int32_t corner = m_layout.GetValue(kSlotNameBoxCorner);
  const std::int32_t farCorner = corner + m_layout.GetValue(kSlotNameBoxSize);
  m_nameBox.SetBounds(PointX(corner), PointY(corner), PointX(farCorner), PointY(farCorner));
  m_nameBox.SetColor(kNameColour);
  m_nameBox.SetUnkeptNotice(OnScreenText(NoticeText(CTextInputBox::kUnkeptNoticeText)), PointX(corner),
                            PointY(farCorner) + kUnkeptNoticeGap, PointX(farCorner), kUnkeptNoticeColour);
  m_nameBox.SetText(m_settings.playerName);
  PlaySound(kMusic, kMusicFade);
}

bool CLanConnectScene::ItemPoint(int item, int* x, int* y) const {
  int w = 0, h = 0;
  switch (item) {
    case kItemNameBox: {
      const std::int32_t farCorner = m_layout.GetValue(kSlotNameBoxCorner) + m_layout.GetValue(kSlotNameBoxSize);
      *x = PointX(farCorner);
      *y = PointY(farCorner);
      return true;
    }
    case kItemConfirm:
      ImageSize(kSlotConfirm, &w, &h);
      *x = SlotX(kSlotConfirm) + w / 2;
      *y = SlotY(kSlotConfirm) + h / 2;
      return true;
    case kItemHost:
    case kItemJoin: {
      const int slot = item == kItemHost ? kSlotHostButton : kSlotJoinButton;
      ImageSize(slot, &w, &h);
      *x = PointX(m_layout.GetValue(kSlotPanel) + m_layout.GetValue(slot)) + w / 2;
      *y = SlotY(slot) + m_panelOffset + h / 2;
      return true;
    }
    default:
      break;
  }
  const int row = item - kItemFirstRow;
  if (row < m_firstRow || row >= std::min(RowCount(), m_firstRow + VisibleRows())) return false;
  int left = 0, top = 0;
  RowGeometry(&left, &top, &w, &h);
  *x = left + w / 2;
  *y = top + (row - m_firstRow) * h + h / 2;
  return true;
}

void CLanConnectScene::GlideToItem(int item) {
  // A host row out of the list's view scrolls into it first.
  if (item >= kItemFirstRow && item - kItemFirstRow < RowCount()) ScrollTo(item - kItemFirstRow);
  int x = 0, y = 0;
  if (g_CursorLayer != nullptr && ItemPoint(item, &x, &y)) g_CursorLayer->GlideIfKeyInput(x, y);
}

void CLanConnectScene::Step() {
  int px = -1, py = -1;
  if (g_Mouse != nullptr) g_Mouse->GetPosition(&px, &py);
  switch (m_state) {
    case kStart:
      m_state = kNameEntry;
      m_direction = 0;
      m_counter = 0;
      m_nameBox.SetActive(true);
      m_nameBox.SetCaret(m_nameBox.GetLength());
      GlideToItem(kItemNameBox);
      break;
    case kNameEntry:
      StepNameEntry(px, py);
      break;
    case kSlideIn:
      m_panelOffset = EasedOffset(SlotY(kSlotPanel), SlotY(kSlotFirstRest), m_counter);
      if (++m_counter >= kSlideFrames) {
        m_state = kHostOrJoin;
        m_counter = 0;
        m_direction = 0;
      }
      break;
    case kHostOrJoin:
      StepHostOrJoin(px, py);
      break;
    case kSlide: {
      const int first = SlotY(kSlotFirstRest), second = SlotY(kSlotSecondRest);
      m_panelOffset = m_direction == 0 ? EasedOffset(first, second, m_counter) : EasedOffset(second, first, m_counter);
      if (++m_counter >= kSlideFrames) {
        m_state = m_direction == 0 ? kOpenRole : kHostOrJoin;
        m_direction = 0;
        m_counter = 0;
      }
      break;
    }
    case kOpenRole:
      StepOpenRole();
      break;
    case kHostList:
      StepHostList(px, py);
      break;
    case kConnected:
      StepConnected();
      break;
    default:
      break;
  }
}

void CLanConnectScene::StepNameEntry(int px, int py) {
  m_nameBox.Update();
  if (KeyPressed(kActionUp)) {
    GlideToItem(kItemNameBox);
  } else if (KeyPressed(kActionDown)) {
    GlideToItem(kItemConfirm);
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  m_nameBox.GetBounds(&left, &top, &right, &bottom);
  if (g_Mouse != nullptr && g_Mouse->LeftPressed() && px >= left && px < right && py >= top && py < bottom) {
    m_nameBox.SetCaretFromX(px);
  }
  int w = 0, h = 0;
  ImageSize(kSlotConfirm, &w, &h);
  const bool clicked = g_Mouse != nullptr && g_Mouse->LeftPressed() &&
                       Inside(px, py, SlotX(kSlotConfirm), SlotY(kSlotConfirm), w, h);
  if ((clicked || KeyPressed(kActionDecide)) && !m_nameBox.GetText().empty()) {
    m_settings.playerName = m_nameBox.GetText();
    m_nameBox.SetActive(false);
    m_state = kSlideIn;
    m_counter = 0;
    PlaySound(kConfirmSound);
  }
  if (CancelPressed()) {
    m_nextScene = SCENE_MAIN_MENU;
    PlaySound(kCancelSound);
  }
}

void CLanConnectScene::StepHostOrJoin(int px, int py) {
  if (m_counter == 0) {
    m_counter = 1;
    if (g_LanSession == nullptr || g_LanSession->Open() != kLanOk) {
      if (m_parts.showMessage) m_parts.showMessage(NoticeText(lan_words::kNetworkNotOpened));
      m_nextScene = SCENE_MAIN_MENU;
      return;
    }
    GlideToItem(kItemHost);
  }
  if (KeyPressed(kActionLeft)) {
    GlideToItem(kItemHost);
    PlaySound(kMoveSound);
  } else if (KeyPressed(kActionRight)) {
    GlideToItem(kItemJoin);
    PlaySound(kMoveSound);
  }
  m_choice = -1;
  for (int i = 0; i < 2; ++i) {
    const int slot = kSlotHostButton + i;
    int w = 0, h = 0;
    ImageSize(slot, &w, &h);
    if (!Inside(px, py, SlotX(kSlotFirstRest) + SlotX(slot), SlotY(slot) + m_panelOffset, w, h)) continue;
    m_choice = i == 0 ? 1 : 0;
    if (ConfirmPressed()) {
      m_words.clear();
      m_state = kSlide;
      m_direction = 0;
      m_counter = 0;
      PlaySound(kConfirmSound);
    }
  }
  if (CancelPressed()) {
    // The session stays open; the next Open closes it.
    m_nextScene = SCENE_MAIN_MENU;
    PlaySound(kCancelSound);
  }
}

void CLanConnectScene::SlideBack() {
  m_state = kSlide;
  m_direction = -1;
  m_counter = 0;
}

void CLanConnectScene::StepOpenRole() {
  LanResult result = 1;
  if (g_LanSession != nullptr) {
    result = m_choice != 0 ? g_LanSession->Host(m_settings.playerName, m_settings.port)
                           : g_LanSession->Search(m_settings.hostName, m_settings.port);
  }
  m_direction = 0;
  m_counter = 0;
  if (result != kLanOk) {
    if (m_choice != 0) {
      m_words = NoticeText(lan_words::kHostNotOpened, {std::to_string(m_settings.port)});
    } else if (m_settings.hostName.empty()) {
      m_words = NoticeText(lan_words::kSearchNotStarted);
    } else {
      m_words = NoticeText(lan_words::kSearchNotStartedAt, {ShownName(m_settings.hostName)});
    }
    SlideBack();
    return;
  }
  if (m_choice == 0) {
    // Rows of an earlier search name hosts that may be gone: they stay in
    // place but show nothing until this search finds hosts again.
    ForgetRows();
  }
  m_state = m_choice != 0 ? kConnected : kHostList;
}

void CLanConnectScene::ForgetRows() {
  m_rows.clear();
  m_regatherFrames = 0;
}

std::size_t CLanConnectScene::HostPlace(const os::NetGuid& instance) {
  auto at = std::find(m_hostOrder.begin(), m_hostOrder.end(), instance);
  if (at == m_hostOrder.end()) at = m_hostOrder.insert(m_hostOrder.end(), instance);
  return static_cast<std::size_t>(at - m_hostOrder.begin());
}

bool CLanConnectScene::IsClosedHost(const os::NetGuid& instance) const {
  return std::find(m_closedHosts.begin(), m_closedHosts.end(), instance) != m_closedHosts.end();
}

// The hosts that answer, one row each from the top in the order this screen
// first showed them: a host that has gone leaves no gap, and a host whose
// game port turned a join away shows no more. A row keeps its label while
// its host keeps its name. While a new search gathers the hosts again (after
// a failed join), the rows of the hosts it has not heard yet keep their
// places, empty, so that no host moves under the pointer.
void CLanConnectScene::RefreshRows() {
  if (g_LanSession == nullptr) return;
  const LanHostList* list = g_LanSession->LockHostList();
  if (list != nullptr) {
    CLinkedPtrVector<LanHostRow> rows;
    for (const LanHostEntry& entry : *list) {
      if (!entry.valid || IsClosedHost(entry.answer.instance)) continue;
      const auto kept = std::find_if(m_rows.begin(), m_rows.end(), [&entry](const CLinkedPtr<LanHostRow>& row) {
        return row->instance == entry.answer.instance;
      });
      const bool fresh = kept == m_rows.end();
      if (fresh) {
        rows.PushOwned(new LanHostRow)->instance = entry.answer.instance;
      } else {
        rows.push_back(*kept);
      }
      LanHostRow& row = *rows.back();
      row.id = entry.id;
      row.address = DottedAddress(entry.answer.address);
      std::string name = EntryName(entry);
      if (fresh || name != row.name) {
        row.name = std::move(name);
        RenderRowLabel(row);
      }
    }
    if (m_regatherFrames > 0) {
      for (const auto& earlier : m_rows) {
        const bool heard = std::any_of(rows.begin(), rows.end(),
                                       [&](const auto& row) { return row->instance == earlier->instance; });
        if (!heard && !IsClosedHost(earlier->instance)) {
          rows.push_back(earlier);
          rows.back()->id = 0;
        }
      }
    }
    std::vector<std::pair<std::size_t, CLinkedPtr<LanHostRow>>> placed;
    for (const auto& row : rows) placed.emplace_back(HostPlace(row->instance), row);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_rows.clear();
    for (auto& [place, row] : placed) m_rows.push_back(row);
    // Bounded: the hosts no row shows any more give way.
    if (m_hostOrder.size() > kRememberedHosts) {
      std::erase_if(m_hostOrder, [this](const os::NetGuid& known) {
        return std::none_of(m_rows.begin(), m_rows.end(), [&](const auto& row) { return row->instance == known; });
      });
    }
  }
  g_LanSession->UnlockHostList();
  ClampFirstRow();
}

void CLanConnectScene::RenderRowLabel(LanHostRow& row) {
  int left = 0, top = 0, w = 0, h = 0;
  RowGeometry(&left, &top, &w, &h);
  row.label.Release();
  row.label.label.SetFace(FontSizeForLanguage(kRowFace));
  row.label.label.SetTextColor(kRowColour);
  row.label.label.SetShadowColor(-1);
  row.label.label.SetWeight(kRowWeight);
  row.label.label.SetFontSize(kRowFontSize);
  // A name may be 259 characters long: what does not fit its row ends in "...".
  row.label.label.SetText(FitToWidth(row.label.label, row.name, w - 2 * kRowNameMargin));
  row.label.RenderPlain();
}

void CLanConnectScene::StepHostList(int px, int py) {
  if (m_counter == 0) {
    m_firstRow = 0;
    ++m_counter;
  }
  RefreshRows();
  if (m_regatherFrames > 0) --m_regatherFrames;
  ForgetToldWordsOnChange();
  // The list waits for a pick: the words say how, unless they tell why a
  // join failed.
  if (m_words.empty()) m_words = JoinListWords();
  // The pointer goes to the first row as soon as the list has one: at once
  // over the rows of an earlier search, else when the first host answers.
  if (m_counter == 1 && RowCount() > 0) {
    GlideToItem(kItemFirstRow + std::max(NextHostRow(-1, 1), 0));
    ++m_counter;
  }
  if (CancelPressed()) {
    if (g_LanSession != nullptr) {
      g_LanSession->CancelSearch();
      g_LanSession->Close();
    }
    PlaySound(kCancelSound);
    m_words.clear();
    SlideBack();
    return;
  }
  // The wheel scrolls the list when it holds more hosts than it shows.
  if (g_Mouse != nullptr && g_Mouse->GetWheelDelta() != 0) {
    m_firstRow -= g_Mouse->GetWheelDelta();
    ClampFirstRow();
    g_Mouse->ConsumeWheel();
  }
  m_selectedRow = RowAt(px, py);
  // Keys step from host to host, over rows left empty by hosts gone; with no
  // row picked, down goes to the first host (or the first row's place).
  if (KeyPressed(kActionDown)) {
    int next = NextHostRow(m_selectedRow, 1);
    if (next < 0 && m_selectedRow < 0 && RowCount() > 0) next = 0;
    if (next >= 0) {
      GlideToItem(kItemFirstRow + next);
      PlaySound(kMoveSound);
    }
  } else if (KeyPressed(kActionUp) && m_selectedRow >= 0) {
    if (const int previous = NextHostRow(m_selectedRow, -1); previous >= 0) {
      GlideToItem(kItemFirstRow + previous);
      PlaySound(kMoveSound);
    }
  }
  if (m_selectedRow >= 0 && ConfirmPressed() && g_LanSession != nullptr) {
    const LanHostRow& row = *m_rows[static_cast<std::size_t>(m_selectedRow)];
    m_peerName = row.name;
    m_peerAddress = row.address;
    m_pickedHost = row.instance;
    if (g_LanSession->Connect(m_settings.playerName, row.id) == kLanOk) {
      m_words = PeerWords(lan_words::kWaitingForAnswer);
      m_state = kConnected;
      m_counter = 0;
      PlaySound(kConfirmSound);
    } else {
      // The host went silent (or was replaced) since it answered.
      TellBesideList(JoinSentences({PeerWords(lan_words::kDuelClosed), NoticeText(lan_words::kPickAgain)}));
      PlaySound(kRefusedSound);
    }
  }
}

std::string CLanConnectScene::PeerWords(unsigned id) { return NoticeText(id, {kPeerMark}); }

std::string CLanConnectScene::JoinListWords() {
  return JoinSentences({NoticeText(lan_words::kPickADuel), NoticeText(lan_words::kClickOrEnterJoins)});
}

std::string CLanConnectScene::PeerText(std::size_t nameBytes) const {
  if (m_peerName.empty()) return m_peerAddress;
  const std::string name = ShownName(m_peerName, nameBytes);
  return m_peerAddress.empty() ? name : name + " (" + m_peerAddress + ")";
}

std::string CLanConnectScene::WordsNaming(std::size_t nameBytes) const {
  std::string words = m_words;
  const std::string peer = PeerText(nameBytes);
  for (std::size_t at = words.find(kPeerMark); at != std::string::npos; at = words.find(kPeerMark, at + peer.size())) {
    words.replace(at, kPeerMark.size(), peer);
  }
  return words;
}

std::string CLanConnectScene::GetWords() const { return WordsNaming(kShownNameBytes); }

void CLanConnectScene::TellBesideList(std::string words) {
  m_words = std::move(words);
  m_toldBesideList = ToldBesideList{m_words, 0, ShownHostIds()};
}

std::vector<int> CLanConnectScene::ShownHostIds() const {
  std::vector<int> ids;
  for (const auto& row : m_rows) {
    if (row->id != 0) ids.push_back(row->id);
  }
  return ids;
}

// A failed join's words stand beside the list they were told with; once
// read, a list that has changed (hosts come or gone) takes them away.
void CLanConnectScene::ForgetToldWordsOnChange() {
  if (!m_toldBesideList) return;
  ToldBesideList& told = *m_toldBesideList;
  if (told.words != m_words) {
    m_toldBesideList.reset();
    return;
  }
  if (++told.frames < kFailureReadFrames || ShownHostIds() == told.hosts) return;
  m_words.clear();
  m_toldBesideList.reset();
}

int CLanConnectScene::RowAt(int px, int py) const {
  int left = 0, top = 0, w = 0, h = 0;
  RowGeometry(&left, &top, &w, &h);
  if (h <= 0 || px < left || px >= left + w || py < top) return -1;
  const int row = m_firstRow + (py - top) / h;
  if (row >= std::min(RowCount(), m_firstRow + VisibleRows())) return -1;
  return m_rows[static_cast<std::size_t>(row)]->id != 0 ? row : -1;
}

bool CLanConnectScene::HandshakeStep() {
  engine::Duel& duel = *m_parts.duel;
  const engine::DuelServices saved = duel.io;
  SessionLanPort port(*g_LanSession);
  engine::HeadlessScreen screen;
  screen.seed = m_parts.setup != nullptr ? m_parts.setup->seed : 0;
  duel.io.lan = &port;
  duel.io.screen = &screen;
  const bool done = engine::net_start_handshake(duel) != 0;
  if (m_parts.setup != nullptr) m_parts.setup->seed = screen.seed;
  duel.io = saved;
  return done;
}

void CLanConnectScene::StepConnected() {
  const bool hosting = m_choice != 0;
  if (m_counter != 0 && CancelPressed()) {
    CancelConnecting();
    return;
  }
  switch (m_counter) {
    case 0:
      if (m_parts.duel != nullptr) engine::net_reset(*m_parts.duel);
      m_counter = 1;
      break;
    case 1:
      if (LanBothPlayersPresent() == 1) {
        m_counter = 2;
      } else if (g_LanSession != nullptr && g_LanSession->TakeRemoteProtocolBreak()) {
        // Welcomed, and what came next was not this game's.
        if (hosting) m_peerName = g_LanSession->GetPlayerName(1);
        ConnectionFailed(PeerWords(lan_words::kNotThisGame));
      } else if (!hosting && g_LanSession != nullptr && g_LanSession->JoinFailure()) {
        const os::NetConnectFailure failure = *g_LanSession->JoinFailure();
        // A host that still answers the search while its game port takes no
        // one would only turn the next join away too.
        if (failure == os::NetConnectFailure::kRefused) m_closedHosts.push_back(m_pickedHost);
        ConnectionFailed(PeerWords(WordsOfFailure(failure)));
      } else if (!hosting && g_LanSession != nullptr && g_LanSession->RemoteLeft()) {
        // Welcomed, and gone again before the exchange began.
        ConnectionFailed(PeerWords(GoneWords()));
      }
      break;
    case 2: {
      const std::string remote = g_LanSession != nullptr ? g_LanSession->GetPlayerName(1) : std::string();
      duel_screen::g_LanPlayerNames[0] = m_settings.playerName;
      duel_screen::g_LanPlayerNames[1] = remote;
      // A joiner goes on naming the host as its row did.
      if (hosting) {
        m_peerName = remote;
        m_peerAddress.clear();
      }
      m_words = PeerWords(lan_words::kWaitingForDeck);
      if (m_parts.setupLanDuel) m_parts.setupLanDuel();
      if (m_parts.duel != nullptr) m_parts.duel->rec.decks[0] = g_DeckSlots[0];
      m_counter = 3;
      break;
    }
    case 3:
      if (m_parts.duel == nullptr || g_LanSession == nullptr) {
        ConnectionFailed(PeerWords(lan_words::kLeftBeforeTheDuel));
      } else if (HandshakeStep()) {
        if (!engine::net_link_broken(*m_parts.duel)) {
          g_DeckSlots[1] = m_parts.duel->rec.decks[1];
          m_counter = 4;
        } else {
          // The peer broke the protocol (its link dropped for it, or still
          // linked after the engine's abort); else it has gone.
          const bool linked = g_LanSession->TakeRemoteProtocolBreak() || g_LanSession->PlayerCount() == 2;
          ConnectionFailed(PeerWords(linked ? lan_words::kNotThisGame : GoneWords()));
        }
      } else {
        // Its deck, then (for a joiner) the duel's seed.
        const bool seedNext = (m_parts.duel->rec.net.flags & engine::net_flag::kHandshakeStepMask) >= 2;
        m_words = PeerWords(seedNext && !hosting ? lan_words::kWaitingForStart : lan_words::kWaitingForDeck);
      }
      break;
    default:
      m_nextScene = SCENE_JANKEN;
      break;
  }
}

unsigned CLanConnectScene::GoneWords() {
  const bool silent = g_LanSession != nullptr && g_LanSession->RemoteFellSilent();
  return silent ? lan_words::kStoppedAnswering : lan_words::kLeftBeforeTheDuel;
}

void CLanConnectScene::CancelConnecting() {
  PlaySound(kCancelSound);
  if (m_choice == 0) {
    BackToList({});
    return;
  }
  if (g_LanSession != nullptr) g_LanSession->Close();
  m_words.clear();
  SlideBack();
}

void CLanConnectScene::ConnectionFailed(const std::string& why) {
  PlaySound(kRefusedSound);
  if (m_choice == 0) {
    BackToList(JoinSentences({why, NoticeText(lan_words::kPickAgain)}));
    return;
  }
  // The host goes on hosting; the peer that failed it is dropped, so that
  // the next joiner takes the seat.
  if (g_LanSession != nullptr) g_LanSession->DropRemotePlayer();
  m_words = JoinSentences({why, NoticeText(lan_words::kOpenAgain)});
  m_counter = 0;
}

void CLanConnectScene::BackToList(std::string words) {
  m_words = std::move(words);
  // A fresh search: the host that failed shows again only while it answers
  // and has a free seat. The list stays as it was scrolled, each host in its
  // row, and the pointer where it is.
  if (g_LanSession != nullptr && g_LanSession->Open() == kLanOk &&
      g_LanSession->Search(m_settings.hostName, m_settings.port) == kLanOk) {
    for (const auto& row : m_rows) row->id = 0;
    m_regatherFrames = kRegatherFrames;
    TellBesideList(m_words);
    m_state = kHostList;
    m_counter = 2;
    return;
  }
  SlideBack();
}

// ---- Drawing -------------------------------------------------------------------------

void CLanConnectScene::DrawScreen(CImage* target) {
  auto picture = [this](int slot) { return TablePicture(m_layout, slot); };
  if (CImage* background = picture(kSlotBackground)) target->Blt(background, 0, 0);
  if (CImage* panel = picture(kSlotPanel)) target->Blt(panel, SlotX(kSlotPanel), m_panelOffset);
  m_nameBox.Draw(target);
  if (CImage* strip = picture(kSlotConfirm)) {
    const int band = ConfirmBand(m_state, m_counter);
    const Rect source{0, kConfirmBands[static_cast<std::size_t>(band)], 0,
                      kConfirmBands[static_cast<std::size_t>(band) + 1]};
    int w = 0, h = 0;
    strip->GetSize(&w, &h);
    const Rect bandRect{0, source.top, w, std::min(source.bottom, h)};
    if (bandRect.bottom > bandRect.top) {
      target->BltKeyed(strip, SlotX(kSlotConfirm), SlotY(kSlotConfirm) + bandRect.top, &bandRect);
    }
  }
  if (m_choice != -1) {
    const int slot = m_choice == 1 ? kSlotHostButton : kSlotJoinButton;
    if (CImage* lit = picture(slot)) target->Blt(lit, SlotX(kSlotPanel) + SlotX(slot), SlotY(slot) + m_panelOffset);
  }
  if (m_state >= kOpenRole) {
    if (m_choice != 0) {
      if (m_state == kConnected && m_counter <= 1) {
        if (CImage* waiting = picture(kSlotWaiting)) target->BltKeyed(waiting, SlotX(kSlotWaiting), SlotY(kSlotWaiting));
      }
    } else {
      bool drawn = false;
      int left = 0, top = 0, w = 0, h = 0;
      RowGeometry(&left, &top, &w, &h);
      CImage* highlight = picture(kSlotRow);
      const bool lit = m_state == kHostList || (g_FrameCounter & 2) != 0;
      const int end = std::min(RowCount(), m_firstRow + VisibleRows());
      for (int i = m_firstRow; i < end; ++i) {
        LanHostRow& row = *m_rows[static_cast<std::size_t>(i)];
        if (row.id == 0) continue;
        const int y = top + (i - m_firstRow) * h;
        if (i == m_selectedRow && lit && highlight != nullptr) target->DrawOpaque(highlight, left, y);
        target->DrawAnchored(&row.label, left + w / 2, y + h / 2, ANCHOR_CENTRE, 256);
        drawn = true;
      }
      if (!drawn && !AnyHostOutOfView()) {
        if (CImage* none = picture(kSlotNoHost)) target->BltKeyed(none, SlotX(kSlotNoHost), SlotY(kSlotNoHost));
      }
      // Marks above and below the list while hosts lie beyond its view.
      const auto mark = [&](int slot, bool shown) {
        CImage* arrow = picture(slot);
        if (shown && arrow != nullptr) {
          target->DrawOpaque(arrow, SlotX(kSlotPanel) + SlotX(slot), SlotY(slot) + m_panelOffset);
        }
      };
      mark(kSlotMoreAbove, NextHostRow(m_firstRow, -1) >= 0);
      mark(kSlotMoreBelow, NextHostRow(end - 1, 1) >= 0);
    }
  }
  DrawWords(target);
  if (m_state == kNameEntry) {
    if (CImage* caption = picture(kSlotNameCaption)) target->Blt(caption, SlotX(kSlotNameCaption), SlotY(kSlotNameCaption));
  } else if (m_state == kHostOrJoin) {
    if (CImage* caption = picture(kSlotChoiceCaption)) {
      target->Blt(caption, SlotX(kSlotChoiceCaption), SlotY(kSlotChoiceCaption));
    }
  }
}

// The words in their frame: the other player's name gives way (shorter,
// then only "...") until they fit it.
void CLanConnectScene::LayOutWords() {
  for (std::size_t nameBytes = kShownNameBytes;; nameBytes -= std::min(nameBytes, kShorterNameStep)) {
    m_wordsShown = OnScreenText(WordsNaming(nameBytes));
    CreateMarkupState(m_wordsState);
    m_wordsState->SetText(m_wordsShown.c_str());
    m_wordsState->face = FontSizeForLanguage(kRowFace);
    m_wordsState->widthLimit = kWordsWidth;
    m_wordsState->SetBaseSize(kWordsSize);
    m_wordsState->lineSpacing = 3;
    m_wordsState->lineHeight = kWordsSize + 3;
    m_wordsState->color = kWordsColour;
    m_wordsBox.SetState(*m_wordsState);
    m_wordsBox.Layout();
    m_wordsBox.Reveal(-1);
    int w = 0, h = 0;
    GetWordsSize(&w, &h);
    if ((w <= kWordsWidth && h <= kWordsHeight) || nameBytes == 0) return;
  }
}

void CLanConnectScene::GetWordsSize(int* w, int* h) {
  *w = *h = 0;
  if (CSurface* words = m_wordsBox.GetSurface()) words->GetSize(w, h);
}

void CLanConnectScene::DrawWords(CImage* target) {
  if (m_words.empty() || m_state <= kNameEntry) return;
  if (const std::string words = GetWords(); words != m_wordsLaidOut) {
    m_wordsLaidOut = words;
    LayOutWords();
  }
  const int left = SlotX(kSlotWords), top = SlotY(kSlotWords);
  if (CImage* frame = TablePicture(m_layout, kSlotWords)) target->Blt(frame, left, top);
  CSurface* words = m_wordsBox.GetSurface();
  if (words == nullptr) return;
  int w = 0, h = 0;
  words->GetSize(&w, &h);
  const Rect shown{0, 0, std::min(w, kWordsWidth), std::min(h, kWordsHeight)};
  target->BltKeyed(words, left + kWordsLeft + (kWordsWidth - shown.right) / 2,
                   top + kWordsTop + (kWordsHeight - shown.bottom) / 2, &shown);
}

bool CLanConnectScene::AnyHostOutOfView() const {
  const int end = std::min(RowCount(), m_firstRow + VisibleRows());
  return NextHostRow(m_firstRow, -1) >= 0 || NextHostRow(end - 1, 1) >= 0;
}

void CLanConnectScene::Leave(CImage* target) {
  CStage* stage = m_parts.stage;
  if (stage != nullptr) {
    ReplaceWithTransition(*this, *stage, target, kLeaveEffect, m_nextScene);
  } else if (CSceneManager* manager = GetManager()) {
    manager->Replace(m_nextScene);
  }
  if (!IsSystemFileForeign() && g_Registry != nullptr && SaveLanSettings(*g_Registry, m_settings) != os::kSettingsOk) {
    TellSettingsNotWritten();
  }
  ReloadSystemFile();
}

int CLanConnectScene::Frame(CImage* target) {
  if (target == nullptr) return 1;
  Step();
  DrawScreen(target);
  if (m_nextScene != -1) {
    Leave(target);
  }
  return 0;
}
