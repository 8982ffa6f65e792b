// The program's one file object. A file may be a plain file, a member of a
// folder archive (archive.h), LZSS-packed inside it, and/or scrambled
// (scramble.h); loading undoes all of it. Game-side file classes derive from
// it and keep its operations.
//
// Every path a stream opens, loads, writes or deletes goes through
// NormalizePath (paths.h): a relative path names a file under the base
// directory, wherever the current folder is.
//
// Result codes of the open and load operations (kStream...): 0 ok, -1 empty
// path, 1 not found, 2 size error, 3 out of memory, 5 close error, 7 damaged
// content (a packed member whose items end early).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/files.h"

inline constexpr int kStreamOk = 0;
inline constexpr int kStreamEmptyPath = -1;
inline constexpr int kStreamNotFound = 1;
inline constexpr int kStreamSizeError = 2;
inline constexpr int kStreamNoMemory = 3;
inline constexpr int kStreamCloseError = 5;
inline constexpr int kStreamDamaged = 7;

class CFileStream {
 public:
  CFileStream() = default;
  virtual ~CFileStream();
  CFileStream(const CFileStream&) = delete;
  CFileStream& operator=(const CFileStream&) = delete;

  // Opens the path (a plain file or an archive member) with an
  // fopen-style mode ("r", "rb", "r+b", "w", "wb"; text and binary are alike).
  virtual int Open(std::string_view path, std::string_view mode);
  // Writes the bytes as the whole file (atomically): 0 ok, 2 write failed.
  virtual int WriteToPath(std::string_view path, const void* bytes, std::uint32_t count);
  // To the open file: -1 none open, 1 write failed, 0 ok.
  virtual int WriteText(std::string_view text);
  // An open file alone is closed; otherwise the content is freed and a
  // temporary file made by MakeTempFile is deleted. 0, or 5 when the close failed.
  virtual int Close();
  // With an open file: moves relative to the position, 0 or -1; else 0.
  virtual int Seek(std::int64_t offset);
  // With an open file: the position within the member; else 0.
  virtual std::int64_t Tell();
  virtual os::File* GetFile();
  // Loads the whole content, unpacked and unscrambled.
  virtual int OpenAndLoad(std::string_view path);
  // The path last opened, as resolved against the base directory.
  virtual std::string GetPath() const;
  virtual std::string GetFileName() const;
  virtual std::string GetExtension() const;
  // The loaded content (after a scrambled file's tag), followed by a 0 byte;
  // null when nothing is loaded.
  virtual const std::uint8_t* GetData() const;
  virtual std::uint32_t GetSize() const;
  // 0 line read, 1 end of data, 3 nothing loaded. Lines end with CR LF.
  virtual int ReadLineString(std::string& line);
  // The same into a buffer of `size` bytes; 2 when the line does not fit
  // (size - 1 characters are stored and the rest stays unread).
  virtual int ReadLine(char* buffer, std::size_t size);
  // A text in double quotes over one or more lines: 0, or 1 at the end, at a
  // line "END" in quotes, or when the text does not fit the buffer.
  virtual int ReadQuoted(char* buffer, std::size_t size);
  // Back to the start of the content; the new read pointer.
  virtual const std::uint8_t* Rewind();
  // With an open file: reads within the member, the bytes read. From the
  // loaded content: 0 ok, 1 at the end (a read past it copies what is left),
  // 2 nothing loaded.
  virtual std::uint32_t Read(void* destination, std::uint32_t count);
  virtual int SaveData(std::string_view path);
  // Turns the loaded content into its scrambled file form: 0, or 1 when it
  // already is in that form.
  virtual int Scramble();
  // -1 empty path, 0 deleted, 1 not deleted.
  virtual int DeleteFile(std::string_view path);
  // Gives content that is no real file (an archive member) a temporary file
  // of its own, deleted again by Close: 0 ok, 1 empty path, 2 no temporary file.
  virtual int MakeTempFile();
  virtual int LoadToVector(std::string_view path, std::vector<std::uint8_t>& bytes);
  // OpenAndLoad of the content's first `maxBytes` bytes at most, for a file
  // whose format uses no more of it: nothing beyond them (and a scrambled
  // file's tag) is read or made room for, whatever the file's size.
  int LoadHead(std::string_view path, std::uint32_t maxBytes);
  // Loads of content (stored or unpacked) larger than this are refused with
  // kStreamSizeError before anything is read or made room for.
  void SetSizeLimit(std::uint32_t maxBytes) { sizeLimit_ = maxBytes; }
  // The texts one after the other (no separator added) as the whole file:
  // 0 ok, 2 write failed.
  virtual int WriteLines(std::string_view path, const std::vector<std::string>& lines);
  virtual int WriteVector(std::string_view path, const std::vector<std::uint8_t>& bytes);

 private:
  friend int OpenPathOrMember(CFileStream& stream, std::string_view path, std::string_view mode);

  int LoadWhole(std::string_view path);
  bool IsLoaded() const { return !data_.empty(); }

  os::File file_;
  std::vector<std::uint8_t> data_;  // size_ + 1 bytes when loaded, the last one 0
  std::uint32_t size_ = 0;
  std::uint32_t sizeLimit_ = UINT32_MAX;
  std::uint32_t headLimit_ = UINT32_MAX;  // LoadHead's, while it loads
  std::size_t readPos_ = 0;  // offset into data_
  std::string path_;
  bool tagged_ = false;
  bool tempFile_ = false;
  bool fromArchive_ = false;
  std::uint32_t storedSize_ = 0;
  std::uint32_t entryOffset_ = 0;
};

// Translates an fopen-style mode; false for modes the stream does not offer.
bool FileModeFromString(std::string_view mode, os::FileMode* out);
