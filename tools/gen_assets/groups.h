// The generator's groups: one build step each, so that the build runs them
// side by side and reruns only the groups whose sources changed. A group's
// name starts with the prefix of its kind; the rest names what it builds.
//   art/PATH     the art folder data/art/PATH/ -> Vask/PATH/ (layout scripts
//                and their pictures)
//   cards/SET    a card picture set (card, mini) -> Vask/SET.dat
// Further kinds (sounds, music, ...) join the table in groups.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct GroupPaths {
  std::string sourceRoot;  // the authored data (data/), program path
  std::string dataFolder;  // the data tree being built, program path
};

struct GroupKind {
  std::string_view prefix;
  std::string_view describes;  // for the usage text
  bool (*build)(std::string_view name, const GroupPaths& paths, std::vector<std::string>* errors);
};

std::span<const GroupKind> GroupKinds();

// Builds one group; false with messages for an unknown group or any error.
bool BuildGroup(std::string_view group, const GroupPaths& paths, std::vector<std::string>* errors);
