/*
 * Keeps typed values under named keys in one text file that several processes may share. The store
 * holds nothing but the path: each operation takes a lock on a sibling file, parses the whole text
 * into a Document, and, for a change, writes the whole document back. Parsing skips lines it
 * cannot read, so a later change writes the file without them; Repair should therefore run before
 * the first change, as it sets a copy of a damaged file aside. A key has to be created before
 * values can be set in it.
 */
#include "platform/os/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/posix/host_files.h"

namespace os {
namespace {

// Applies both to SetValue and to the parser, so a value that was accepted can be read back.
constexpr std::size_t kMaxValueBytes = 1u << 20;
constexpr std::size_t kMaxNameBytes = 4096;
// Bounds the search for a free copy name in Repair and the numbers IsSettingsFileName accepts; the
// two must agree.
constexpr int kMaxDamagedCopies = 100;

// A dword is held as four little-endian bytes, so QueryValue can copy out any type in the same
// way.
struct Value {
  std::string name;
  SettingType type;
  std::string data;  // a string's text without terminator, or the raw bytes
};

// Value names are unique within a key when compared with SameName; ParseLine and SetValue replace
// a match instead of adding a second one.
struct Key {
  std::string path;
  std::vector<Value> values;
};

using Document = std::vector<Key>;

// Folds ASCII letters only and ignores the locale: "Volume" equals "volume", while bytes outside A
// to Z must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// The member pointer lets one search serve both Key::path and Value::name. Returns end() when
// nothing matches.
template <typename T>
auto FindNamed(std::vector<T>& items, std::string_view name, std::string T::*field) {
  return std::find_if(items.begin(), items.end(), [&](const T& item) { return SameName(item.*field, name); });
}

// The pointer leads into the vector, so it is good only until keys are added or moved.
Key* FindKey(Document& doc, std::string_view path) {
  auto it = FindNamed(doc, path, &Key::path);
  return it == doc.end() ? nullptr : &*it;
}

// ---- Text form --------------------------------------------------------------

constexpr char kHex[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes outside printable ASCII become \x escapes. A newline turns into \x0a, which keeps each
// value on one line as Parse needs, and no byte of a value is lost.
void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  out.push_back('"');
}

void AppendHex(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  }
}

// Bytes that are not there count as zero. The bytes 10 27 00 00 give 0x2710, or 10000.
std::uint32_t DwordOf(std::string_view data) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && i < data.size(); ++i) value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[i])) << (8 * i);
  return value;
}

std::string BytesOfDword(std::uint32_t value) {
  std::string data(4, '\0');
  for (std::size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return data;
}

struct TypeName {
  SettingType type;
  std::string_view word;
};
constexpr TypeName kTypeNames[] = {
    {SettingType::kString, "string"}, {SettingType::kBinary, "binary"}, {SettingType::kDword, "dword"}};

// Writes what ParseLine reads, one line each, such as: dword "Volume" 80. The result of the type
// lookup is used without a check, so each SettingType needs an entry in kTypeNames. Comments from
// a file edited by hand are not part of the Document and are not written back.
std::string Serialize(const Document& doc) {
  std::string out = "# Zantri settings. Written by the program; edit with care.\n";
  for (const Key& key : doc) {
    out += "key ";
    AppendQuoted(out, key.path);
    out.push_back('\n');
    for (const Value& value : key.values) {
      const auto* typeName = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                          [&](const TypeName& t) { return t.type == value.type; });
      out += typeName->word;
      out.push_back(' ');
      AppendQuoted(out, value.name);
      out.push_back(' ');
      switch (value.type) {
        case SettingType::kString:
          AppendQuoted(out, value.data);
          break;
        case SettingType::kBinary:
          // Empty data leaves nothing after the space; LineReader::Hex takes the missing word as
          // zero bytes.
          AppendHex(out, value.data);
          break;
        case SettingType::kDword:
          out += std::to_string(DwordOf(value.data));
          break;
      }
      out.push_back('\n');
    }
  }
  return out;
}

// Reads one line's tokens; every reader returns false on malformed input.
class LineReader {
 public:
  // Keeps a view, so the line's text must outlive the reader.
  explicit LineReader(std::string_view line) : rest_(line) {}

  bool Word(std::string_view* word) {
    SkipSpaces();
    const auto end = std::min(rest_.find(' '), rest_.size());
    *word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return !word->empty();
  }

