// The contact sheet: forty large cards spread over the set (the back first),
// the same forty small, and the check pictures (keyed and alpha
// pictures over a checkerboard), all read back from the built data tree.
#pragma once

#include <string>
#include <vector>

// dataFolder: program path of the built tree; pngPath: host path.
bool WriteContactSheet(const std::string& dataFolder, const std::string& pngPath, std::vector<std::string>* errors);
