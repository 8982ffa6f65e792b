#include "platform/os/sdl/desktop_compose.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace os::sdl {

struct DesktopCompose::Rules {
  xkb_context* context = nullptr;
  xkb_compose_table* table = nullptr;
  ~Rules() {
    if (table != nullptr) xkb_compose_table_unref(table);
    if (context != nullptr) xkb_context_unref(context);
  }
};

struct DesktopCompose::State {
  xkb_compose_state* state = nullptr;
  bool tried = false;  // the rules were asked for a state (at the first key)
  ~State() {
    if (state != nullptr) xkb_compose_state_unref(state);
  }
};

namespace {

// The locale the desktop runs the program in, as the C library would take
// it from the environment (the program itself keeps the "C" locale).
const char* DesktopLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

std::shared_ptr<DesktopCompose::Rules> NewRules() {
  auto rules = std::make_shared<DesktopCompose::Rules>();
  rules->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  return rules->context != nullptr ? rules : nullptr;
}

// A file or folder stands at `path`: the keyboard library opens the first of
// the player's places that opens, and a folder opens as a file does.
bool Stands(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st) == 0 && (S_ISREG(st->st_mode) || S_ISDIR(st->st_mode));
}

// The player's own compose file, when it cannot be used: one XCOMPOSEFILE
// names that cannot be read (the desktop composes nothing then either), a
// folder where the file is looked for, or one larger than any compose file
// holds. The player is told which file it is and why.
bool OwnComposeFileUnusable() {
  const std::string own = PlayersComposeFile();
  if (own.empty()) return false;
  const char* named = std::getenv("XCOMPOSEFILE");
  const char* origin = named != nullptr && own == named ? " (XCOMPOSEFILE)" : "";
  struct stat st{};
  if (::stat(own.c_str(), &st) != 0) {
    if (origin[0] == '\0') return false;
    std::fprintf(stderr, "keyboard: the compose file \"%s\"%s cannot be read: %s; keys are not composed\n",
                 own.c_str(), origin, std::strerror(errno));
    return true;
  }
  if (S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "keyboard: \"%s\"%s is a folder, not a compose file; keys are not composed\n", own.c_str(),
                 origin);
    return true;
  }
  if (std::FILE* file = std::fopen(own.c_str(), "r"); file != nullptr) {
    std::fclose(file);
  } else {
    std::fprintf(stderr, "keyboard: the compose file \"%s\"%s cannot be read: %s; keys are not composed\n",
                 own.c_str(), origin, std::strerror(errno));
    return true;
  }
  if (static_cast<std::uint64_t>(st.st_size) <= kComposeFileMaxBytes) return false;
  std::fprintf(stderr, "keyboard: the compose file \"%s\" is larger than any compose file holds (%llu bytes); "
               "it is not read, and keys are not composed\n", own.c_str(),
               static_cast<unsigned long long>(st.st_size));
  return true;
}

// The desktop's rules, read once for the process; null when there are none.
std::shared_ptr<DesktopCompose::Rules> DesktopRules() {
  static std::once_flag once;
  static std::shared_ptr<DesktopCompose::Rules> desktop;
  std::call_once(once, [] {
    if (OwnComposeFileUnusable()) return;
    std::shared_ptr<DesktopCompose::Rules> rules = NewRules();
    if (!rules) return;
    rules->table = xkb_compose_table_new_from_locale(rules->context, DesktopLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (rules->table == nullptr) {
      std::fprintf(stderr, "keyboard: no compose rules for the locale \"%s\"; keys are not composed\n",
                   DesktopLocale());
      return;
    }
    desktop = std::move(rules);
  });
  return desktop;
}

}  // namespace

std::string PlayersComposeFile() {
  struct stat st{};
  if (const char* named = std::getenv("XCOMPOSEFILE"); named != nullptr && named[0] != '\0') return named;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    if (const std::string path = std::string(config) + "/XCompose"; Stands(path, &st)) return path;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    if (const std::string path = std::string(home) + "/.XCompose"; Stands(path, &st)) return path;
  }
  return {};
}

bool KeyTypesText(std::uint32_t keysym) {
  // Every dead key (dead_grave to dead_longsolidusoverlay) types its accent
  // where nothing composes it.
  if (keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_longsolidusoverlay) return true;
  const std::uint32_t c = xkb_keysym_to_utf32(keysym);
  return c >= 0x20 && c != 0x7F;
}

std::unique_ptr<DesktopCompose> DesktopCompose::ForDesktop() {
  return std::unique_ptr<DesktopCompose>(new DesktopCompose(nullptr));
}

std::unique_ptr<DesktopCompose> DesktopCompose::FromRules(std::string_view text) {
  std::shared_ptr<Rules> rules = NewRules();
  if (!rules) return nullptr;
  rules->table = xkb_compose_table_new_from_buffer(rules->context, text.data(), text.size(), "C",
                                                   XKB_COMPOSE_FORMAT_TEXT_V1, XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (rules->table == nullptr) return nullptr;
  return std::unique_ptr<DesktopCompose>(new DesktopCompose(rules));
}

DesktopCompose::DesktopCompose(std::shared_ptr<Rules> rules)
    : rules_(std::move(rules)), state_(std::make_unique<State>()) {}

DesktopCompose::State* DesktopCompose::Ready() {
  if (!std::exchange(state_->tried, true)) {
    if (!rules_) rules_ = DesktopRules();
    if (rules_) state_->state = xkb_compose_state_new(rules_->table, XKB_COMPOSE_STATE_NO_FLAGS);
  }
  return state_->state != nullptr ? state_.get() : nullptr;
}

DesktopCompose::~DesktopCompose() = default;

DesktopCompose::Step DesktopCompose::Feed(std::uint32_t keysym, std::string* composed) {
  const State* ready = Ready();
  xkb_compose_state* state = ready != nullptr ? ready->state : nullptr;
  if (state == nullptr || xkb_compose_state_feed(state, keysym) == XKB_COMPOSE_FEED_IGNORED) return Step::kPassed;
  switch (xkb_compose_state_get_status(state)) {
    case XKB_COMPOSE_COMPOSING: return Step::kComposing;
    case XKB_COMPOSE_CANCELLED: return Step::kCancelled;
    case XKB_COMPOSE_COMPOSED: {
      char text[64] = {};
      const int length = xkb_compose_state_get_utf8(state, text, sizeof text);
      if (composed != nullptr) composed->assign(text, length > 0 && length < static_cast<int>(sizeof text) ? length : 0);
      xkb_compose_state_reset(state);
      return Step::kComposed;
    }
    case XKB_COMPOSE_NOTHING: break;
  }
  return Step::kPassed;
}

bool DesktopCompose::Composing() const {
  return state_->state != nullptr && xkb_compose_state_get_status(state_->state) == XKB_COMPOSE_COMPOSING;
}

void DesktopCompose::Reset() {
  if (state_->state != nullptr) xkb_compose_state_reset(state_->state);
}

char32_t SpacingAccentOfDeadKey(std::uint32_t keysym) {
  switch (keysym) {
    case XKB_KEY_dead_grave: return U'`';
    case XKB_KEY_dead_acute: return U'\u00B4';
    case XKB_KEY_dead_circumflex: return U'^';
    case XKB_KEY_dead_tilde: return U'~';
    case XKB_KEY_dead_diaeresis: return U'\u00A8';
    default: return 0;
  }
}

}  // namespace os::sdl
