#include "shell/widgets/text_input_box.h"

#include <algorithm>
#include <cstdlib>

#include "display/image.h"
#include "display/surface.h"
#include "platform/input/key_text_input.h"
#include "platform/os/codepage.h"
#include "shell/language/language.h"

namespace {

// Byte offsets of each character's start in the text, then its end. A lead
// byte cut off by the end is a character of its own.
std::vector<std::size_t> StartsOf(std::string_view text) {
  const os::CodePage page = os::TextCodePage();
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  while (at < text.size()) {
    starts.push_back(at);
    const bool pair = os::IsLeadByte(page, static_cast<std::uint8_t>(text[at])) && at + 1 < text.size();
    at += pair ? 2 : 1;
  }
  starts.push_back(text.size());
  return starts;
}

// The box's lettering: the language's face at `size`, no shadow.
void Letter(CTextLabel& label, int size, ColorRef color) {
  label.SetFace(FontSizeForLanguage(0));
  label.SetFontSize(size);
  label.SetShadowColor(kNoColor);
  label.SetTextColor(color);
}

// How wide `label` draws `text`: from its left edge to where a character
// after it would start.
int WidthOf(CTextLabel& label, std::string_view text) {
  label.SetText(text);
  int w = 0, h = 0;
  label.Measure(w, h);
  return w - kMeasureMargin;
}

// The words broken into lines ("\n" between them) that `label` draws at most
// `width` wide: after the last space that fits, or where no space does,
// after the last character that fits (Japanese runs without spaces).
std::string Wrapped(CTextLabel& label, std::string_view words, int width) {
  std::string out;
  std::string_view rest = words;
  while (!rest.empty()) {
    const std::vector<std::size_t> starts = StartsOf(rest);
    std::size_t fits = starts[1], space = std::string_view::npos;
    for (std::size_t c = 1; c < starts.size(); ++c) {
      if (WidthOf(label, rest.substr(0, starts[c])) > width) break;
      fits = starts[c];
      if (rest[starts[c - 1]] == ' ') space = starts[c - 1];
    }
    const bool atSpace = fits < rest.size() && rest[fits] != ' ' && space != std::string_view::npos;
    const std::size_t end = atSpace ? space : fits;
    if (!out.empty()) out += '\n';
    out += rest.substr(0, end);
    rest.remove_prefix(end);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return out;
}

}  // namespace

CTextInputBox::CTextInputBox() { SetText(""); }

std::vector<std::size_t> CTextInputBox::CharacterStarts() const { return StartsOf(m_text); }

namespace {
// A one-byte control character (what some keys send besides their edit).
bool IsControlCharacter(std::string_view character) {
  if (character.size() != 1) return false;
  const auto c = static_cast<unsigned char>(character[0]);
  return c < 0x20 || c == 0x7F;
}
}  // namespace

bool CTextInputBox::IsRefused(std::string_view character) {
  if (character.size() != 1) return character.empty();
  if (IsControlCharacter(character)) return true;
  return std::string_view(" \"*/:<>?\\|").find(character[0]) != std::string_view::npos;
}

void CTextInputBox::SetText(std::string_view text) {
  const std::vector<std::size_t> starts = StartsOf(text);
  const std::size_t characters = starts.size() - 1;
  if (characters > static_cast<std::size_t>(kMaxCharacters)) text = text.substr(0, starts[kMaxCharacters]);
  m_text = text;

  CTextLabel& label = m_image.label;
  Letter(label, kFontSize, m_color);

  // Each stop is where the next character starts: the gap between glyphs.
  const std::vector<std::size_t> kept = StartsOf(m_text);
  m_stops.assign(1, 0);
  for (std::size_t c = 1; c < kept.size(); ++c) {
    m_stops.push_back(std::max(0, WidthOf(label, std::string_view(m_text).substr(0, kept[c]))));
  }
  m_caret = std::clamp(m_caret, 0, GetLength());

  label.SetText(m_text);
  m_image.RenderPlain();
}

void CTextInputBox::SetColor(ColorRef color) {
  m_color = color;
  SetText(std::string(m_text));
}

void CTextInputBox::SetCaret(int caret) { m_caret = std::clamp(caret, 0, GetLength()); }

void CTextInputBox::SetUnkeptNotice(std::string_view words, int left, int top, int right, ColorRef color) {
  m_noticeLeft = left;
  m_noticeTop = top;
  CTextLabel& label = m_notice.label;
  Letter(label, kNoticeFontSize, color);
  label.SetText(Wrapped(label, words, right - left));
  m_notice.Release();
  m_notice.RenderPlain();
}

void CTextInputBox::InsertChar(std::string_view character, int index) {
  const std::vector<std::size_t> starts = CharacterStarts();
  const int length = static_cast<int>(starts.size()) - 1;
  if (index == -1) index = length;
  if (index < 0 || index > length || length >= kMaxCharacters || IsRefused(character)) return;
  if (StartsOf(character).size() != 2) return;  // exactly one character
  std::string text = m_text;
  text.insert(starts[static_cast<std::size_t>(index)], character);
  SetText(text);
  SetCaret(m_caret + 1);
}

void CTextInputBox::DeleteChar(int index) {
  const std::vector<std::size_t> starts = CharacterStarts();
  if (index < 0 || index >= static_cast<int>(starts.size()) - 1) return;
  const std::size_t at = starts[static_cast<std::size_t>(index)];
  std::string text = m_text;
  text.erase(at, starts[static_cast<std::size_t>(index) + 1] - at);
  SetText(text);
}

void CTextInputBox::SetCaretFromX(int x) {
  const int target = x - m_left;
  int best = 0;
  for (int i = 1; i < static_cast<int>(m_stops.size()); ++i) {
    if (std::abs(m_stops[i] - target) < std::abs(m_stops[best] - target)) best = i;
  }
  m_caret = best;
  m_blink = 0;
}

void CTextInputBox::TypeText(std::string_view typed) {
  const std::vector<std::size_t> starts = StartsOf(typed);
  for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
    const std::string_view character = typed.substr(starts[c], starts[c + 1] - starts[c]);
    // A refused character drops itself and everything typed after it; a
    // sign the player typed is told beside the box, as a letter the name's
    // code page cannot hold is.
    if (IsRefused(character)) {
      if (!character.empty() && !IsControlCharacter(character)) m_noticeLeftFrames = kNoticeFrames;
      return;
    }
    if (GetLength() >= kMaxCharacters) return;
    InsertChar(character, m_caret);
    m_blink = 0;
  }
}

