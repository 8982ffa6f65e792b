// The screen table of waits: every wait of the duel screen and of the shell's
// screens, each reached as a player meets it, in all six languages and with
// the mouse or the keys in use, says what it waits for and how to go on. A
// row brings a screen into its wait and reads the words it shows; what they
// must be comes from the language's own tables (the game texts, or the
// words of the pictures). The waits of the LAN duel while it connects have
// their own tables (game/walks/lan_connect_scene_test.cpp); the list of open
// duels a joiner picks from stands here.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "deck/deck_swap_scene.h"
#include "deck/reward/reward_screen.h"
#include "duel_screen/duel_scene.h"
#include "duel_screen/effects/help_hint.h"
#include "duel_screen/testing/duel_screen_harness.h"
#include "duel_screen/windows/dialog_fixture.h"
#include "duel_screen/windows/request_dialogs.h"
#include "duel_screen/windows/zone_list_window.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "engine/cards/card_names.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/duel_setup.h"
#include "engine/flow/player_requests.h"
#include "engine/state/card_word.h"
#include "platform/os/codepage.h"
#include "game/screens/ending_scene.h"
#include "game/screens/match_end/match_end_tasks.h"
#include "lan/connect/lan_connect_scene.h"
#include "lan/lan_session.h"
#include "platform/os/fake/fake_net.h"
#include "shell/language/language.h"
#include "shell/save/save_block.h"
#include "shell/save/save_notices.h"
#include "sim/duel_sim.h"

