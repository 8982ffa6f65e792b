// Checks of an authored layout script: what the loader would reject, what it
// would read differently from what the author meant, and the files it names.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct LintMessage {
  int line = 0;  // 1-based; 0 for the file as a whole
  bool error = true;
  std::string text;
};

// Answers whether a file named relative to the script's folder exists.
using LintFileExists = std::function<bool(const std::string& relativeName)>;

// Lints the script's bytes. Every name must be an existing file; a name
// holding "?" must exist with the fallback letter "e", so that every
// language resolves.
std::vector<LintMessage> LintLayoutText(std::string_view bytes, const LintFileExists& exists);

// Lints the script at the program path, with names resolved beside it.
std::vector<LintMessage> LintLayoutScript(std::string_view programPath);

// True when the decimal number at the start of `text` (optional sign, then
// digits) fits a signed 32-bit value; also true when no number is there.
bool LayoutNumberFits(std::string_view text);
