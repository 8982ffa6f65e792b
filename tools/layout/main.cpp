// lint_layout SCRIPT... -- checks authored layout scripts: CR LF line
// endings, line lengths, names, numbers, and that every file a script names
// exists beside it. Prints one line per finding; exits 1 when any script has
// an error (warnings alone pass).
#include <cstdio>

#include "tools/layout/layout_lint.h"
#include "tools/tool_paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lint_layout SCRIPT...\n");
    return 2;
  }
  int errors = 0;
  int warnings = 0;
  for (int i = 1; i < argc; ++i) {
    const auto path = ProgramPathOfArgument(argv[i]);
    const std::vector<LintMessage> messages =
        path ? LintLayoutScript(*path) : std::vector<LintMessage>{{0, true, "has no program path"}};
    for (const LintMessage& message : messages) {
      std::fprintf(stderr, "%s:%d: %s: %s\n", argv[i], message.line, message.error ? "error" : "warning",
                   WithHostPaths(message.text).c_str());
      (message.error ? errors : warnings)++;
    }
  }
  std::printf("lint_layout: %d script(s), %d error(s), %d warning(s)\n", argc - 1, errors, warnings);
  return errors > 0 ? 1 : 0;
}
