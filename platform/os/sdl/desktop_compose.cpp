#include "platform/os/sdl/desktop_compose.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

// An input method composes for the program (SDL speaks to it over the
// desktop bus, or through the X input method protocol).
bool InputMethodComposes() {
  const char* module = std::getenv("SDL_IM_MODULE");
  if (module != nullptr && module[0] != '\0') return true;
  const char* modifiers = std::getenv("XMODIFIERS");
  if (modifiers == nullptr) return false;
  const char* im = std::strstr(modifiers, "@im=");
  if (im == nullptr) return false;
  im += 4;
  return im[0] != '\0' && std::strncmp(im, "none", 4) != 0;
}

std::shared_ptr<DesktopCompose::Rules> NewRules() {
  auto rules = std::make_shared<DesktopCompose::Rules>();
  rules->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  return rules->context != nullptr ? rules : nullptr;
}

bool IsRegularFile(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

}  // namespace

std::string PlayersComposeFile() {
  struct stat st{};
  if (const char* named = std::getenv("XCOMPOSEFILE"); named != nullptr && named[0] != '\0') return named;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    if (const std::string path = std::string(config) + "/XCompose"; IsRegularFile(path, &st)) return path;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    if (const std::string path = std::string(home) + "/.XCompose"; IsRegularFile(path, &st)) return path;
  }
  return {};
}

std::unique_ptr<DesktopCompose> DesktopCompose::ForDesktop() {
  static std::once_flag once;
  static std::shared_ptr<Rules> desktop;
  std::call_once(once, [] {
    if (InputMethodComposes()) return;
    if (const std::string own = PlayersComposeFile(); !own.empty()) {
      struct stat st{};
      if (::stat(own.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > kComposeFileMaxBytes) {
        std::fprintf(stderr, "keyboard: the compose file \"%s\" is larger than any compose file holds (%llu bytes); "
                     "it is not read, and keys are not composed\n", own.c_str(),
                     static_cast<unsigned long long>(st.st_size));
        return;
      }
    }
    std::shared_ptr<Rules> rules = NewRules();
    if (!rules) return;
    rules->table = xkb_compose_table_new_from_locale(rules->context, DesktopLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (rules->table == nullptr) {
      std::fprintf(stderr, "keyboard: no compose rules for the locale \"%s\"; keys are not composed\n",
                   DesktopLocale());
      return;
    }
    desktop = std::move(rules);
  });
  if (!desktop) return nullptr;
  return std::unique_ptr<DesktopCompose>(new DesktopCompose(desktop));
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
    : rules_(std::move(rules)), state_(std::make_unique<State>()) {
  state_->state = xkb_compose_state_new(rules_->table, XKB_COMPOSE_STATE_NO_FLAGS);
}

DesktopCompose::~DesktopCompose() = default;

DesktopCompose::Step DesktopCompose::Feed(std::uint32_t keysym, std::string* composed) {
  xkb_compose_state* state = state_->state;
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
