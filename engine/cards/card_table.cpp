/*
 * Builds each table by copying the file's bytes through Entries, then answers reads by checking
 * the index or offset against the size without the added NUL.
 */
#include "engine/cards/card_table.h"

#include "platform/files/little_endian.h"

namespace {

const char kEmptyText[] = "";

}  // namespace

CardTable CardTable::Entries(std::span<const std::uint8_t> bytes) {
  CardTable t;
  t.bytes_.assign(bytes.begin(), bytes.end());
  t.bytes_.push_back(0);
  t.size_ = bytes.size();
  t.loaded_ = true;
  return t;
}

CardTable CardTable::Texts(std::span<const std::uint8_t> bytes) { return Entries(bytes); }

CardTable CardTable::Records(std::span<const std::uint8_t> bytes, std::size_t record_size) {
  CardTable t = Entries(bytes);
  // With 64-byte records, 130 bytes get NULs at 63 and 127, and the 2 left over stay untouched;
  // record_size must not be 0.
  for (std::size_t end = record_size; end <= t.size_; end += record_size) {
    t.bytes_[end - 1] = 0;
  }
  return t;
}

std::uint16_t CardTable::u16(std::size_t i) const {
  // count rounds down, so in a 5-byte table index 2 reads as 0 instead of pairing the last byte
  // with the added NUL.
  if (i >= count(2)) {
    return 0;
  }
  return LoadLe16(bytes_.data() + i * 2);
}

std::uint32_t CardTable::u32(std::size_t i) const {
  if (i >= count(4)) {
    return 0;
  }
  return LoadLe32(bytes_.data() + i * 4);
}

const char* CardTable::text_at(std::uint32_t offset) const {
  if (offset >= size_) {
    return kEmptyText;
  }
  return reinterpret_cast<const char*>(bytes_.data() + offset);
}

const char* CardTable::record(std::size_t i, std::size_t record_size) const {
  // Checked before multiplying, so i * record_size cannot overflow.
  if (i >= count(record_size)) {
    return kEmptyText;
  }
  return reinterpret_cast<const char*>(bytes_.data() + i * record_size);
}