namespace {
// The editing keys, in the order in which a frame's presses on the pad and
// repeats of keys held act, and whether each repeats while held.
struct EditKey {
  int action;
  bool repeats;
};
constexpr EditKey kEditKeys[] = {
    {kEditActionRight, true}, {kEditActionLeft, true},   {kEditActionHome, false},
    {kEditActionEnd, false},  {kEditActionDelete, true}, {kEditActionBackspace, true},
};
}  // namespace

void CTextInputBox::Edit(int action) {
  switch (action) {
    case kEditActionRight: m_caret = std::min(m_caret + 1, GetLength()); break;
    case kEditActionLeft: m_caret = std::max(m_caret - 1, 0); break;
    case kEditActionHome: m_caret = 0; break;
    case kEditActionEnd: m_caret = GetLength(); break;
    case kEditActionDelete: DeleteChar(m_caret); break;
    case kEditActionBackspace: {
      if (m_caret == 0) return;
      const int at = m_caret - 1;
      DeleteChar(at);
      m_caret = at;
      break;
    }
    default: return;
  }
  m_blink = 0;
}

void CTextInputBox::Update() {
  if (!m_active) return;
  // What no keystroke tells: the pad's presses, and a key held down that
  // repeats.
  for (const EditKey& key : kEditKeys) {
    if (m_edit.IsPressedOnPad(key.action) || (key.repeats && m_edit.IsRepeating(key.action))) Edit(key.action);
  }
  if (m_noticeLeftFrames > 0) --m_noticeLeftFrames;
  if (g_KeyTextInput == nullptr) return;
  if (!g_KeyTextInput->unkept().empty()) m_noticeLeftFrames = kNoticeFrames;
  // Every key pressed since the last frame, editing key or letter, acts in
  // the order typed, however many came in one frame.
  for (const CKeyTextInput::Keystroke& stroke : g_KeyTextInput->keystrokes()) {
    for (const EditKey& key : kEditKeys) {
      if (!stroke.repeat && m_edit.IsKeyOf(key.action, stroke.code)) Edit(key.action);
    }
    TypeText(stroke.text);
  }
}

void CTextInputBox::Draw(CImage* target) {
  m_edit.Update();
  if (target == nullptr) return;
  target->DrawOpaque(&m_image, m_left, m_top);
  if (!m_active) return;
  if (IsTellingUnkept() && !m_notice.label.Text().empty()) target->DrawOpaque(&m_notice, m_noticeLeft, m_noticeTop);
  if (m_blink < kBlinkShown && m_bottom - 1 > m_top) {
    const int x = m_left + m_stops[static_cast<std::size_t>(m_caret)];
    const Rect caret{x, m_top, x + 1, m_bottom - 1};
    if (auto* surface = dynamic_cast<CSurface*>(target)) {
      const ColorRef before = surface->GetClearColor();
      surface->SetClearColor(m_color);
      surface->Clear(&caret);
      surface->SetClearColor(before);
    }
  }
  m_blink = (m_blink + kBlinkStep) & 255;
}
