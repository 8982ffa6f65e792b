// Composition of typed text by the desktop's own rules, as other programs on
// the desktop compose it: the compose file of the player's locale, their
// own ~/.XCompose (or $XDG_CONFIG_HOME/XCompose), or the file $XCOMPOSEFILE
// names. A sequence of keys (a dead key and a letter, the Compose key and
// two characters) becomes one text; a sequence the rules do not know types
// nothing, as on the desktop.
//
// The host window composes with it instead of with the X input method, so
// that the dead keys the program composes itself can be left out (the
// input method would compose every one, or none); the keys an input method
// of the desktop's takes (ibus, fcitx ...) it composes for the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace os::sdl {

// The largest compose file of the player's own (the file $XCOMPOSEFILE
// names, $XDG_CONFIG_HOME/XCompose or ~/.XCompose) that is read: the
// keyboard library reads it whole into its tables, and the largest locale's
// rules hold about 500 KB. A larger one is not read: keys are not composed,
// and standard error says which file and why.
inline constexpr std::uint64_t kComposeFileMaxBytes = 4u << 20;

// The player's own compose file the keyboard library would read first, when
// there is one (host path).
std::string PlayersComposeFile();

class DesktopCompose {
 public:
  // The desktop's rules for the locale of LC_ALL, LC_CTYPE or LANG. They
  // are read once for the process, at the first key fed (no start pays for
  // them before a key is typed), from the environment as it stands then.
  // When there are none, or they cannot be read, that is told once on
  // standard error and keys pass as they are.
  static std::unique_ptr<DesktopCompose> ForDesktop();
  // Rules given as the text of a compose file (tests).
  static std::unique_ptr<DesktopCompose> FromRules(std::string_view rules);
  ~DesktopCompose();
  DesktopCompose(const DesktopCompose&) = delete;
  DesktopCompose& operator=(const DesktopCompose&) = delete;

  enum class Step {
    kPassed,     // the key is no part of a sequence: it types its own text
    kComposing,  // the key went into a sequence: it types nothing yet
    kComposed,   // the key ended a sequence: it types the composed text
    kCancelled,  // the key broke a sequence the rules do not know: nothing
  };
  // Feeds a pressed key's symbol (an X keysym); `composed` receives the
  // UTF-8 text of a finished sequence.
  Step Feed(std::uint32_t keysym, std::string* composed);
  bool Composing() const;
  // Drops a sequence begun (the window lost the keyboard).
  void Reset();

  struct Rules;
  struct State;

 private:
  explicit DesktopCompose(std::shared_ptr<Rules> rules);
  // The state over the rules; null when there are none.
  struct State* Ready();
  std::shared_ptr<Rules> rules_;  // null: the desktop's, not read yet
  std::unique_ptr<State> state_;
};

// Whether a key of that symbol (an X keysym) types text of its own: a
// character, or a dead key (its accent, where nothing composes it); Return,
// Tab, the cursor and function keys, the modifiers and the Compose key type
// none.
bool KeyTypesText(std::uint32_t keysym);

// The spacing accent a dead key types when it composes nothing (^ for the
// dead circumflex); 0 for a keysym that is no dead key with one.
char32_t SpacingAccentOfDeadKey(std::uint32_t keysym);

}  // namespace os::sdl
