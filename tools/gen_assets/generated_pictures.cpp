#include "tools/gen_assets/generated_pictures.h"

#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/picture_files.h"

int DecodedPicture::Load(std::string_view fileName) {
  if (fileName == kEmptyPictureName) return 0;
  CFileStream stream;
  std::vector<std::uint8_t> bytes;
  if (stream.LoadToVector(fileName, bytes) != kStreamOk) return 1;
  std::string extension = GetPathExtension(fileName);
  LowerCasePath(extension);
  auto image = extension == "zga" ? DecodeZga(bytes) : DecodeBmp24(bytes);
  if (!image) return 2;
  image_ = std::move(*image);
  return 0;
}

GeneratedTable::GeneratedTable() : factory_([] { return new DecodedPicture; }) {}

GeneratedTable::~GeneratedTable() = default;

int GeneratedTable::Load(const std::string& dataFolder, const std::string& scriptPath) {
  // A plain file opens by its path as given, so the script's path is made
  // whole here; its pictures are named relative to it.
  return table_.Load(JoinProgramPath(dataFolder, scriptPath));
}

const DecodedPicture* GeneratedTable::Picture(int slot) {
  auto* picture = static_cast<DecodedPicture*>(table_.GetImage(slot));
  if (picture == nullptr || picture->Image().pixels.empty()) return nullptr;
  return picture;
}