namespace {

using duel_screen::testing::DuelScreenHarness;

// What a wait shows: what it waits for, and how to go on (words, or the
// words of the buttons that answer it).
struct Words {
  std::string what;
  std::string how;
};

constexpr int kLanguages = 6;
constexpr const char* kSuffixes[kLanguages] = {"JPN", "ENG", "GER", "FRA", "ITA", "SPA"};

// A game text of the language now loaded, its "%d" and "%s" given.
std::string Text(unsigned id, int number = 0, const std::string& name = {}) {
  const char* found = card_get_dlg_text(id);
  std::string text = found != nullptr ? found : "";
  if (const auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(number));
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// The words of the pictures in a language (their source table).
const std::map<std::string, std::string>& PictureWords(int language) {
  static std::map<std::string, std::string> tables[kLanguages];
  std::map<std::string, std::string>& table = tables[language];
  if (table.empty()) {
    std::ifstream in(std::string(ZANTRI_WORDS_DIR) + "/words_" + kSuffixes[language] + ".tsv");
    std::string line;
    while (std::getline(in, line)) {
      const auto tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      table[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  return table;
}
std::string PictureText(int language, const std::string& key) {
  const auto& table = PictureWords(language);
  const auto it = table.find(key);
  return it != table.end() ? it->second : "";
}

class WaitsTest : public duel_screen::testing::DialogTest {
 protected:
  void TearDown() override {
    SelectLanguage(LANG_ENGLISH);
    DialogTest::TearDown();
  }

 public:
  DuelScreenHarness& Harness() { return *harness; }

  // The player uses the keys (or the mouse) in the duel from now on.
  void UseKeys(bool keys) {
    harness->humanInput = [keys](engine::PlayerInput& input) { input.keyboard_mode = keys; };
  }
  CDuelScene& Staged() {
    EXPECT_TRUE(harness->StageBoard(duel_screen::testing::StagedDecks()));
    return *harness->Scene();
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) harness->Step(false);
  }
  // Frames until the scene's dialog is one of the kind (null: it never is).
  template <class Dialog>
  Dialog* StepsUntil(CDuelScene& scene, int most = 120) {
    for (int i = 0; i < most; ++i) {
      if (auto* dialog = dynamic_cast<Dialog*>(scene.GetCurrentDialog()); dialog != nullptr && dialog->IsAlive())
        return dialog;
      harness->Step(false);
    }
    return nullptr;
  }
  Words PickWords(CDuelScene& scene) {
    for (int i = 0; i < 120 && !scene.IsPickWaiting(); ++i) harness->Step(false);
    return {scene.GetPickWords().GetWhat(), scene.GetPickWords().GetHow()};
  }
  // The message before the list that picks a card among the top of the
  // player's deck: the OK shown.
  duel_screen::COkDialog* MessageBeforeAList(CDuelScene& scene) {
    engine::Duel& duel = harness->Duel();
    std::vector<engine::u16> tops;
    for (std::size_t i = 0; i < 3; ++i) tops.push_back(engine::card_word_index(duel.rec.player(0).deck[i]));
    engine::req_choose_card_id(duel, 0, AskingCard(), tops);
    return StepsUntil<duel_screen::COkDialog>(scene);
  }
  // The words of the list that opens once the message is answered OK.
  Words ListAfterTheMessage(CDuelScene& scene, duel_screen::COkDialog* message) {
    if (message == nullptr) return {};
    for (int i = 0; i < 30 && !message->IsShown(); ++i) Steps(1);
    message->Close(1);
    auto* list = StepsUntil<duel_screen::CZoneListWindow>(scene);
    if (list == nullptr) return {};
    Steps(1);
    return {list->GetCaptionWhat(), list->GetCaptionHow()};
  }
  engine::u16 AskingCard() { return harness->Duel().cards().number_to_index(engine::card::kOneOfFiveFromDeck); }

  // The list of open duels a LAN joiner meets, one host in it, as the
  // player reaches it: the name confirmed with Enter, Join clicked. The
  // words in the left column, told apart into their first sentence (what
  // the list waits for, when it is the language's) and the rest.
  Words JoinListWords() {
    os::FakeNet net;
    CLanSession session(LanConfig{LanConfig::DefaultNet(), net.Factory()});
    CLanConnectScene scene(LanConnectParts{});
    scene.Enter();
    const auto step = [&] {
      Frame();
      scene.Frame(&harness->BackBuffer());
    };
    constexpr int kJoinX = 658, kButtonY = 375;  // the join button, the panel at rest
    step();
    PressWith(duel_screen::testing::kKeyEnter, step);
    for (int i = 0; i < CLanConnectScene::kSlideFrames + 4; ++i) step();
    ClickWith(kJoinX, kButtonY, step);
    for (int i = 0; i < CLanConnectScene::kSlideFrames + 4; ++i) step();
    os::NetHostAnswer host;
    host.instance[0] = 1;
    host.sessionName = u"Cara";
    host.currentPlayers = 1;
    host.maxPlayers = 2;
    host.address = 0x7F000001;
    host.port = CLanConnectScene::kDefaultPort;
    if (net.peer() != nullptr) net.peer()->events().OnHostAnswer(host);
    for (int i = 0; i < 3; ++i) step();
    if (scene.GetState() != CLanConnectScene::kHostList || scene.GetRows().empty()) return {};
    const std::string shown = scene.GetWords();
    const std::string what = NoticeText(lan_words::kPickADuel);
    if (shown.rfind(what, 0) != 0) return {shown, {}};
    const std::size_t after = shown.find_first_not_of(' ', what.size());
    return {what, after == std::string::npos ? std::string() : shown.substr(after)};
  }
};

// One wait of the table: which screen and when, whether the keys are in use,
// how it is reached (the words it shows), and what they must be in the
// language now loaded.
struct WaitRow {
  const char* wait;
  bool keys;
  std::function<Words(WaitsTest&)> reach;
  std::function<Words(int language)> expected;
};

class ScreenTableOfWaits : public WaitsTest {
 protected:
  std::vector<WaitRow> Rows();
};

std::vector<WaitRow> ScreenTableOfWaits::Rows() {
  constexpr unsigned kReplayText = 366, kEscapeLeavesText = 367, kDemonstrationText = 368, kAnyInputLeavesText = 369;
  constexpr unsigned kDiscardMoreText = 361, kClickGlowingHandCardText = 291, kKeysToGlowingHandCardText = 333;
  constexpr unsigned kChooseCardText = 246, kPickOneForText = 310, kClickCardText = 317, kKeysListText = 321;
  constexpr unsigned kOtherDeckText = 329, kRightClickCloseText = 320, kEscapeCloseText = 323;
  constexpr unsigned kEndTurnText = 230, kNextDuelText = 363, kMatchOverText = 364, kGoOnText = 365;
  constexpr unsigned kRightClickLeavesText = 372, kEndedWithoutAResultText = 373;
  const auto duel = [](WaitsTest& t, int mode) -> Words {
    using namespace duel_screen::testing;
    const duel_sim::SimOptions options = SimOptionsFor(21);
    const std::vector<engine::DuelEvent> log =
        mode == engine::SETUP_REPLAY_FILE ? duel_sim::run_duel(options).log : std::vector<engine::DuelEvent>{};
    CDuelScene& scene = t.Harness().Start(SimSetup(mode, options.seed), {options.decks[0], options.decks[1]},
                                          SimRules(options), log);
    t.Steps(3);
    return {scene.GetPickWords().GetWhat(), scene.GetPickWords().GetHow()};
  };
  const auto discard = [](WaitsTest& t) {
    CDuelScene& scene = t.Staged();
    engine::req_discard(t.Harness().Duel(), 0, 2, false, false);
    return t.PickWords(scene);
  };
  const auto listAfterMessage = [](WaitsTest& t) {
    CDuelScene& scene = t.Staged();
    return t.ListAfterTheMessage(scene, t.MessageBeforeAList(scene));
  };
  const auto pileList = [](WaitsTest& t) {
    CDuelScene& scene = t.Staged();
    engine::req_view_opponent_deck(t.Harness().Duel(), 0);
    // The message that names the pile comes first.
    return t.ListAfterTheMessage(scene, t.StepsUntil<duel_screen::COkDialog>(scene));
  };
  const auto match = [](engine::MatchRecord record) {
    return [record](WaitsTest&) -> Words {
      match_end::CMatchOverlayTask panel(record);
      for (int i = 0; i < 200 && !panel.IsWaiting(); ++i) panel.Update();
      return {panel.GetWords().GetWhat(), panel.GetWords().GetHow()};
    };
  };
  const auto button = [](const char* key) {
    return [key](int language) { return PictureText(language, std::string("duel_dialog.") + key); };
  };
  // The deck swap between a match's duels: its words, the same for both
  // devices (the how names both ways).
  const auto swap = [](WaitsTest&) -> Words {
    CDeckSwapScene scene;
    scene.Enter();
    return {scene.GetWords().GetWhat(), scene.GetWords().GetHow()};
  };
  const auto swapWords = [](int) {
    return Words{Text(CDeckSwapScene::kWhatText), Text(CDeckSwapScene::kHowText)};
  };
  const engine::MatchRecord oneLost{engine::MATCH_NONE, {engine::MATCH_LOST, 0, 0}, 1};
  const engine::MatchRecord lost{engine::MATCH_LOST, {engine::MATCH_LOST, engine::MATCH_LOST, 0}, 2};
  return {
      {"duel: a replay plays", false, [duel](WaitsTest& t) { return duel(t, engine::SETUP_REPLAY_FILE); },
       [](int) { return Words{Text(kReplayText), Text(kEscapeLeavesText)}; }},
      {"duel: the computer plays both sides", false, [duel](WaitsTest& t) { return duel(t, engine::SETUP_TWO_CPU); },
       [](int) { return Words{Text(kDemonstrationText), Text(kAnyInputLeavesText)}; }},
      {"duel: the hand's discards, with the mouse", false, discard,
       [](int) { return Words{Text(kDiscardMoreText, 2), Text(kClickGlowingHandCardText)}; }},
      {"duel: the hand's discards, at the keys", true, discard,
       [](int) { return Words{Text(kDiscardMoreText, 2), Text(kKeysToGlowingHandCardText)}; }},
      {"duel: the message before a list", false,
       [](WaitsTest& t) -> Words {
         CDuelScene& scene = t.Staged();
         duel_screen::COkDialog* message = t.MessageBeforeAList(scene);
         if (message == nullptr) return {};
         std::string what = message->GetMessage();
         if (const auto rule = what.rfind("<HR>"); rule != std::string::npos) what.erase(rule);
         // Its one button answers it.
         return {what, PictureText(GetLanguageIndex(), "duel_dialog.ok")};
       },
       [button](int language) {
         const std::string name = card_get_name(card_number_to_index(engine::card::kOneOfFiveFromDeck));
         return Words{Text(kChooseCardText) + "<BR>" + Text(kPickOneForText, 1, name), button("ok")(language)};
       }},
      {"duel: a list to pick from, with the mouse", false, listAfterMessage,
       [](int) {
         const std::string name = card_get_name(card_number_to_index(engine::card::kOneOfFiveFromDeck));
         return Words{Text(kPickOneForText, 1, name), Text(kClickCardText)};
       }},
      {"duel: a list to pick from, at the keys", true, listAfterMessage,
       [](int) {
         const std::string name = card_get_name(card_number_to_index(engine::card::kOneOfFiveFromDeck));
         return Words{Text(kPickOneForText, 1, name), Text(kKeysListText)};
       }},
      {"duel: a pile looked through, with the mouse", false, pileList,
       [](int) { return Words{Text(kOtherDeckText), Text(kRightClickCloseText)}; }},
      {"duel: a pile looked through, at the keys", true, pileList,
       [](int) { return Words{Text(kOtherDeckText), Text(kEscapeCloseText)}; }},
      {"duel: a question", false,
       [](WaitsTest& t) -> Words {
         CDuelScene& scene = t.Staged();
         engine::duel_ask(t.Harness().Duel(), engine::TextId{kEndTurnText}, engine::DLG_YES_NO);
         auto* question = t.StepsUntil<duel_screen::CYesNoDialog>(scene);
         if (question == nullptr) return {};
         std::string what = question->GetMessage();
         if (const auto rule = what.rfind("<HR>"); rule != std::string::npos) what.erase(rule);
         const int language = GetLanguageIndex();
         return {what, PictureText(language, "duel_dialog.yes") + " / " + PictureText(language, "duel_dialog.no")};
       },
       [button](int language) { return Words{Text(kEndTurnText), button("yes")(language) + " / " + button("no")(language)}; }},
      {"duel: a response, with the mouse", false,
       [](WaitsTest& t) -> Words {
         CDuelScene& scene = t.Staged();
         scene.ShowResponseWait(true, {});
         const int hint = scene.GetHelpHint().GetStanding(duel_screen::CHelpHint::kStandWait);
         const std::string key = "duel_help_" + std::to_string(hint);
         return {PictureText(GetLanguageIndex(), key + ".text"), PictureText(GetLanguageIndex(), key + ".more")};
       },
       [](int language) { return Words{PictureText(language, "duel_help_25.text"), PictureText(language, "duel_help_25.more")}; }},
      {"duel: a response, at the keys", true,
       [](WaitsTest& t) -> Words {
         CDuelScene& scene = t.Staged();
         scene.ShowResponseWait(true, {});
         t.Steps(1);
         const int hint = scene.GetHelpHint().GetStanding(duel_screen::CHelpHint::kStandWait);
         const std::string key = "duel_help_" + std::to_string(hint);
         return {PictureText(GetLanguageIndex(), key + ".text"), PictureText(GetLanguageIndex(), key + ".more")};
       },
       [](int language) { return Words{PictureText(language, "duel_help_31.text"), PictureText(language, "duel_help_31.more")}; }},
      {"match end: the panel between a match's duels", false, match(oneLost),
       [](int) { return Words{Text(kNextDuelText, 2), Text(kGoOnText)}; }},
      {"deck swap: between a match's duels, with the mouse", false, swap, swapWords},
      {"deck swap: between a match's duels, at the keys", true, swap, swapWords},
      {"match end: the panel of a decided match", false, match(lost),
       [](int) { return Words{Text(kMatchOverText), Text(kGoOnText)}; }},
      {"match end: a LAN duel's broken link", false,
       [](WaitsTest&) -> Words {
         match_end::CContinueMarkerTask marker;
         return {marker.GetWords().GetWhat(), marker.GetWords().GetHow()};
       },
       [](int) { return Words{Text(kEndedWithoutAResultText), Text(kGoOnText)}; }},
      {"match end: the cards won, shown", false,
       [](WaitsTest&) -> Words {
         CRewardScreen reward(false);
         for (int i = 0; i < 2000 && !reward.IsWaitingAtTheEnd(); ++i) reward.Draw(nullptr);
         if (!reward.IsWaitingAtTheEnd()) return {};
         reward.Draw(nullptr);
         return {PictureText(GetLanguageIndex(), "reward_one.title"), reward.GetWords().GetHow()};
       },
       [](int language) { return Words{PictureText(language, "reward_one.title"), Text(kGoOnText)}; }},
      {"ending: the credits", false,
       [](WaitsTest&) -> Words {
         CEndingScene ending;
         ending.Enter();
         return {PictureText(GetLanguageIndex(), "ending.thanks"), ending.GetWords().GetHow()};
       },
       [](int language) { return Words{PictureText(language, "ending.thanks"), Text(kRightClickLeavesText)}; }},
      {"LAN duel: the list of open duels a joiner picks from", false,
       [](WaitsTest& t) { return t.JoinListWords(); },
       [](int) {
         return Words{NoticeText(lan_words::kPickADuel), NoticeText(lan_words::kClickOrEnterJoins)};
       }},
      {"rock-paper-scissors: the player's reel", false,
       [](WaitsTest&) -> Words {
         return {PictureText(GetLanguageIndex(), "janken.title"), PictureText(GetLanguageIndex(), "janken.hint")};
       },
       [](int language) { return Words{PictureText(language, "janken.title"), PictureText(language, "janken.hint")}; }},
  };
}

// What is wrong with the words a wait shows in a language (empty: nothing):
// a line missing, words other than the language's own, or, in another
// language than English, the English words.
std::string WaitFault(const Words& shown, const Words& expected, const Words& english, bool isEnglish) {
  if (shown.what.empty()) return "it does not say what it waits for";
  if (shown.how.empty()) return "it does not say how to go on";
  if (shown.what != expected.what) return "what it waits for is not the language's words: " + shown.what;
  if (shown.how != expected.how) return "how to go on is not the language's words: " + shown.how;
  if (!isEnglish && shown.what + shown.how == english.what + english.how) return "it says it in English";
  return {};
}

// The check catches a wait that says nothing or half, or says it in other
// words than the language's, and passes one that says both in its own.
TEST(WaitFaultCheck, CatchesAWaitThatSaysNothingOrHalfOrNotInItsLanguage) {
  const Words english{"Swap cards.", "Then click Next Duel."};
  const Words german{"Karten tauschen.", "Dann Nächstes Duell klicken."};
  const struct {
    const char* name;
    Words shown, expected;
    bool isEnglish, fault;
  } rows[] = {
      {"says nothing", {}, german, false, true},
      {"only what", {german.what, ""}, german, false, true},
      {"only how", {"", german.how}, german, false, true},
      {"a back button's word for how", {german.what, "Zurück"}, german, false, true},
      {"English words in German", english, english, false, true},
      {"both, in German", german, german, false, false},
      {"both, in English", english, english, true, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(!WaitFault(row.shown, row.expected, english, row.isEnglish).empty(), row.fault) << row.name;
}

// Every wait says, in every language, what it waits for and how to go on:
// both lines stand, they are the language's own, and the way named is the
// way of the device in use.
TEST_F(ScreenTableOfWaits, EveryWaitSaysWhatItWaitsForAndHowToGoOn) {
  for (const WaitRow& row : Rows()) {
    Words shown[kLanguages];
    Words expected[kLanguages];
    for (int language = 0; language < kLanguages; ++language) {
      SCOPED_TRACE(std::string(row.wait) + ", " + kSuffixes[language]);
      ASSERT_TRUE(SelectLanguage(language));
      UseKeys(row.keys);
      shown[language] = row.reach(*this);
      expected[language] = row.expected(language);
      harness->EndScene();
    }
    for (int language = 0; language < kLanguages; ++language) {
      EXPECT_EQ(WaitFault(shown[language], expected[language], shown[LANG_ENGLISH], language == LANG_ENGLISH), "")
          << row.wait << ", " << kSuffixes[language];
    }
  }
}

// The deck swap's words name its button that goes on to the next duel by
// the words on it (two lines on the button), in every language.
TEST_F(ScreenTableOfWaits, TheDeckSwapNamesTheButtonThatGoesOnToTheNextDuel) {
  for (int language = 0; language < kLanguages; ++language) {
    ASSERT_TRUE(SelectLanguage(language));
    CDeckSwapScene scene;
    scene.Enter();
    const std::string first = PictureText(language, "deck_c_swap.next1");
    const std::string second = PictureText(language, "deck_c_swap.next2");
    ASSERT_FALSE(first.empty() || second.empty()) << kSuffixes[language];
    // Japanese sets no space between the words.
    const std::string label = language == LANG_JAPANESE ? first + second : first + " " + second;
    // The game's texts are in the text code page, the pictures' words in UTF-8.
    const std::string how = os::DecodeToUtf8(os::TextCodePage(), scene.GetWords().GetHow());
    EXPECT_NE(how.find(label), std::string::npos)
        << kSuffixes[language] << ": \"" << how << "\" names no \"" << label << "\"";
    EXPECT_NE(label, PictureText(language, "list.back")) << kSuffixes[language] << ": not the back button's word";

  }
}

}  // namespace
