/*
 * Checks the linter twice: once on script text in memory with a fixed set of file names, and once
 * on real files in a temporary folder. The first test compares only line numbers and severities,
 * so message wording can change freely; Describe prints the full messages when a comparison fails.
 */
#include "tools/layout/layout_lint.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/files/file_stream.h"
#include "platform/os/fake/temp_folder.h"

namespace {

std::string Describe(const std::vector<LintMessage>& messages) {
  std::string text;
  for (const LintMessage& m : messages) {
    text += std::to_string(m.line) + (m.error ? " error: " : " warning: ") + m.text + "\n";
  }
  return text;
}

struct Expected {
  int line;
  bool error;
};

// Drops the text so that findings can be compared with the Expected lists, in order.
std::vector<Expected> Found(const std::vector<LintMessage>& messages) {
  std::vector<Expected> found;
  for (const LintMessage& m : messages) found.push_back({m.line, m.error});
  return found;
}

bool operator==(const Expected& a, const Expected& b) { return a.line == b.line && a.error == b.error; }

TEST(LayoutLint, Findings) {
  const std::set<std::string> files = {"a.bmp", "b_e.bmp", "bar.txt"};
  const auto exists = [&files](const std::string& name) { return files.count(name) != 0; };
  struct Case {
    const char* what;
    std::string script;
    std::vector<Expected> expected;
  };
  // The overlong line expects two errors, one for its 266 characters and one for a number of 260
  // digits. After the whitespace-only line, missing.bmp goes unreported because the table has
  // ended.
  const Case cases[] = {
      {"a clean script", "// title\r\n\r\na.bmp 400300\r\nb_?.bmp -2\r\nbar.txt 799599599 tail\r\n", {}},
      {"LF line endings", "a.bmp 1\na.bmp 2\n", {{1, true}}},
      {"a lone CR", "a.bmp\r1\r\n", {{1, true}}},
      {"an overlong line", "a.bmp " + std::string(260, '1') + "\r\n", {{1, true}, {1, true}}},
      {"an overlong comment", "//" + std::string(254, 'x') + "\r\n", {{1, true}}},
      {"a whitespace-only line ends the table", "a.bmp\r\n \r\nmissing.bmp\r\n", {{2, false}}},
      {"a word after the name", "a.bmp left\r\n", {{1, false}}},
      {"numbers beyond 32 bits", "a.bmp 2147483648\r\na.bmp -2147483648\r\na.bmp 9999999999\r\n",
       {{1, true}, {3, true}}},
      {"a missing picture", "missing.bmp 1\r\n", {{1, true}}},
      {"a \"?\" picture without its fallback file", "a_?.bmp\r\n", {{1, true}}},
      {"the loader's empty entry names no file", "#notdefined#\r\n#notdefined# 5\r\n", {}},
  };
  for (const Case& c : cases) {
    const auto messages = LintLayoutText(c.script, exists);
    EXPECT_EQ(Found(messages), c.expected) << c.what << "\n" << Describe(messages);
  }
}

TEST(LayoutLint, NamesResolveBesideTheScript) {
  os::ScopedTempFolder tmp;
  const auto put = [&tmp](const std::string& name, const std::string& content) {
    ASSERT_EQ(CFileStream().WriteToPath(tmp.Program(name), content.data(), static_cast<std::uint32_t>(content.size())),
              0);
  };
  put("logo_e.bmp", "x");
  put("title.txt", "logo_?.bmp 1000\r\nnone.bmp\r\n");
  const auto messages = LintLayoutScript(tmp.Program("title.txt"));
  // Must be an ASSERT, since the next check reads messages[0].
  ASSERT_EQ(messages.size(), 1u) << Describe(messages);
  EXPECT_EQ(messages[0].line, 2);
  EXPECT_EQ(LintLayoutScript(tmp.Program("absent.txt")).size(), 1u);
}

}  // namespace
