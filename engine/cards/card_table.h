// One table file of the card database held whole in memory. Every read is
// bounds-checked: an entry outside the table reads as 0, a text offset
// outside the blob as the empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CardTable {
 public:
  CardTable() = default;
  // A table of little-endian u16 or u32 entries, or of fixed records.
  static CardTable Entries(std::span<const std::uint8_t> bytes);
  // A blob of NUL-terminated texts: a NUL is kept after the last byte so
  // that a text running to the end stays terminated.
  static CardTable Texts(std::span<const std::uint8_t> bytes);
  // Fixed records whose last byte is forced to NUL, so each holds a
  // terminated text.
  static CardTable Records(std::span<const std::uint8_t> bytes, std::size_t record_size);

  std::size_t byte_size() const { return size_; }
  bool loaded() const { return loaded_; }

  std::size_t count(std::size_t entry_size) const { return size_ / entry_size; }
  std::uint16_t u16(std::size_t i) const;
  std::uint32_t u32(std::size_t i) const;
  // The text at `offset`, "" when the offset lies outside the blob.
  const char* text_at(std::uint32_t offset) const;
  // Record `i` of `record_size` bytes as text, "" outside the table.
  const char* record(std::size_t i, std::size_t record_size) const;

 private:
  std::vector<std::uint8_t> bytes_;  // size_ bytes of the file, then a NUL
  std::size_t size_ = 0;
  bool loaded_ = false;
};
