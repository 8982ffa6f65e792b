/*
 * Holds one process-wide factory in a function-local static, built on first use, which callers
 * swap or use to make images.
 */
#include "platform/files/table_image.h"

#include <utility>

namespace {

TableImageFactory& InstalledFactory() {
  static TableImageFactory factory;
  return factory;
}

}  // namespace

TableImageFactory SetTableImageFactory(TableImageFactory factory) {
  return std::exchange(InstalledFactory(), std::move(factory));
}

CTableImage* MakeTableImage() {
  const TableImageFactory& factory = InstalledFactory();
  return factory ? factory() : nullptr;
}