  bool Quoted(std::string* text, std::size_t limit) {
    SkipSpaces();
    if (rest_.empty() || rest_.front() != '"') return false;
    rest_.remove_prefix(1);
    text->clear();
    // The test is <= so that a text of exactly `limit` bytes still reaches its closing quote; one
    // byte more ends the loop and fails.
    while (!rest_.empty() && text->size() <= limit) {
      const char c = rest_.front();
      rest_.remove_prefix(1);
      if (c == '"') return true;
      if (c != '\\') {
        text->push_back(c);
        continue;
      }
      if (rest_.empty()) return false;
      const char escaped = rest_.front();
      rest_.remove_prefix(1);
      if (escaped == '\\' || escaped == '"') {
        text->push_back(escaped);
      } else if (escaped == 'x' && rest_.size() >= 2 && HexValue(rest_[0]) >= 0 && HexValue(rest_[1]) >= 0) {
        text->push_back(static_cast<char>(HexValue(rest_[0]) * 16 + HexValue(rest_[1])));
        rest_.remove_prefix(2);
      } else {
        return false;
      }
    }
    return false;
  }

  bool Hex(std::string* bytes) {
    std::string_view digits;
    // A missing word is valid here and means an empty binary value.
    if (!Word(&digits)) digits = {};
    if (digits.size() % 2 != 0 || digits.size() / 2 > kMaxValueBytes) return false;
    bytes->clear();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      const int high = HexValue(digits[i]);
      const int low = HexValue(digits[i + 1]);
      if (high < 0 || low < 0) return false;
      bytes->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
  }

  // Ten digits at most keep the sum far inside 64 bits, so the range test afterwards is exact:
  // 4294967295 passes and 4294967296 fails. Signs are refused.
  bool Number(std::uint32_t* value) {
    std::string_view digits;
    if (!Word(&digits) || digits.size() > 10) return false;
    std::uint64_t n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFu) return false;
    *value = static_cast<std::uint32_t>(n);
    return true;
  }

  bool AtEnd() {
    SkipSpaces();
    return rest_.empty();
  }

 private:
  void SkipSpaces() {
    while (!rest_.empty() && rest_.front() == ' ') rest_.remove_prefix(1);
  }
  std::string_view rest_;
};

// Reads the name and data that follow the type word. Whether anything is left on the line is for
// the caller to check.
bool ParseValue(LineReader& reader, SettingType type, Value* value) {
  value->type = type;
  if (!reader.Quoted(&value->name, kMaxNameBytes)) return false;
  switch (type) {
    case SettingType::kString:
      return reader.Quoted(&value->data, kMaxValueBytes);
    case SettingType::kBinary:
      return reader.Hex(&value->data);
    case SettingType::kDword: {
      std::uint32_t number = 0;
      if (!reader.Number(&number)) return false;
      value->data = BytesOfDword(number);
      return true;
    }
  }
  return false;
}

// Parses one line into the document; false when the line is malformed.
bool ParseLine(std::string_view line, Document& doc) {
  LineReader reader(line);
  // AtEnd comes first because front() must not be called on an empty line. A comment needs its #
  // in the first column.
  if (reader.AtEnd() || line.front() == '#') return true;
  std::string_view word;
  reader.Word(&word);
  if (word == "key") {
    Key key;
    if (!reader.Quoted(&key.path, kMaxNameBytes) || !reader.AtEnd()) return false;
    // Value lines are added to doc.back(), so the stored key is moved to the end: with keys A, B,
    // C, a second line for A gives B, C, A.
    if (Key* existing = FindKey(doc, key.path)) {
      // A repeated key line continues that key.
      std::rotate(doc.begin() + (existing - doc.data()), doc.begin() + (existing - doc.data()) + 1, doc.end());
    } else {
      doc.push_back(std::move(key));
    }
    return true;
  }
  const auto* typeName =
      std::find_if(std::begin(kTypeNames), std::end(kTypeNames), [&](const TypeName& t) { return t.word == word; });
  // Filled apart from the document, so a line that fails halfway changes nothing.
  Value value;
  if (typeName == std::end(kTypeNames) || doc.empty() || !ParseValue(reader, typeName->type, &value) ||
      !reader.AtEnd()) {
    return false;
  }
  auto& values = doc.back().values;
  // When a name is repeated, the later line wins and takes the place of the earlier one.
  auto it = FindNamed(values, value.name, &Value::name);
  if (it != values.end()) {
    *it = std::move(value);
  } else {
    values.push_back(std::move(value));
  }
  return true;
}

