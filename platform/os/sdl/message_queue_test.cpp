#include "platform/os/sdl/message_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using os::sdl::MessageQueue;

// What the window's translation does, a step each: "k" a key the input
// method took; a lowercase letter a plain key (its key-down); an uppercase
// letter text the input method committed; "." SDL's queue drained; "t" the
// owner takes what it may.
// The result: the messages the owner took, in order (a letter each, the
// committed text in upper case).
std::string Taken(const std::string& steps) {
  MessageQueue queue;
  std::string taken;
  MessageQueue::Keys keys{};
  const auto take = [&] {
    os::Message m;
    while (queue.Take(m, keys)) {
      taken += m.message == os::kMsgChar ? static_cast<char>(m.wParam) : static_cast<char>(m.wParam + 'a' - 'A');
    }
  };
  for (const char step : steps) {
    if (step == 'k') {
      queue.KeyTaken();
    } else if (step == '.') {
      queue.Drained();
    } else if (step == 't') {
      take();
    } else if (step >= 'a' && step <= 'z') {
      queue.Push({os::kMsgKeyDown, static_cast<std::uint64_t>(step - 'a' + 'A'), 0}, keys);
    } else {
      queue.Commit({{os::kMsgChar, static_cast<std::uint64_t>(step), os::kCharCommitted}}, keys);
    }
  }
  take();
  return taken;
}

// The input method's text for a key it took comes at the end of SDL's pump,
// after the keys it left: it is put back where its keys came. Faults the
// rows catch: the text left at the end ("x©" for Compose o c x); every text
// put at the first place (a second sequence ahead of a key typed between
// them); a place never given up when no text comes (the keys after a dead
// key held for ever). Controls: keys without the input method, and text
// with no key taken before it (it goes at the end).
TEST(MessageQueue, TextTheInputMethodCommitsGoesWhereItsKeysCame) {
  struct Case {
    const char* name;
    std::string steps;
    std::string taken;
  };
  const Case cases[] = {
      {"plain keys", "abt", "ab"},
      {"a sequence, then a key, in one pump", "kkkxC.", "Cx"},
      {"a key waits for the text of the sequence before it", "kkkxtC", "Cx"},
      {"two sequences with keys between and after", "kkxkkyAB.", "AxBy"},
      {"a key before the sequence goes first", "akkbC.", "aCb"},
      {"text with no key taken goes at the end", "abC.", "abC"},
      {"a dead key taken that committed nothing: the pump drained", "kxt.t", "x"},
      {"its text in a later pump goes at the end", "kx.tkC", "xC"},
      // What the host does not tell: which key of one run ended a sequence.
      {"two sequences in one run, a key after both", "kkkkxAB.", "AxB"},
  };
  for (const Case& c : cases) EXPECT_EQ(Taken(c.steps), c.taken) << c.name << ": " << c.steps;
}

// The owner reads the keyboard state with each message as that message's
// translation left it, also for a message held back while later ones were
// translated.
TEST(MessageQueue, EachMessageCarriesTheKeyboardStateItLeft) {
  MessageQueue queue;
  MessageQueue::Keys shift{};
  shift[0x10] = 0x80;
  const MessageQueue::Keys none{};
  queue.KeyTaken();
  queue.Push({os::kMsgKeyDown, 'X', 0}, shift);
  EXPECT_TRUE(queue.HoldsPlayerInput()) << "held back, and waiting";
  queue.Push({os::kMsgKeyUp, 0x10, 0}, none);
  queue.Commit({{os::kMsgChar, 0xE9, os::kCharCommitted}}, none);
  os::Message m;
  MessageQueue::Keys keys{};
  ASSERT_TRUE(queue.Take(m, keys));
  EXPECT_EQ(m.wParam, 0xE9u);
  ASSERT_TRUE(queue.Take(m, keys));
  EXPECT_EQ(m.wParam, static_cast<std::uint64_t>('X'));
  EXPECT_EQ(keys, shift) << "Shift was down as X went down";
  ASSERT_TRUE(queue.Take(m, keys));
  EXPECT_EQ(keys, none);
  EXPECT_FALSE(queue.Take(m, keys));
  EXPECT_FALSE(queue.HoldsPlayerInput());
  queue.KeyTaken();
  EXPECT_FALSE(queue.HoldsPlayerInput()) << "a place is no input";
}

}  // namespace
