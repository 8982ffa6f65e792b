/*
 * Turns the bytes of a layout script into a list of findings in line order. LintLayoutScript loads
 * the file and passes its bytes, with an existence check bound to the script's folder, to
 * LintLayoutText, which touches no disk itself. There each line gets its line-ending and length
 * checks first; only entry lines before the end of the table go on to the name, number and file
 * checks.
 */
#include "tools/layout/layout_lint.h"

#include <cctype>
#include <cstdint>

#include "platform/files/file_stream.h"
#include "platform/files/image_table.h"
#include "platform/files/paths.h"
#include "platform/files/resource_table.h"
#include "platform/files/table_image.h"
#include "platform/files/text_tokens.h"
#include "platform/os/files.h"

namespace {

struct ScriptLine {
  std::string text;
  bool loneLf = false;
  bool loneCr = false;
};

// Lines as the loader splits them: at CR LF only.
std::vector<ScriptLine> SplitAtCrLf(std::string_view bytes) {
  std::vector<ScriptLine> lines;
  ScriptLine line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      lines.push_back(std::move(line));
      // The flags survive the move, so the whole struct is reset.
      line = {};
      ++i;
      continue;
    }
    // A lone LF or CR sets a flag and stays in the text: "a\nb\r\n" is one line with loneLf set.
    line.loneLf |= bytes[i] == '\n';
    line.loneCr |= bytes[i] == '\r';
    line.text.push_back(bytes[i]);
  }
  // Text after the last CR LF still counts as a line.
  if (!line.text.empty()) lines.push_back(std::move(line));
  return lines;
}

void Add(std::vector<LintMessage>& messages, int line, bool error, std::string text) {
  messages.push_back({line, error, std::move(text)});
}

void CheckNamedFile(std::vector<LintMessage>& messages, int line, const std::string& name,
                    const LintFileExists& exists) {
  if (name == kEmptyPictureName) return;  // names no file
  std::string file = name;
  const std::size_t mark = file.find('?');
  // Only the first "?" is replaced.
  if (mark != std::string::npos) file[mark] = g_FallbackLanguageLetter;
  if (exists(file)) return;
  Add(messages, line, true,
      mark == std::string::npos ? "\"" + name + "\" does not exist beside the script"
                                : "\"" + name + "\" has no fallback file \"" + file + "\" beside the script");
}

}  // namespace

bool LayoutNumberFits(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The negative side reaches one further: -2147483648 fits, 2147483648 does not.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Leaving at the first excess keeps the 64-bit value from wrapping, however many digits
    // follow.
    if (value > limit) return false;
  }
  return true;
}

std::vector<LintMessage> LintLayoutText(std::string_view bytes, const LintFileExists& exists) {
  std::vector<LintMessage> messages;
  const std::vector<ScriptLine> lines = SplitAtCrLf(bytes);
  bool ended = false;  // an empty name ends the table: later lines are never read
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    const ScriptLine& line = lines[index];
    if (line.loneLf) Add(messages, number, true, "LF without CR: lines must end with CR LF");
    if (line.loneCr) Add(messages, number, true, "CR without LF inside the line");
    if (line.text.size() > kLayoutLineMax) {
      Add(messages, number, true,
          "line of " + std::to_string(line.text.size()) + " characters (at most " + std::to_string(kLayoutLineMax) +
              "): the whole script fails to load");
    }
    // The checks above also cover comments and lines after the end of the table.
    if (!IsLayoutEntryLine(line.text) || ended) continue;

    const LayoutLine parsed = ParseLayoutLine(line.text.c_str());
    if (parsed.name.empty()) {
      Add(messages, number, false, "empty name (the line begins with a blank): the table ends here");
      ended = true;
      continue;
    }
    const char* afterName = line.text.c_str() + parsed.name.size();
    SkipBlanks(afterName);
    // A bare name passes silently; "a.bmp left" is warned about.
    if (!parsed.hasNumber && *afterName != 0) {
      Add(messages, number, false, "\"" + std::string(afterName) + "\" after the name is no number: the value is 0");
    }
    if (parsed.hasNumber && !LayoutNumberFits(afterName)) {
      Add(messages, number, true, "the number does not fit 32 bits");
    }
    CheckNamedFile(messages, number, parsed.name, exists);
  }
  return messages;
}

std::vector<LintMessage> LintLayoutScript(std::string_view programPath) {
  CFileStream stream;
  if (stream.OpenAndLoad(programPath) != kStreamOk) return {{0, true, "cannot be read"}};
  std::string folder(programPath);
  RemoveLastPathComponent(folder);
  // The view borrows the stream's buffer, so the stream must stay alive through the lint.
  const std::string_view bytes(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
  // No separator is added, so the folder must keep its trailing one.
  return LintLayoutText(bytes, [&folder](const std::string& name) { return os::FileExists(folder + name); });
}
