#include "platform/os/sdl/desktop_compose.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Step = os::sdl::DesktopCompose::Step;

// A few rules in the form of the desktop's compose files.
constexpr const char* kRules = R"(
<dead_acute> <e> : "é" eacute
<dead_circumflex> <dead_circumflex> : "^" asciicircum
<dead_circumflex> <underscore> <a> : "ª" ordfeminine
<Multi_key> <o> <c> : "©" copyright
<Multi_key> <period> <period> : "…" ellipsis
)";

struct Fed {
  std::vector<Step> steps;
  std::string composed;  // of the last key that composed
};

Fed FeedAll(os::sdl::DesktopCompose& compose, const std::vector<std::uint32_t>& keys) {
  Fed fed;
  for (std::uint32_t key : keys) {
    std::string text;
    fed.steps.push_back(compose.Feed(key, &text));
    if (fed.steps.back() == Step::kComposed) fed.composed = text;
  }
  return fed;
}

TEST(DesktopCompose, SequencesComposeAsTheRulesSay) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> keys;
    std::vector<Step> steps;
    std::string composed;
  };
  const Case cases[] = {
      {"a key in no sequence", {XKB_KEY_a}, {Step::kPassed}, ""},
      {"dead key and letter", {XKB_KEY_dead_acute, XKB_KEY_e}, {Step::kComposing, Step::kComposed}, "é"},
      {"a letter the rules do not give the accent", {XKB_KEY_dead_acute, XKB_KEY_b},
       {Step::kComposing, Step::kCancelled}, ""},
      {"a dead key twice", {XKB_KEY_dead_circumflex, XKB_KEY_dead_circumflex}, {Step::kComposing, Step::kComposed},
       "^"},
      {"three keys", {XKB_KEY_dead_circumflex, XKB_KEY_underscore, XKB_KEY_a},
       {Step::kComposing, Step::kComposing, Step::kComposed}, "ª"},
      {"the Compose key", {XKB_KEY_Multi_key, XKB_KEY_o, XKB_KEY_c},
       {Step::kComposing, Step::kComposing, Step::kComposed}, "©"},
      {"Shift inside a sequence is passed over", {XKB_KEY_Multi_key, XKB_KEY_Shift_L, XKB_KEY_period, XKB_KEY_period},
       {Step::kComposing, Step::kPassed, Step::kComposing, Step::kComposed}, "…"},
      {"after a broken sequence keys type again", {XKB_KEY_Multi_key, XKB_KEY_x, XKB_KEY_a},
       {Step::kComposing, Step::kCancelled, Step::kPassed}, ""},
      {"after a composed one too", {XKB_KEY_dead_acute, XKB_KEY_e, XKB_KEY_e},
       {Step::kComposing, Step::kComposed, Step::kPassed}, "é"},
  };
  for (const Case& c : cases) {
    auto compose = os::sdl::DesktopCompose::FromRules(kRules);
    ASSERT_NE(compose, nullptr);
    const Fed fed = FeedAll(*compose, c.keys);
    EXPECT_EQ(fed.steps, c.steps) << c.name;
    EXPECT_EQ(fed.composed, c.composed) << c.name;
    EXPECT_FALSE(compose->Composing()) << c.name;
  }
}

TEST(DesktopCompose, ResetDropsASequenceBegun) {
  auto compose = os::sdl::DesktopCompose::FromRules(kRules);
  ASSERT_NE(compose, nullptr);
  std::string text;
  EXPECT_EQ(compose->Feed(XKB_KEY_dead_acute, &text), Step::kComposing);
  EXPECT_TRUE(compose->Composing());
  compose->Reset();
  EXPECT_FALSE(compose->Composing());
  EXPECT_EQ(compose->Feed(XKB_KEY_e, &text), Step::kPassed) << "the e after the window lost the keyboard is an e";
}

// The desktop's rules are read once for the process: each case runs in a
// process of its own.
std::string ComposeFileWith(const char* name, const char* text) {
  const std::string path = ::testing::TempDir() + name;
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return path;
  std::fputs(text, file);
  std::fclose(file);
  return path;
}

// Exits 0 when the Compose key, z, z types "¤".
void ExitWithWhatZZComposes(os::sdl::DesktopCompose& compose) {
  std::string text;
  compose.Feed(XKB_KEY_Multi_key, &text);
  compose.Feed(XKB_KEY_z, &text);
  std::exit(compose.Feed(XKB_KEY_z, &text) == Step::kComposed && text == "\u00A4" ? 0 : 1);
}