// True for a line shaped like a key line, a word and one quoted text, whose
// word is no value type: a key line with a damaged word.
bool LooksLikeKeyLine(std::string_view line) {
  LineReader reader(line);
  std::string_view word;
  std::string text;
  // A line such as kex "Audio" passes, while dwurd "Volume" 80 does not, as the number is left
  // over.
  if (!reader.Word(&word) || !reader.Quoted(&text, kMaxNameBytes) || !reader.AtEnd()) return false;
  return std::none_of(std::begin(kTypeNames), std::end(kTypeNames), [&](const TypeName& t) { return t.word == word; });
}

// Every line that can be read is taken. A line that cannot is counted and left
// out, and so are the value lines under a key line that cannot be read (they
// belong to no known key): one damaged byte loses no more than its line, or
// its key's values when it falls in a key line.
struct Parsed {
  Document doc;
  int unreadableLines = 0;
};

Parsed Parse(std::string_view text) {
  Parsed parsed;
  // Stays set until the next line that looks like a key line; without it, values under a damaged
  // key line would land in the key before it.
  bool underBadKey = false;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    // Serialize ends each line with a newline, so a last line without one may be cut short even if
    // it parses: 80 could have become 8. It is counted and not used.
    if (newline == std::string_view::npos) {  // a cut-off last line
      ++parsed.unreadableLines;
      break;
    }
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    LineReader probe(line);
    if (probe.AtEnd() || line.front() == '#') continue;
    std::string_view word;
    probe.Word(&word);
    if (word == "key" || LooksLikeKeyLine(line)) {
      // A line with a damaged key word fails here too, since its word is neither "key" nor a type,
      // and so marks the values below it.
      underBadKey = !ParseLine(line, parsed.doc);
      if (underBadKey) ++parsed.unreadableLines;
    } else if (underBadKey || !ParseLine(line, parsed.doc)) {
      ++parsed.unreadableLines;
    }
  }
  return parsed;
}

// ---- File access --------------------------------------------------------------

