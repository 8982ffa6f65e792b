// The two factories and the one in force.
#include "display/text/char_wrap_box.h"
#include "display/text/text_markup.h"
#include "display/text/word_wrap_box.h"

namespace {

class CWordWrapFactory final : public CTextBoxFactory {
 public:
  constexpr CWordWrapFactory() = default;
  // The new state goes to the caller through the linked pointer; a gap of 0 replaces the state's
  // own default.
  void CreateMarkupState(CLinkedPtr<CMarkupState>& out) override {
    auto* state = new CMarkupState;
    state->gap = 0;
    out.Attach(state);
  }
  void CreateTextBox(CLinkedPtr<CTextBox>& out) override { out.Attach(new CWordWrapTextBox); }
};

class CCharWrapFactory final : public CTextBoxFactory {
 public:
  constexpr CCharWrapFactory() = default;
  void CreateMarkupState(CLinkedPtr<CMarkupState>& out) override {
    auto* state = new CMarkupState;
    state->gap = 0;
    state->face = 2;
    out.Attach(state);
  }
  void CreateTextBox(CLinkedPtr<CTextBox>& out) override { out.Attach(new CCharWrapTextBox); }
};

// Constant initialization builds both factories before dynamic initializers run, so
// g_TextBoxFactory can be used during start-up.
constinit CWordWrapFactory s_wordWrap;
constinit CCharWrapFactory s_charWrap;

constexpr int kLanguageJapanese = 0;
constexpr int kLanguageCount = 6;

}  // namespace

constinit CTextBoxFactory* g_TextBoxFactory = &s_wordWrap;

// Language 0 takes the character box and 1 to 5 the word box. An index outside that range, such as
// -1 or 7, leaves the factory in force as it is.
void SetTextBoxFactory(int language) {
  if (language == kLanguageJapanese) {
    g_TextBoxFactory = &s_charWrap;
  } else if (language > 0 && language < kLanguageCount) {
    g_TextBoxFactory = &s_wordWrap;
  }
}
