// Where the sounds stand in the data tree: the voice folder of the edition's
// character (Pell) in English, with the effect bank "Internal/" and the music
// streams "Stream/".
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kEditionCharacter = "Pell";

inline std::string VoiceFolderOf(std::string_view character) { return "Audio/" + std::string(character) + "/English"; }
inline std::string EffectFolderOf(std::string_view character) { return VoiceFolderOf(character) + "/Internal"; }
inline std::string StreamFolderOf(std::string_view character) { return VoiceFolderOf(character) + "/Stream"; }

// The marker file by which the game recognises a voice folder.
inline constexpr const char* kVoiceMarkerName = "dummy.txt";
