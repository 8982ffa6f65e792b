# The wording check fails on every case it exists for and passes the words
# that only look alike. Each case is a small tree written under WORK; the
# check runs on it as the suite runs it on the sources (CheckFixtureTrees.cmake).
# Run as a test:
#   cmake -DCHECK=<CheckWording.cmake> -DWORK=<scratch folder> -P CheckWordingTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckFixtureTrees.cmake)

# Code, comments and data that only look alike pass, in every kind of file.
check_tree(PASS FILES
  engine/clock.cpp "timespec ts{}  // a special case, specific to this host, as specified by the caller"
  engine/audio.h "SDL_AudioSpec have{}  // part 10 of the picture, part 0's rectangle"
  engine/test.cpp "TEST_F(FreeTypeTest, FontsAreCachedBySpec) {}\nstruct Part { int piece }\nconst Parts& p"
  data/cards/cards_ITA.tsv "335\tSpecchio di Grimveil\tMagia."
  data/art/y/slots.txt "// Piece 4's seal, the five pieces, spectrum, SPECIAL SUMMON"
  README.md "The bottom piece of the window, a part of the deck."
  engine/rules.cpp "// the rules of 2 players, rule 2 of the duel, section 3 of the deck, version 2.101
// a sector 2.5 wide, 1.5 seconds per step, a paragraph of 2 lines, Pt 10, parsec 1.5, the 2.101 release
constexpr double kRuleScale = 2.5$<SEMICOLON>  // rules: 2 or more")

# Each way the planning documents can be named, in the kinds of file the
# tree holds, each alone in its tree.
set(words
  "engine/a.cpp" "// see Part 2.104"
  "engine/a.cpp" "// see part 2.104"
  "engine/a.cpp" "// PART 2.1: the flow"
  "engine/a.cpp" "// Parts 2.1 and 2.3 differ"
  "engine/a.cpp" "// as §3.2 says"
  "engine/a.cpp" "// as rule 2.101 has it"
  "engine/a.cpp" "// section 3.117: the CPU's picks"
  "engine/a.cpp" "// Pt. 2.110 summons"
  "engine/a.cpp" "// Part  2.101 (two spaces)"
  "engine/a.cpp" "// Part\t2.101"
  "engine/a.cpp" "// sect. 1.104 reads files"
  "engine/a.cpp" "// Sec 2.5"
  "engine/a.cpp" "// RULES 3.101-3.106"
  "engine/a.cpp" "// chapter 4.1"
  "engine/a.cpp" "// clause 1.2"
  "engine/a.cpp" "// para (2.3)"
  "engine/a.cpp" "// paragraph_2.3"
  "engine/a.cpp" "// (see Part: 2.109)"
  "engine/a.cpp" "// what the Part asks"
  "engine/a.cpp" "// as in the Part"
  "engine/a.cpp" "// each Part numbers its steps"
  "engine/a.cpp" "// the Parts disagree here"
  "engine/a.cpp" "// the Part's wording"
  "engine/a.cpp" "// per the spec"
  "engine/a.cpp" "// Spec: three copies"
  "engine/a.cpp" "// SPEC says so"
  "engine/a.cpp" "// the specs list it"
  "engine/a.cpp" "// the spec's order"
  "engine/a.cpp" "constexpr int kSpecLimit = 3"
  "engine/a.cpp" "int spec_limit = 3"
  "engine/a.cpp" "TEST(SpecExamples, Three) {}"
  "engine/a.cpp" "// the Specification asks"
  "engine/a.cpp" "// from the specifications"
  "engine/a.cpp" "// SPECIFICATION"
  "engine/a.cpp" "// read piece-02.md"
  "engine/a.cpp" "// from piece 03"
  "engine/a.cpp" "// overview.md"
  "engine/a.hpp" "// see Part 2.104"
  "engine/a.cc" "// see Part 2.104"
  "engine/a.inc" "// see Part 2.104"
  "data/cards/texts_ENG.tsv" "12\tthe spec"
  "data/art/y/title/slots.txt" "// Part 4.2 asks for this slot"
  "data/art/y/title/a.svg" "<!-- as the spec draws it -->"
  "scripts/run" "# the spec's steps"
  ".ci/run" "# the spec's steps"
  "CMakePresets.json" "{\"displayName\": \"spec build\"}"
  "README.md" "The game as Part 1.1 describes it.")
while(words)
  list(POP_FRONT words path text)
  check_tree(FAIL FILES ${path} "int x = 0\n${text}" SHOWS "${path}: ${text}")
endwhile()

# A name that speaks of them, with harmless text.
check_tree(FAIL FILES engine/spec_test.cpp "int x = 0" SHOWS "engine/spec_test.cpp: the file's name")
check_tree(FAIL FILES data/part_2.104.txt "x" SHOWS "data/part_2.104.txt: the file's name")

# Build folders and version control are not the project's words.
check_tree(PASS FILES
  engine/a.cpp "int x = 0"
  build/release/CMakeCache.txt "// the spec"
  build/release/generated/a.h "// Part 2.104"
  .git/COMMIT_EDITMSG "Part 2.104")

# A build folder inside a folder of the tree is passed over, and only it.
# The words the check refuses are put together here from their halves.
string(CONCAT numbered_section "Pa" "rt 2.104")
string(CONCAT planning_word "sp" "ec")
check_tree(FAIL FILES
  engine/build/CMakeCache.txt "# a build"
  engine/build/generated/a.h "// ${numbered_section}"
  engine/a.cpp "// the ${planning_word}'s order"
  SHOWS "engine/a.cpp: // the ${planning_word}'s order")
check_tree(FAIL FILES
  engine/state/build/CMakeCache.txt "# a build"
  engine/a.cpp "// the ${planning_word}'s order"
  SHOWS "engine/a.cpp: // the ${planning_word}'s order")
check_tree(PASS FILES
  engine/a.cpp "int x = 0"
  engine/build/CMakeCache.txt "// the ${planning_word}"
  engine/tools/.cache/a.txt "${numbered_section}")

check_cases_done("the wording check")
