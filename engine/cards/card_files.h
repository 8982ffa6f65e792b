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

// The most of each table file the game reads, by what its accessors reach: a
// record for each of the 4,096 values of the 12-bit card index (CARD_Prop
// for the index taken modulo 2,048; CARD_IntID for each card number below
// 2,000; DLG_Indx for each text id below 0x20000), and for the card texts
// and the game texts a kilobyte for each of 4,096 texts (the largest text
// table the game ships holds about 116 KB, its longest text under 1 KB). A
// larger file is refused unread.
inline constexpr std::uint32_t kCardIndexSpace = 4096;
inline constexpr std::uint32_t kCardTextsMaxBytes = 4096 * 1024;
inline constexpr std::array<std::uint32_t, 4> kFixedTableMaxBytes = {
    2 * kCardIndexSpace,  // CARD_ID
    2 * 2000,             // CARD_IntID
    2 * kCardIndexSpace,  // CARD_Pack
    4 * 2048,             // CARD_Prop
};
inline constexpr std::array<std::uint32_t, kLanguageTableCount> kLanguageTableMaxBytes = {
    64 * kCardIndexSpace,  // CARD_Name
    4 * kCardIndexSpace,   // CARD_Indx
    kCardTextsMaxBytes,    // CARD_Desc
    2 * kCardIndexSpace,   // CARD_Sort
    4 * 0x20000,           // DLG_Indx
    kCardTextsMaxBytes,    // DLG_Text
};
// The bound of a table file by its name ("CARD_NameENG.bin"); a name that is
// none of the tables' gets the largest.
std::uint32_t card_table_max_bytes(std::string_view fileName);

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
const std::string& card_data_folder();

// The program path card_read_data_file reads `path` from; empty when the
// data folder names nothing the program can reach.
std::string card_data_program_path(const std::string& path);
// The size of that file, nothing when there is none (a folder is none).
std::optional<std::uint64_t> card_data_file_size(const std::string& path);