// An advisory lock on "<settings file>.lock", held for one read or change.
class FileLock {
 public:
  // The lock has its own file because Repair may rename the settings file, and a lock on that
  // would move away with it. Readers share the lock, a writer waits until it is alone.
  FileLock(const std::string& settingsPath, bool exclusive) {
    const std::string lockPath = settingsPath + ".lock";
    // Without O_CLOEXEC, a program started meanwhile would inherit the descriptor and keep the
    // lock after this one is closed.
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  // A copy would close the same descriptor a second time.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// When nothing can be read the document is empty and no line counts as unreadable, so lookups
// simply find no key.
Parsed Load(const std::string& path) {
  const auto text = host::ReadFile(path, kSettingsFileMaxBytes);
  return text ? Parse(*text) : Parsed{};
}

// Only a view: the text must live until the call that uses the bytes returns.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The file as it was before this write is kept as "<file>.prev", so a change
// that goes wrong can be undone by hand.
bool Save(const std::string& path, const Document& doc) {
  // The caller holds the exclusive lock. The old bytes are copied before the file is replaced, and
  // a copy that fails does not stop the save. Each save overwrites the copy, so it goes back one
  // change and no further.
  if (const auto old = host::ReadFile(path, kSettingsFileMaxBytes)) {
    host::WriteFileAtomically(PreviousGenerationPath(path), BytesOf(*old));
  }
  return host::WriteFileAtomically(path, BytesOf(Serialize(doc)));
}

// Length is the only limit, as AppendQuoted can write any byte.
bool ValidName(std::string_view name) { return name.size() <= kMaxNameBytes; }

// The place of a settings file that was moved aside takes a copy of the file
// as it was before its last change, when that reads whole: every line, and a
// key. The copy itself stays as it is.
bool PutBackPreviousGeneration(const std::string& path) {
  const auto text = host::ReadFile(PreviousGenerationPath(path), kSettingsFileMaxBytes);
  if (!text) return false;
  const Parsed parsed = Parse(*text);
  // An empty file or one of comments alone has no unreadable line either, hence the second test.
  if (parsed.unreadableLines != 0 || parsed.doc.empty()) return false;
  return host::WriteFileAtomically(path, BytesOf(*text));
}

// Reload, change the values of an existing key, write back: all under the lock.
template <typename Change>
long ChangeKeyIn(const std::string& path, std::string_view keyPath, Change change) {
  FileLock lock(path, true);
  // Loaded after the lock is taken, so changes another process has just saved are kept.
  Document doc = Load(path).doc;
  Key* key = FindKey(doc, keyPath);
  // Tested before the lock: where the settings folder does not exist, the lock file cannot be
  // opened, and the answer is still "not found".
  if (!key) return kSettingsNotFound;
  if (!lock.held()) return kSettingsAccessDenied;
  // `change` edits the values in place and returns a result code; anything but kSettingsOk leaves
  // the file untouched.
  const long result = change(key->values);
  if (result != kSettingsOk) return result;
  return Save(path, doc) ? kSettingsOk : kSettingsAccessDenied;
}

}  // namespace

std::string PreviousGenerationPath(const std::string& path) { return path + ".prev"; }

// Tells whether `name` is the settings file itself or one of the copies made beside it by Save and
// Repair. The lock file is not among them.
bool IsSettingsFileName(std::string_view fileName, std::string_view name) {
  if (fileName.empty()) return false;
  if (name == fileName) return true;
  // The index is in range: `name` starts with fileName and is not equal to it, so it is longer.
  if (!name.starts_with(fileName) || name[fileName.size()] != '.') return false;
  const std::string_view rest = name.substr(fileName.size());
  if (rest == ".prev" || rest == ".bak") return true;
  // ".<n>.bak" with n from 2 up, written as a number is (no leading zero).
  if (!rest.ends_with(".bak")) return false;
  // Drops the leading dot and the four characters of ".bak": ".2.bak" leaves "2".
  const std::string_view number = rest.substr(1, rest.size() - 1 - 4);
  int n = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
  // Order matters: an empty number already fails as a parse error, before front() is called. The
  // end test refuses "2x", and the range refuses "1" and negative numbers.
  return error == std::errc() && end == number.data() + number.size() && number.front() != '0' && n >= 2 &&
         n <= kMaxDamagedCopies;
}

SettingsStore::SettingsStore(std::string hostFilePath)
    : path_(hostFilePath.empty() ? DefaultPath() : std::move(hostFilePath)) {}

// A non-empty environment variable wins over the folder in the host's configuration directory.
std::string SettingsStore::DefaultPath() {
  if (const char* file = std::getenv("ZANTRI_SETTINGS_FILE"); file && file[0] != '\0') return file;
  return HostConfigFolder() + "/zantri/settings";
}

long SettingsStore::CreateKey(std::string_view keyPath) {
  if (!ValidName(keyPath)) return kSettingsInvalidParameter;
  // The folder has to exist before the lock, because the lock file is created in it.
  if (!host::CreateFolders(host::FolderOf(path_))) return kSettingsAccessDenied;
  FileLock lock(path_, true);
  if (!lock.held()) return kSettingsAccessDenied;
  Document doc = Load(path_).doc;
  // A key that exists, in whatever ASCII case, counts as success and nothing is written.
  if (FindKey(doc, keyPath)) return kSettingsOk;
  doc.push_back({std::string(keyPath), {}});
  return Save(path_, doc) ? kSettingsOk : kSettingsAccessDenied;
}

// Only tells whether the key exists; nothing stays open. Like QueryValue, it reads on even if the
// lock file could not be opened.
long SettingsStore::OpenKey(std::string_view keyPath) {
  FileLock lock(path_, false);
  Document doc = Load(path_).doc;
  return FindKey(doc, keyPath) ? kSettingsOk : kSettingsNotFound;
}

// Can be called twice: first with null `data` to learn the size, then with a buffer. A string's
// size includes its terminator, so "abc" needs 4 bytes.
long SettingsStore::QueryValue(std::string_view keyPath, std::string_view name, SettingType* type, void* data,
                               std::uint32_t* size) {
  if (data && !size) return kSettingsInvalidParameter;
  FileLock lock(path_, false);
  Document doc = Load(path_).doc;
  Key* key = FindKey(doc, keyPath);
  if (!key) return kSettingsNotFound;
  auto it = FindNamed(key->values, name, &Value::name);
  if (it == key->values.end()) return kSettingsNotFound;
  std::string bytes = it->data;
  if (it->type == SettingType::kString) bytes.push_back('\0');
  if (type) *type = it->type;
  const auto needed = static_cast<std::uint32_t>(bytes.size());
  // A buffer that is too small gets no partial data, but the type and the needed size are already
  // reported.
  if (data && *size < needed) {
    *size = needed;
    return kSettingsMoreData;
  }
  if (data) std::memcpy(data, bytes.data(), bytes.size());
  if (size) *size = needed;
  return kSettingsOk;
}

long SettingsStore::SetValue(std::string_view keyPath, std::string_view name, SettingType type, const void* data,
                             std::uint32_t size) {
  if (!ValidName(name) || size > kMaxValueBytes || (size > 0 && !data)) return kSettingsInvalidParameter;
  std::string bytes(static_cast<const char*>(data), size);
  // Text ends at its first NUL: "abc" passed with its terminator is stored as 3 bytes, and
  // QueryValue adds the terminator again.
  if (type == SettingType::kString) bytes = bytes.substr(0, bytes.find('\0'));
  if (type == SettingType::kDword && size != 4) return kSettingsInvalidParameter;
  return ChangeKeyIn(path_, keyPath, [&](std::vector<Value>& values) {
    auto it = FindNamed(values, name, &Value::name);
    if (it != values.end()) {
      // The stored spelling of the name stays; type and data are both replaced, so a value may
      // change its type.
      it->type = type;
      it->data = std::move(bytes);
    } else {
      values.push_back({std::string(name), type, std::move(bytes)});
    }
    return kSettingsOk;
  });
}

// Handles two kinds of damage under one exclusive lock. A file that cannot be read at all is moved
// aside, and the previous generation takes its place if that is whole. A file with some unreadable
// lines is copied aside and then rewritten with the lines that could be read.
SettingsRepair SettingsStore::Repair() {
  SettingsRepair repair;
  FileLock lock(path_, true);
  const auto text = host::ReadFile(path_, kSettingsFileMaxBytes);
  // The first free "<file>.bak", "<file>.2.bak" ...; empty when there is none.
  const auto freeCopyName = [this] {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
      std::string copy = path_ + (n == 1 ? std::string(".bak") : "." + std::to_string(n) + ".bak");
      struct stat existing{};
      // lstat does not follow links, so a dangling link also counts as taken. An error other than
      // ENOENT leaves it unknown whether the name is free, so the next one is tried.
      if (::lstat(copy.c_str(), &existing) != 0 && errno == ENOENT) return copy;
    }
    return std::string();
  };
  if (!text) {
    struct stat file{};
    if (::lstat(path_.c_str(), &file) != 0) return repair;  // no file: nothing to repair
    repair.unreadable = true;
    repair.folder = S_ISDIR(file.st_mode);
    // Renamed, not copied, because the contents cannot be read; this also works for a folder
    // standing in the file's place. With no free name or no lock, it stays where it is and keptAs
    // remains empty.
    if (std::string copy = freeCopyName(); !copy.empty() && lock.held() && ::rename(path_.c_str(), copy.c_str()) == 0) {
      repair.keptAs = std::move(copy);
      if (PutBackPreviousGeneration(path_)) repair.startedFrom = PreviousGenerationPath(path_);
    }
    return repair;
  }
  const Parsed parsed = Parse(*text);
  repair.unreadableLines = parsed.unreadableLines;
  if (parsed.unreadableLines == 0) return repair;
  if (std::string copy = freeCopyName(); !copy.empty() && host::WriteFileAtomically(copy, BytesOf(*text))) {
    repair.keptAs = std::move(copy);
  }
  // The damaged file is rewritten only once a copy of it is kept.
  if (!repair.keptAs.empty() && lock.held()) {
    // Written directly and not through Save, which would replace the previous generation with the
    // damaged text that has just been copied.
    repair.rewritten = host::WriteFileAtomically(path_, BytesOf(Serialize(parsed.doc)));
  }
  return repair;
}

// A missing key and a missing value give the same result, and neither causes a write.
long SettingsStore::DeleteValue(std::string_view keyPath, std::string_view name) {
  return ChangeKeyIn(path_, keyPath, [&](std::vector<Value>& values) {
    auto it = FindNamed(values, name, &Value::name);
    if (it == values.end()) return kSettingsNotFound;
    values.erase(it);
    return kSettingsOk;
  });
}

}  // namespace os
