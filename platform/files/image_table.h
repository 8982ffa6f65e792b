// Resource tables whose slots hold pictures: each slot's entry name is a
// picture file, loaded when the slot is first fetched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/linked_ptr.h"
#include "platform/files/resource_table.h"
#include "platform/files/table_image.h"

// The letter put in place of "?" in localized paths (the first letter of the
// current language's name) and the second try, "e". The language selection
// sets them.
extern char g_LanguageLetter;
extern char g_FallbackLanguageLetter;

// The folder under the program's base directory that holds the screens'
// layout scripts.
inline constexpr std::string_view kLayoutDataFolder = "Vask/y/";

class CImageTableBase : public CResourceTable {
 public:
  // The slot's picture, loaded on first use; null for no such slot.
  virtual CTableImage* GetImage(int slot) = 0;
  // A colour key given to every picture loaded afterwards.
  virtual void SetColorKey(int red, int green, int blue) = 0;
};

class CImageTable : public CImageTableBase {
 public:
  CImageTable() = default;
  ~CImageTable() override;

  // The index map may first replace the slot number; the slot is acquired
  // and its age reset. A picture that failed to load is returned empty and
  // not tried again until the slot is unloaded; null without an image
  // factory or for no such slot.
  CTableImage* GetImage(int slot) override;
  void SetColorKey(int red, int green, int blue) override;

 protected:
  int UnloadSlot(int slot) override;
  // A new picture named by the slot's entry: the load result.
  int LoadSlot(int slot) override;
  void ResizeSlots() override;
  void ClearSlots() override;

  // Replaces the slot's picture with a new one (null without an image
  // factory).
  CTableImage* RenewPart(int slot);
  // Gives the picture the colour key, when one is set.
  void ApplyColorKey(CTableImage* image) const;

 private:
  std::vector<OwnedPtr<CTableImage>> parts_;
  bool colorKeySet_ = false;
  int keyRed_ = 0;
  int keyGreen_ = 0;
  int keyBlue_ = 0;
};

// An image table whose script and pictures may be localized: the first "?"
// of a path becomes g_LanguageLetter, and g_FallbackLanguageLetter when that
// does not load. Pictures are named relative to the script's folder.
class CLocalizedImageTable : public CImageTable {
 public:
  CLocalizedImageTable() = default;

  // 0 loaded, 1 failed (after the fallback letter, when the path has a "?").
  // The script's folder, with the letter that was tried last, becomes the
  // folder of the pictures.
  int Load(std::string_view listPath) override;
  // Load of kLayoutDataFolder + name.
  int LoadFromDataFolder(std::string_view name);

  const std::string& GetListFolder() const { return listFolder_; }

 protected:
  // The picture is tried as folder + name with the language letter, with the
  // fallback letter, and finally as the entry name alone.
  int LoadSlot(int slot) override;

 private:
  std::string listFolder_;
};

// Loads `path` with its first "?" (if any) replaced by the language letter,
// then by the fallback letter; `load` returns 0 on success. The path keeps
// the letter of the last try; the result is the last load's.
template <class LoadFunction>
int LoadWithLanguageLetter(std::string& path, LoadFunction&& load) {
  const std::size_t mark = path.find('?');
  if (mark != std::string::npos) path[mark] = g_LanguageLetter;
  int result = load(path);
  if (result != 0 && mark != std::string::npos) {
    path[mark] = g_FallbackLanguageLetter;
    result = load(path);
  }
  return result;
}
