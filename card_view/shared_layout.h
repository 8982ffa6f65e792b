// A layout table that many objects of one kind share (every card sprite's
// number font, every pile's pictures, every chain marker's ring): the first
// hold on a table name loads it from the data folder, the last one lets it
// go. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/image_table.h"

class CImage;

namespace duel_screen {

struct SharedLayoutOptions {
  // The pictures' transparent parts are magenta.
  bool magentaKey = false;
  // Every picture is acquired as the table loads.
  bool acquireAll = false;
};

class CSharedLayoutHold {
 public:
  // The options count for the hold that loads the table.
  explicit CSharedLayoutHold(std::string name, SharedLayoutOptions options = {});
  ~CSharedLayoutHold();
  CSharedLayoutHold(const CSharedLayoutHold&) = delete;
  CSharedLayoutHold& operator=(const CSharedLayoutHold&) = delete;

  CLocalizedImageTable& Table() const;
  // Picture n; null when missing.
  CImage* Picture(int n) const;

  // The table while anything holds it, else null.
  static CLocalizedImageTable* Find(std::string_view name);
  static int Holders(std::string_view name);

 private:
  std::string m_name;
};

}  // namespace duel_screen
