// The byte serializer of the game's deck, replay and trunk files: each file
// format is one routine that transfers its fields in order, writing them in
// write mode and reading them back in read mode. Multi-byte fields travel
// little-endian.
//
// Reading: LoadFromFile, then SetReadMode(0), the same routine that wrote
// the file, then Clear. The files come from users, so a field that would
// read past the loaded bytes is not read: it is set to 0, the position stays,
// and the archive remembers the overrun (Overran) until Clear or SetReadMode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ByteArchive {
 public:
  // Empty, position 0, write mode.
  void Clear();
  // Read mode from `position` on; clears the overrun mark.
  void SetReadMode(std::uint32_t position = 0);
  bool IsWriting() const { return writing_; }
  std::uint32_t GetPosition() const { return position_; }
  // True when a read went past the loaded bytes since Clear or SetReadMode.
  bool Overran() const { return overran_; }
  const std::vector<std::uint8_t>& GetBytes() const { return bytes_; }
  // The bytes from the position to the end (0 past it).
  std::size_t RemainingBytes() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }

  // Each appends the field in write mode, or reads it at the position and
  // advances in read mode; false when a read would pass the end.
  bool TransferByte(std::uint8_t& field);
  bool TransferByte(char& field);
  bool TransferWord(std::uint16_t& field);
  bool TransferWord(std::int16_t& field);
  bool TransferDword(std::uint32_t& field);
  bool TransferDword(std::int32_t& field);

  // The bytes as the whole file: 0 or the file layer's code.
  int SaveToFile(std::string_view path) const;
  // Replaces the bytes with the file's: 0, or the file layer's code with the
  // bytes left as they were (a file larger than maxBytes is refused before it
  // is read). Mode and position stay.
  int LoadFromFile(std::string_view path, std::uint32_t maxBytes = UINT32_MAX);

 private:
  // The field as sizeof(T) little-endian bytes.
  template <class T>
  bool TransferField(T& field);

  std::vector<std::uint8_t> bytes_;
  std::uint32_t position_ = 0;
  bool writing_ = true;
  bool overran_ = false;
};
