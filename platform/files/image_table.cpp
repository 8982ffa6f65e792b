/*
 * Keeps one owned picture per table entry in parts_, which the resize and clear hooks hold in step
 * with the entries of the base table. GetImage acquires a slot, which leads to LoadSlot when the
 * slot is not loaded yet, and LoadSlot puts a fresh picture in place before loading it. The
 * localized table changes just the paths that are tried.
 */
#include "platform/files/image_table.h"

#include "platform/files/paths.h"

char g_LanguageLetter = 'e';
char g_FallbackLanguageLetter = 'e';

namespace {

// Load result of a slot for which no picture could be made.
constexpr int kNoImage = 1;

}  // namespace

CImageTable::~CImageTable() {
  // Done here because a virtual call from the base destructor would no longer reach this class's
  // UnloadSlot.
  UnloadByLevel(kAllLevels);
  for (OwnedPtr<CTableImage>& part : parts_) part.Delete();
}

CTableImage* CImageTable::GetImage(int slot) {
  // Mapping comes before the range check, since the map may give a number outside the table.
  MapSlot(slot);
  if (!IsValidSlot(slot)) return nullptr;
  // The result is not needed: after a failed load the empty picture is still returned, and without
  // a factory the pointer is null.
  Acquire(slot, kKeepLevel);
  ResetAge(slot);
  return parts_[Index(slot)].pointer;
}

void CImageTable::SetColorKey(int red, int green, int blue) {
  colorKeySet_ = true;
  keyRed_ = red;
  keyGreen_ = green;
  keyBlue_ = blue;
}

int CImageTable::UnloadSlot(int slot) {
  parts_[Index(slot)].Delete();
  return 0;
}

CTableImage* CImageTable::RenewPart(int slot) {
  OwnedPtr<CTableImage>& part = parts_[Index(slot)];
  part.Delete();
  part.pointer = MakeTableImage();
  part.owned = part.pointer != nullptr;
  return part.pointer;
}

void CImageTable::ApplyColorKey(CTableImage* image) const {
  if (colorKeySet_) image->SetColorKeyRgb(keyRed_, keyGreen_, keyBlue_);
}

int CImageTable::LoadSlot(int slot) {
  CTableImage* image = RenewPart(slot);
  if (image == nullptr) return kNoImage;
  const int result = image->Load(GetName(slot));
  ApplyColorKey(image);
  return result;
}

void CImageTable::ResizeSlots() {
  const auto count = Index(GetCount());
  for (std::size_t i = count; i < parts_.size(); ++i) parts_[i].Delete();
  parts_.resize(count);
}

void CImageTable::ClearSlots() {
  UnloadByLevel(kAllLevels);
  for (OwnedPtr<CTableImage>& part : parts_) part.Delete();
  parts_.clear();
}

int CLocalizedImageTable::Load(std::string_view listPath) {
  // A refused reload keeps the folder that the kept entries belong to.
  if (RefusesReload()) return kTableOk;
  listFolder_ = listPath;
  // listFolder_ serves as the path here, so the letter tried last stays in it: "menu_?/list.txt"
  // that loads with 'e' leaves "menu_e/".
  const int result =
      LoadWithLanguageLetter(listFolder_, [this](const std::string& path) { return CImageTable::Load(path); });
  RemoveLastPathComponent(listFolder_);
  return result;
}

int CLocalizedImageTable::LoadFromDataFolder(std::string_view name) {
  std::string path(kLayoutDataFolder);
  path += name;
  return Load(path);
}

int CLocalizedImageTable::LoadSlot(int slot) {
  CTableImage* image = RenewPart(slot);
  if (image == nullptr) return kNoImage;
  std::string path = listFolder_ + GetName(slot);
  int result = LoadWithLanguageLetter(path, [image](const std::string& p) { return image->Load(p); });
  // The entry name goes in unchanged, so a "?" in it is not replaced on this last try.
  if (result != 0) result = image->Load(GetName(slot));
  ApplyColorKey(image);
  return result;
}
