// Names of the card database's table files and the one place where their
// bytes are read.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int LANG_JAPANESE = 0;
inline constexpr int LANG_ENGLISH = 1;
inline constexpr int LANG_GERMAN = 2;
inline constexpr int LANG_FRENCH = 3;
inline constexpr int LANG_ITALIAN = 4;
inline constexpr int LANG_SPANISH = 5;
inline constexpr int LANG_COUNT = 6;

inline constexpr std::array<std::string_view, LANG_COUNT> kLanguageSuffixes = {"JPN", "ENG", "GER", "FRA", "ITA", "SPA"};

// The folder of every table, relative to the data folder.
inline constexpr std::string_view kCardTableFolder = "Vask/bin#/";

// The language-independent tables.
enum class FixedTable { kId, kIntId, kPack, kProp };
inline constexpr std::array<std::string_view, 4> kFixedTableNames = {"CARD_ID", "CARD_IntID", "CARD_Pack", "CARD_Prop"};

// The per-language tables, in their load order.
enum class LanguageTable { kName, kIndx, kDesc, kSort, kDlgIndx, kDlgText };
inline constexpr int kLanguageTableCount = 6;
inline constexpr std::array<std::string_view, kLanguageTableCount> kLanguageTableNames = {
    "CARD_Name", "CARD_Indx", "CARD_Desc", "CARD_Sort", "DLG_Indx", "DLG_Text"};

// The largest table file read, 16 MiB: 4,096 bytes for each of the 4,096
// values of the 12-bit card index (the largest table the game ships, a
// language's card texts, holds about 115 KB); a larger file is refused unread.
inline constexpr std::uint32_t kCardTableMaxBytes = 4096 * 4096;

// "Vask/bin#/CARD_ID.bin".
std::string card_fixed_table_path(FixedTable table);
// "Vask/bin#/CARD_NameENG.bin"; no suffix for a language outside 0..5.
std::string card_language_table_path(LanguageTable table, int language);

// Reads a whole data file (path relative to the data folder); nothing when
// it cannot be read. Every table byte of the card database arrives here.
using CardFileReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)>;
std::optional<std::vector<std::uint8_t>> card_read_data_file(const std::string& path);

// A host folder that card_read_data_file reads from instead of the program's
// base directory ($ZANTRI_DATA_DIR when set; empty: the base directory).
void card_set_data_folder(std::string folder);
