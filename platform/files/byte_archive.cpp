/*
 * Turns integers into little-endian bytes and back through one template, TransferField, which the
 * public Transfer overloads call with their field type. Writing appends at the end of the bytes
 * and leaves the position alone; reading moves the position. Saving and loading hand the whole
 * byte vector to CFileStream.
 */
#include "platform/files/byte_archive.h"

#include <type_traits>
#include <utility>

#include "platform/files/file_stream.h"

void ByteArchive::Clear() {
  bytes_.clear();
  position_ = 0;
  writing_ = true;
  overran_ = false;
}

void ByteArchive::SetReadMode(std::uint32_t position) {
  writing_ = false;
  position_ = position;
  overran_ = false;
}

template <class T>
bool ByteArchive::TransferField(T& field) {
  constexpr std::uint32_t size = sizeof(T);
  using Unsigned = std::make_unsigned_t<T>;
  if (writing_) {
    // Shifting the unsigned form gives the two's complement bytes of a negative value: -2 as a
    // 16-bit field goes out as FE FF.
    const auto value = static_cast<Unsigned>(field);
    for (std::uint32_t i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return true;
  }
  // The first test guards the subtraction, which is unsigned: 3 bytes at position 100 would wrap
  // to a huge remainder.
  if (position_ > bytes_.size() || bytes_.size() - position_ < size) {
    field = 0;
    overran_ = true;
    return false;
  }
  Unsigned value = 0;
  for (std::uint32_t i = 0; i < size; ++i) value |= static_cast<Unsigned>(Unsigned{bytes_[position_ + i]} << (8 * i));
  position_ += size;
  field = static_cast<T>(value);
  return true;
}

bool ByteArchive::TransferByte(std::uint8_t& field) { return TransferField(field); }
bool ByteArchive::TransferByte(char& field) { return TransferField(field); }
bool ByteArchive::TransferWord(std::uint16_t& field) { return TransferField(field); }
bool ByteArchive::TransferWord(std::int16_t& field) { return TransferField(field); }
bool ByteArchive::TransferDword(std::uint32_t& field) { return TransferField(field); }
bool ByteArchive::TransferDword(std::int32_t& field) { return TransferField(field); }

int ByteArchive::SaveToFile(std::string_view path) const { return CFileStream().WriteVector(path, bytes_); }

int ByteArchive::LoadFromFile(std::string_view path, std::uint32_t maxBytes) {
  // Loading into a separate vector keeps bytes_ intact when the load fails part way.
  std::vector<std::uint8_t> loaded;
  CFileStream stream;
  stream.SetSizeLimit(maxBytes);
  const int result = stream.LoadToVector(path, loaded);
  if (result == kStreamOk) bytes_ = std::move(loaded);
  return result;
}