TEST(DesktopComposeDeathTest, TheRulesAreReadAtTheFirstKeyNotBefore) {
  const std::string own = ComposeFileWith("zantri_own.XCompose", "<Multi_key> <z> <z> : \"\u00A4\" currency\n");
  EXPECT_EXIT(
      {
        unsetenv("XCOMPOSEFILE");
        auto compose = os::sdl::DesktopCompose::ForDesktop();
        // Named after the start and before the first key: the file is read.
        setenv("XCOMPOSEFILE", own.c_str(), 1);
        ExitWithWhatZZComposes(*compose);
      },
      ::testing::ExitedWithCode(0), "");
}

// A compose file of the player's own that cannot be used is named, with
// why: keys are then not composed (as on the desktop), never with rules of
// another file.
TEST(DesktopComposeDeathTest, AnUnusableComposeFileIsNamedWithWhy) {
  const std::string dir = ::testing::TempDir() + "zantri_compose_places/";
  const std::string missing = dir + "no_such.XCompose", folder = dir + "folder.XCompose", home = dir + "home";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(home + "/.XCompose");
  struct Case {
    const char* what;
    std::string xcomposefile;  // empty: unset, the folder at ~/.XCompose is found
    std::string told;
  };
  const Case cases[] = {
      {"a missing file named", missing, "the compose file \"" + missing + "\" \\(XCOMPOSEFILE\\) cannot be read"},
      {"a folder named", folder, "\"" + folder + "\" \\(XCOMPOSEFILE\\) is a folder, not a compose file"},
      {"a folder at ~/.XCompose", "", "\"" + home + "/.XCompose\" is a folder, not a compose file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          if (c.xcomposefile.empty()) unsetenv("XCOMPOSEFILE");
          else setenv("XCOMPOSEFILE", c.xcomposefile.c_str(), 1);
          unsetenv("XDG_CONFIG_HOME");
          setenv("HOME", home.c_str(), 1);
          auto compose = os::sdl::DesktopCompose::ForDesktop();
          std::string text;
          std::exit(compose->Feed(XKB_KEY_Multi_key, &text) == Step::kPassed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), c.told);
  }
}

TEST(DesktopCompose, DeadKeysHaveTheirSpacingAccents) {
  EXPECT_EQ(os::sdl::SpacingAccentOfDeadKey(XKB_KEY_dead_circumflex), U'^');
  EXPECT_EQ(os::sdl::SpacingAccentOfDeadKey(XKB_KEY_dead_grave), U'`');
  EXPECT_EQ(os::sdl::SpacingAccentOfDeadKey(XKB_KEY_dead_acute), U'\u00B4');
  EXPECT_EQ(os::sdl::SpacingAccentOfDeadKey(XKB_KEY_dead_diaeresis), U'\u00A8');
  EXPECT_EQ(os::sdl::SpacingAccentOfDeadKey(XKB_KEY_dead_tilde), U'~');
  EXPECT_EQ(os::sdl::SpacingAccentOfDeadKey(XKB_KEY_dead_abovering), 0u) << "composed by the desktop's rules alone";
  EXPECT_EQ(os::sdl::SpacingAccentOfDeadKey(XKB_KEY_asciicircum), 0u) << "no dead key";
}

// Text right after the key-down of a key that types none is the input
// method's, never that key's. Faults it catches: Return, a cursor key or the
// Compose key counted as typing (a commit after them taken for their own
// text and lost after Alt); a letter, a keypad digit or a dead key counted
// as typing none (their own text taken for a commit, and kept after Alt).
TEST(DesktopCompose, KeysThatTypeTextAreToldFromKeysThatTypeNone) {
  struct Case {
    std::uint32_t keysym;
    bool typesText;
  };
  const Case cases[] = {
      {XKB_KEY_a, true},           {XKB_KEY_eacute, true},     {XKB_KEY_Cyrillic_ef, true},
      {XKB_KEY_space, true},       {XKB_KEY_KP_1, true},       {XKB_KEY_dead_acute, true},
      {XKB_KEY_dead_abovering, true}, {XKB_KEY_Return, false}, {XKB_KEY_Tab, false},
      {XKB_KEY_BackSpace, false},  {XKB_KEY_Escape, false},    {XKB_KEY_Delete, false},
      {XKB_KEY_Left, false},       {XKB_KEY_F1, false},        {XKB_KEY_Shift_L, false},
      {XKB_KEY_Alt_L, false},      {XKB_KEY_Multi_key, false}, {XKB_KEY_ISO_Level3_Shift, false},
  };
  for (const Case& c : cases) EXPECT_EQ(os::sdl::KeyTypesText(c.keysym), c.typesText) << std::hex << c.keysym;
}

}  // namespace
