/*
 * Keeps one loaded image table per name in a map, with a count of the holds on it. The first
 * hold's constructor creates and loads the table, and the last hold's destructor erases the entry
 * and the table with it. The static lookups search without adding an entry, so asking for a name
 * nobody holds leaves the map as it was.
 */
#include "card_view/shared_layout.h"

#include <map>
#include <memory>

#include "display/table_picture.h"

namespace duel_screen {

namespace {

struct SharedLayout {
  std::unique_ptr<CLocalizedImageTable> table;
  int holders = 0;
};

// The transparent less<> lets find take a string_view without making a string.
std::map<std::string, SharedLayout, std::less<>>& Layouts() {
  static std::map<std::string, SharedLayout, std::less<>> layouts;
  return layouts;
}

}  // namespace

CSharedLayoutHold::CSharedLayoutHold(std::string name, SharedLayoutOptions options) : m_name(std::move(name)) {
  SharedLayout& shared = Layouts()[m_name];
  if (shared.holders++ != 0) return;
  shared.table = std::make_unique<CLocalizedImageTable>();
  if (options.magentaKey) shared.table->SetColorKey(255, 0, 255);
  // A failed load still leaves the table object in the map, so Table() has something to refer to.
  if (shared.table->LoadFromDataFolder(m_name) != kTableOk || !options.acquireAll) return;
  for (int n = 0; n < shared.table->GetCount(); ++n) shared.table->Acquire(n, -1);
}

CSharedLayoutHold::~CSharedLayoutHold() {
  const auto found = Layouts().find(m_name);
  // The entry exists as long as this hold lives, so the lookup needs no check.
  if (--found->second.holders == 0) Layouts().erase(found);
}

CLocalizedImageTable& CSharedLayoutHold::Table() const { return *Find(m_name); }

CImage* CSharedLayoutHold::Picture(int n) const { return TablePicture(Table(), n); }

CLocalizedImageTable* CSharedLayoutHold::Find(std::string_view name) {
  const auto found = Layouts().find(name);
  return found != Layouts().end() ? found->second.table.get() : nullptr;
}

int CSharedLayoutHold::Holders(std::string_view name) {
  const auto found = Layouts().find(name);
  return found != Layouts().end() ? found->second.holders : 0;
}

}  // namespace duel_screen
