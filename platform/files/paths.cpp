/*
 * Turns the paths the program uses into full backslash paths below one base directory, and takes
 * paths apart into folder, file name and extension. NormalizePath starts from the base, which is
 * filled from the current directory on first use, and climbs it with RemoveLastPathComponent for
 * leading "..". The scans for separators, dots and letters step over double-byte characters of the
 * system code page, whose second byte can equal a backslash or a letter.
 */
#include "platform/files/paths.h"

#include <mutex>

#include "platform/os/codepage.h"
#include "platform/os/files.h"
namespace {

constexpr std::string_view kTempPrefix = "ZNE";

std::mutex g_baseMutex;
// Guarded by g_baseMutex; empty means not set yet.
std::string g_baseDirectory;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsNetworkPath(std::string_view path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

// The dots count only with a separator behind them, so "..name" and a bare ".." do not match.
bool StartsWithDots(std::string_view rest, std::string_view dots) {
  return rest.size() > dots.size() && rest.substr(0, dots.size()) == dots && IsSeparator(rest[dots.size()]);
}

// The caller holds g_baseMutex, which is not recursive. A quoted program path loses its file name:
// "C:\Game\a.exe" in quotes, whatever follows them, gives C:\Game\.
void SetBaseLocked(std::string_view path) {
  if (path.empty()) return;
  std::string base(path);
  if (base.front() == '"') {
    base.erase(0, 1);
    if (const auto quote = base.find('"'); quote != std::string::npos) base.erase(quote);
    if (base.find('.') != std::string::npos) {
      RemoveLastPathComponent(base);
      g_baseDirectory = base;
      return;
    }
  }
  if (!base.empty() && !IsSeparator(base.back())) base.push_back('\\');
  g_baseDirectory = base;
}

}  // namespace

bool IsLeadByteAt(std::string_view path, std::size_t index) {
  return index < path.size() && os::IsLeadByte(os::SystemCodePage(), static_cast<std::uint8_t>(path[index]));
}

std::string GetBaseDirectory() {
  std::lock_guard lock(g_baseMutex);
  if (g_baseDirectory.empty()) SetBaseLocked(os::CurrentDirectory());
  return g_baseDirectory;
}

void SetBaseDirectory(std::string_view path) {
  std::lock_guard lock(g_baseMutex);
  SetBaseLocked(path);
}

void SetBaseDirectoryFromCurrent() { SetBaseDirectory(os::CurrentDirectory()); }

// With base C:\Game\data\, "../y/a.bmp" gives C:\Game\y\a.bmp. Only leading dots are resolved, and
// a leading separator is dropped, so "/y" is still below the base.
std::string NormalizePath(std::string_view path) {
  std::string result;
  if (IsNetworkPath(path) || path.find(':') != std::string_view::npos) {
    result = path;
  } else {
    std::string base = GetBaseDirectory();
    std::string_view rest = path;
    while (true) {
      if (StartsWithDots(rest, "..")) {
        // At a drive root this changes nothing, so surplus ".." parts stay at the root.
        RemoveLastPathComponent(base);
        rest.remove_prefix(3);
      } else if (StartsWithDots(rest, ".")) {
        rest.remove_prefix(2);
      } else if (rest.empty() || IsLeadByteAt(rest, 0)) {
        break;
      } else if (IsSeparator(rest.front())) {
        rest.remove_prefix(1);
      } else {
        break;
      }
    }
    result = base + std::string(rest);
  }
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (IsLeadByteAt(result, i)) {
      ++i;
    } else if (result[i] == '/') {
      result[i] = '\\';
    }
  }
  return result;
}

int RemoveLastPathComponent(std::string& path) {
  if (path.empty()) return 1;
  std::size_t start = 0;
  if (IsNetworkPath(path)) {
    start = 2;
    if (start >= path.size()) return 1;
    // The server name can never be removed.
    while (start < path.size() && !IsSeparator(path[start])) start += IsLeadByteAt(path, start) ? 2 : 1;
    if (start >= path.size()) return 1;
    ++start;
  }
  std::size_t last = std::string::npos;
  std::size_t secondLast = std::string::npos;
  bool endsWithSeparator = false;
  for (std::size_t i = start; i < path.size();) {
    if (IsLeadByteAt(path, i)) {
      endsWithSeparator = false;
      i += 2;
      continue;
    }
    endsWithSeparator = IsSeparator(path[i]);
    if (endsWithSeparator) {
      secondLast = last;
      last = i;
    }
    ++i;
  }
  if (!endsWithSeparator) {
    if (last == std::string::npos) {
      path.push_back('\\');
    } else {
      path.erase(last + 1);
    }
    return 0;
  }
  if (secondLast == std::string::npos) return 1;
  path.erase(secondLast + 1);
  return 0;
}

std::string GetPathFileName(std::string_view path) {
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByteAt(path, i)) {
      ++i;
    } else if (IsSeparator(path[i])) {
      nameStart = i + 1;
    }
  }
  return std::string(path.substr(nameStart));
}

std::string GetPathExtension(std::string_view path) {
  // Searching the name alone keeps a dot in a folder from counting.
  const std::string name = GetPathFileName(path);
  std::size_t dot = std::string::npos;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsLeadByteAt(name, i)) {
      ++i;
    } else if (name[i] == '.') {
      dot = i;
    }
  }
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void LowerCasePath(std::string& path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByteAt(path, i)) {
      ++i;
    } else if (path[i] >= 'A' && path[i] <= 'Z') {
      path[i] = static_cast<char>(path[i] + ('a' - 'A'));
    }
  }
}

// Answers 2 on failure and leaves out as it was.
int MakeTempFileName(std::string& out) {
  auto path = os::MakeTempFile("", kTempPrefix);
  if (!path) return 2;
  out = std::move(*path);
  return 0;
}

