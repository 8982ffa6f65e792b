/*
 * Turns a piece written as text into a WAV file. PieceReader collects the header and the tracks'
 * note text, then a TrackPlayer per track turns that text into notes timed in ticks. RenderMusic
 * converts the ticks to samples, plays the notes through FluidSynth, and sets the level before
 * BuildMusicGroup writes the result. Times stay whole ticks until rendering, so bars and loop
 * lengths compare exactly. Errors go to one shared list, and a piece with any error is not
 * rendered.
 */
#include "tools/gen_assets/music.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/os/files.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/recipe_text.h"
#include "tools/gen_assets/sound_folders.h"

namespace {

// General MIDI's percussion channel, counted from 0.
constexpr int kDrumChannel = 9;
constexpr int kChannels = 16;
// The ceiling for the loudest sample after scaling, about 0.891 of full scale.
constexpr double kLoudestPeakDb = -1.0;
// The level below which the ring of an ending piece counts as over, measured after scaling: about
// 0.000316 of full scale.
constexpr double kSilenceDb = -70.0;
constexpr double kEndFadeSeconds = 0.05;
// Samples the synthesizer renders at a time between events.
constexpr int kBlock = 4096;

// General MIDI percussion keys, such as 36 for the bass drum and 38 for the snare. The letters l,
// v, q and r must stay free, because Play takes them as settings and rests before it looks here.
// "o" is a drum, which is why a drums track has no octave command.
constexpr std::array<std::pair<char, int>, 16> kDrumKeys{{
    {'k', 36},
    {'s', 38},
    {'x', 37},
    {'c', 39},
    {'h', 42},
    {'p', 44},
    {'o', 46},
    {'y', 51},
    {'z', 49},
    {'t', 45},
    {'m', 47},
    {'f', 50},
    {'b', 54},
    {'w', 76},
    {'a', 70},
    {'i', 81},
}};

// The note lengths, as parts of a whole note: plain ones and triplets.
constexpr int kLengths[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96};

// For each allowed length to come out as whole ticks, kTicksPerWhole must be a multiple of 192,
// the least common multiple of the list.
std::optional<std::int64_t> LengthTicks(long long divisor) {
  if (std::find(std::begin(kLengths), std::end(kLengths), divisor) == std::end(kLengths)) return std::nullopt;
  return kTicksPerWhole / divisor;
}

// Semitones above C of the letters a-g.
constexpr std::array<int, 7> kLetterSemitones = {9, 11, 0, 2, 4, 5, 7};

// Fifths of the key signatures: sharps above 0, flats below.
struct KeyFifths {
  std::string_view tonic;
  int major;
  int minor;
};
// A minor key lies three fifths below the major key of the same tonic: A is 3 and 0. The number 99
// marks a combination that ReadKey refuses, so Db major is accepted and Db minor is not.
constexpr std::array<KeyFifths, 21> kKeys{{
    {"C", 0, -3},   {"G", 1, -2},  {"D", 2, -1},   {"A", 3, 0},    {"E", 4, 1},    {"B", 5, 2},    {"F#", 6, 3},
    {"C#", 7, 4},   {"F", -1, -4}, {"Bb", -2, -5}, {"Eb", -3, -6}, {"Ab", -4, -7}, {"Db", -5, 99}, {"Gb", -6, 99},
    {"Cb", -7, 99}, {"G#", 99, 5}, {"D#", 99, 6},  {"A#", 99, 7},  {"Fb", 99, 99}, {"E#", 99, 99}, {"B#", 99, 99},
}};

// The sign the key signature gives each letter a-g.
std::array<int, 7> SignatureOf(int fifths) {
  // Sharps and flats join in a fixed order, one per fifth: 2 raises f and c, -1 lowers b. The
  // count must lie within -7 and 7, as the order strings have seven letters.
  std::array<int, 7> signs{};
  constexpr std::string_view kSharpOrder = "fcgdaeb";
  constexpr std::string_view kFlatOrder = "beadgcf";
  for (int i = 0; i < std::abs(fifths); ++i) {
    const char letter = fifths > 0 ? kSharpOrder[static_cast<std::size_t>(i)] : kFlatOrder[static_cast<std::size_t>(i)];
    signs[static_cast<std::size_t>(letter - 'a')] = fifths > 0 ? 1 : -1;
  }
  return signs;
}

// The text of a track's note lines, with the source line of every character.
struct NoteText {
  std::string chars;
  // Grows in step with chars, one entry per character, so that an index into the text finds its
  // line.
  std::vector<int> lines;
};

// A track as its line declares it. The octave, length, velocity and gate are starting values that
// TrackPlayer copies and the note text may then change.
struct TrackSetup {
  MusicTrack track;
  int octave = 4;
  std::int64_t length = kTicksPerWhole / 4;
  int velocity = 96;
  // The percentage of a note's length that it sounds.
  int gate = 90;
  NoteText text;
};

// Walks one track's text with an index that each reading method moves past what it has used, while
// time_ runs on in ticks. The first failure clears ok_, which stops the loops. An object plays one
// track once, and it refers to the setup and the piece, so both must outlive it.
class TrackPlayer {
 public:
  TrackPlayer(const TrackSetup& setup, const MusicPiece& piece, const std::array<int, 7>& signature,
              std::string_view label, std::vector<std::string>* errors, std::vector<MusicNote>* notes)
      : setup_(setup),
        piece_(piece),
        signature_(signature),
        label_(label),
        errors_(errors),
        notes_(notes),
        octave_(setup.octave),
        length_(setup.length),
        velocity_(setup.velocity),
        gate_(setup.gate) {}

  // Plays the whole text; the track's length in ticks.
  std::int64_t Play() {
    Play(0, setup_.text.chars.size(), 0);
    // Only "|" moves barStart_ up to time_, so a looping track must close its last bar with one.
    if (time_ != barStart_ && piece_.loops) {
      Fail(setup_.text.chars.size(),
           "the track ends inside bar " + std::to_string(bar_ + 1) + ": a loop lasts whole bars");
    }
    return time_;
  }
  bool ok() const { return ok_; }

 private:
  void Fail(std::size_t at, const std::string& text) {
    // A position past the end takes the last character's line; a track without notes takes the
    // line that declares it.
    const int line =
        setup_.text.lines.empty() ? setup_.track.line : setup_.text.lines[std::min(at, setup_.text.lines.size() - 1)];
    errors_->push_back(RecipeError(label_, line, "track " + setup_.track.name + ": " + text));
    ok_ = false;
  }
  // The zero character past the end matches no command or digit, so callers can look ahead without
  // checking the size.
  char At(std::size_t i) const { return i < setup_.text.chars.size() ? setup_.text.chars[i] : '\0'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::optional<int> Number(std::size_t& i) {
    const std::size_t begin = i;
    while (IsDigit(At(i))) ++i;
    // Four digits at most keep std::stoi within range. The index has moved past the digits even
    // when nothing is returned.
    if (i == begin || i - begin > 4) return std::nullopt;
    return std::stoi(setup_.text.chars.substr(begin, i - begin));
  }

  // A length ("8", "4.", "" for the current one) from i; nothing and a
  // message for one that is no whole number of ticks.
  std::optional<std::int64_t> Length(std::size_t& i, std::int64_t fallback) {
    std::int64_t ticks = fallback;
    if (IsDigit(At(i))) {
      const std::size_t at = i;
      const auto divisor = Number(i);
      const auto length = divisor ? LengthTicks(*divisor) : std::nullopt;
      if (!length) {
        Fail(at, "a length is 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 or 96");
        return std::nullopt;
      }
      ticks = *length;
    }
    // Each dot adds half of what was added before: "4.." is a quarter, an eighth and a sixteenth.
    // Without digits the dots extend the fallback, so "c." is one and a half times the current
    // length.
    std::int64_t add = ticks;
    while (At(i) == '.') {
      // An odd count of ticks has no whole half, and rounding it would make bars come out wrong.
      if (add % 2 != 0) {
        Fail(i, "too many dots");
        return std::nullopt;
      }
      add /= 2;
      ticks += add;
      ++i;
    }
    return ticks;
  }

  // A note's length with its ties ("4^16").
  std::optional<std::int64_t> TiedLength(std::size_t& i) {
    // Each part without digits takes the current length, so "c^" lasts twice that, and the track's
    // setting is left as it was. The "^" must follow directly: after a space, Play meets it as an
    // unknown character.
    auto ticks = Length(i, length_);
    while (ticks && At(i) == '^') {
      ++i;
      const auto more = Length(i, length_);
      if (!more) return std::nullopt;
      *ticks += *more;
    }
    return ticks;
  }

  // The key of a note letter at i (with its sign), or of a drum letter.
  std::optional<int> Key(std::size_t& i, int octave) {
    // On a melodic track the caller must have checked that the letter is a to g, because it
    // indexes the tables below.
    const char c = At(i);
    if (setup_.track.drums) {
      const auto drum = std::find_if(kDrumKeys.begin(), kDrumKeys.end(), [c](const auto& d) { return d.first == c; });
      if (drum == kDrumKeys.end()) {
        Fail(i, std::string("\"") + c + "\" is no drum letter");
        return std::nullopt;
      }
      ++i;
      return drum->second;
    }
    const int letter = c - 'a';
    // A written sign replaces the signature's sign and is not added to it. In D major "f" and "f#"
    // both give F sharp, and "f=" gives F.
    int sign = signature_[static_cast<std::size_t>(letter)];
    ++i;
    if (At(i) == '#' || At(i) == '+') {
      sign = 1;
      ++i;
    } else if (At(i) == '-') {
      sign = -1;
      ++i;
    } else if (At(i) == '=') {
      sign = 0;
      ++i;
    }
    // Octave 4 starts at middle C, key 60, so "a" in octave 4 is 9 higher, at 69.
    const int key = 12 * (octave + 1) + kLetterSemitones[static_cast<std::size_t>(letter)] + sign;
    if (key < 0 || key > 127) {
      Fail(i, "a note outside the keyboard");
      return std::nullopt;
    }
    return key;
  }

  // Adds a note starting at time_ but leaves time_ alone, so the notes of a chord share a start.
  // The caller moves the time on afterwards.
  void Sound(int key, std::int64_t ticks) {
    // With a gate of 90, a note of 96 ticks sounds for 86, the fraction being dropped. The minimum
    // of 1 keeps the end after the start. Drums keep their full length.
    const std::int64_t sounding = std::max<std::int64_t>(1, ticks * gate_ / 100);
    notes_->push_back({setup_.track.channel, key, velocity_, time_, time_ + (setup_.track.drums ? ticks : sounding)});
  }

  // A setting letter with its number: l, v, q, o.
  bool Setting(std::size_t& i) {
    const char c = At(i);
    const std::size_t at = i;
    ++i;
    if (c == 'l') {
      // The fallback -1 cannot be a real length, so it tells a bare "l" from one with digits. In
      // "l." the odd -1 already fails at the dot, and no second message follows.
      if (const auto ticks = Length(i, -1); ticks && *ticks > 0) {
        length_ = *ticks;
      } else if (ticks) {
        Fail(at, "l needs a length");
      }
      return true;
    }
    const auto number = Number(i);
    // Velocity starts at 1 because MIDI takes a note-on with velocity 0 as a note-off.
    const int lowest = c == 'q' ? 10 : c == 'o' ? 0 : 1;
    const int highest = c == 'q' ? 100 : c == 'o' ? 8 : 127;
    if (!number || *number < lowest || *number > highest) {
      Fail(at, std::string(1, c) + " needs a number from " + std::to_string(lowest) + " to " + std::to_string(highest));
      return true;
    }
    (c == 'v' ? velocity_ : c == 'q' ? gate_ : octave_) = *number;
    return true;
  }

  // Plays the characters from begin up to end, calling itself for the inside of a repeat. Time,
  // octave and the other settings live in the object and carry over from round to round, so
  // "{c>}2" plays its second c an octave higher.
  void Play(std::size_t begin, std::size_t end, int depth) {
    std::size_t i = begin;
    while (i < end && ok_) {
      const char c = At(i);
      if (c == ' ') {
        ++i;
      } else if (c == '|') {
        // A "|" where no time has passed since the last one does nothing, so a leading or doubled
        // bar line is harmless. Any other bar must fill the meter exactly, the first bar included.
        if (time_ != barStart_) {
          if (time_ - barStart_ != piece_.BarTicks()) {
            Fail(i, "bar " + std::to_string(bar_ + 1) + " lasts " + std::to_string(time_ - barStart_) + " ticks, not " +
                        std::to_string(piece_.BarTicks()));
          }
          ++bar_;
          barStart_ = time_;
        }
        ++i;
      } else if (c == '>' || c == '<') {
        // Shifts past octave 0 or 8 stay at the limit without a message.
        octave_ = std::clamp(octave_ + (c == '>' ? 1 : -1), 0, 8);
        ++i;
      } else if (c == '{') {
        const std::size_t close = Matching(i, end, '{', '}');
        if (close == end) {
          Fail(i, "\"{\" without \"}\"");
          return;
        }
        // The count must stand right after "}", and reading it leaves this index where play goes
        // on after the last round.
        std::size_t after = close + 1;
        const auto times = Number(after);
        if (!times || *times < 2 || *times > 64) {
          Fail(close, "\"}\" needs a count from 2 to 64");
          return;
        }
        // The outermost repeat is met at depth 0, so five levels are accepted and a sixth is
        // refused.
        if (depth > 4) {
          Fail(i, "repeats nest too deep");
          return;
        }
        for (int n = 0; n < *times; ++n) Play(i + 1, close, depth + 1);
        i = after;
      } else if (c == '(') {
        Chord(i, end);
      } else if (c == 'r') {
        ++i;
        if (const auto ticks = TiedLength(i)) time_ += *ticks;
      } else if (!setup_.track.drums && (c == 'l' || c == 'v' || c == 'q' || c == 'o')) {
        Setting(i);
      } else if (setup_.track.drums && (c == 'l' || c == 'v' || c == 'q')) {
        // Without "o", which goes on to the branch below as a drum letter.
        Setting(i);
      } else if ((setup_.track.drums && c >= 'a' && c <= 'z') || (!setup_.track.drums && c >= 'a' && c <= 'g')) {
        const auto key = Key(i, octave_);
        // Key has moved the index past the letter and its sign, so the length is read from what
        // follows. After a failed key it is not read, which keeps one mistake to one message.
        const auto ticks = key ? TiedLength(i) : std::nullopt;
        if (key && ticks) {
          Sound(*key, *ticks);
          time_ += *ticks;
        }
      } else {
        Fail(i, std::string("\"") + c + "\" is no note, rest or command");
        return;
      }
    }
  }

  // Finds the closing character of the pair opened at open, counting nested pairs: in "{a{b}2}2"
  // the one at 0 closes at 6. Returns end when the pair is not closed.
  std::size_t Matching(std::size_t open, std::size_t end, char opening, char closing) const {
    int depth = 0;
    for (std::size_t i = open; i < end; ++i) {
      if (At(i) == opening) ++depth;
      if (At(i) == closing && --depth == 0) return i;
    }
    return end;
  }

  void Chord(std::size_t& i, std::size_t end) {
    const std::size_t close = Matching(i, end, '(', ')');
    if (close == end) {
      Fail(i, "\"(\" without \")\"");
      i = end;
      return;
    }
    std::vector<int> keys;
    // Octave shifts inside the parentheses act on this copy, so the notes after the chord keep the
    // octave they had before it.
    int octave = octave_;
    for (std::size_t j = i + 1; j < close && ok_;) {
      const char c = At(j);
      if (c == ' ') {
        ++j;
      } else if (c == '>' || c == '<') {
        octave = std::clamp(octave + (c == '>' ? 1 : -1), 0, 8);
        ++j;
      } else if ((setup_.track.drums && c >= 'a' && c <= 'z') || (!setup_.track.drums && c >= 'a' && c <= 'g')) {
        // A failed Key may leave the index in place; the loop still ends, as the failure clears
        // ok_.
        if (const auto key = Key(j, octave)) keys.push_back(*key);
        if (IsDigit(At(j)) || At(j) == '.') {
          Fail(j, "the notes of a chord take its length after \")\"");
          break;
        }
      } else {
        Fail(j, std::string("\"") + c + "\" inside a chord");
        break;
      }
    }
    i = close + 1;
    // One length, with its dots and ties, follows ")" and holds for all the notes: "(ceg)4^16"
    // lasts a quarter and a sixteenth.
    const auto ticks = TiedLength(i);
    if (!ticks || !ok_) return;
    if (keys.empty()) Fail(close, "an empty chord");
    for (int key : keys) Sound(key, *ticks);
    time_ += *ticks;
  }

  const TrackSetup& setup_;
  const MusicPiece& piece_;
  std::array<int, 7> signature_;
  std::string_view label_;
  std::vector<std::string>* errors_;
  std::vector<MusicNote>* notes_;
  int octave_;
  std::int64_t length_;
  int velocity_;
  int gate_;
  std::int64_t time_ = 0;
  // The tick of the last bar line, against which the next "|" measures its bar.
  std::int64_t barStart_ = 0;
  // The bars closed so far, so messages name the bar in progress as one more.
  int bar_ = 0;
  bool ok_ = true;
};

struct TrackKey {
  std::string_view key;
  // Both limits are allowed values.
  int lowest, highest;
};
// The range of "length" is just a first sieve: 5 lies within it but LengthTicks refuses it.
constexpr std::array<TrackKey, 8> kTrackKeys{{
    {"program", 1, 128},
    {"volume", 0, 127},
    {"pan", 0, 127},
    {"reverb", 0, 127},
    {"octave", 0, 8},
    {"velocity", 1, 127},
    {"gate", 10, 100},
    {"length", 1, 96},
}};

// Reads a piece's text line by line: the header lines (tempo, meter, key,
// form, level, room), then each track's line and the notes below it; then
// plays every track into the piece's notes.
class PieceReader {
 public:
  PieceReader(std::string_view label, std::vector<std::string>* errors) : label_(label), errors_(errors) {}

  // Gathers the whole text before any note is played, because playing needs the meter, key and
  // form. Faults in separate lines are thus reported together. A reader serves one text, as its
  // piece is moved out at the end.
  std::optional<MusicPiece> Read(std::string_view text) {
    for (const RecipeLine& line : RecipeLines(text)) {
      const std::string_view head = line.words[0];
      if (head == "track" || head == "drums") {
        ReadTrackLine(line);
      } else if (!setups_.empty()) {
        AppendNotes(line);
      } else {
        ReadHeaderLine(line);
      }
    }
    if (!formGiven_) Fail(1, "the piece needs a form line (loop, or end tail=SECONDS)");
    if (setups_.empty()) Fail(1, "the piece has no tracks");
    if (!ok_) return std::nullopt;
    return PlayTracks();
  }

 private:
  void Fail(int line, const std::string& message) {
    errors_->push_back(RecipeError(label_, line, message));
    ok_ = false;
  }

  // Reads the word at the given position as a number within both limits; a word that is not there
  // fails like a bad number.
  std::optional<double> Number(const RecipeLine& line, std::size_t word, double lowest, double highest) {
    const auto value = word < line.words.size() ? ParseNumber(line.words[word]) : std::nullopt;
    if (!value || *value < lowest || *value > highest) {
      Fail(line.number, std::string(line.words[0]) + " needs a number from " + std::to_string(lowest) + " to " +
                            std::to_string(highest));
      return std::nullopt;
    }
    return value;
  }

  // "track NAME program=.. ..." or "drums NAME ...": a new track and its
  // settings; the lines below it hold its notes.
  void ReadTrackLine(const RecipeLine& line) {
    const std::string_view head = line.words[0];
    TrackSetup setup;
    setup.track.line = line.number;
    setup.track.drums = head == "drums";
    setup.track.name = line.words.size() > 1 ? std::string(line.words[1]) : "";
    // A "=" shows that the name was left out and a setting stands in its place, as in "track
    // program=5".
    if (setup.track.name.empty() || setup.track.name.find('=') != std::string::npos) {
      Fail(line.number, std::string(head) + " needs a name");
    }
    bool programGiven = false;
    for (std::size_t w = 2; w < line.words.size(); ++w) {
      ReadTrackSetting(line, line.words[w], setup, programGiven);
    }
    if (setup.track.drums) {
      setup.track.channel = kDrumChannel;
      if (std::any_of(setups_.begin(), setups_.end(), [](const TrackSetup& t) { return t.track.drums; })) {
        Fail(line.number, "a piece has one drums track");
      }
    } else {
      if (!programGiven) Fail(line.number, "a track needs program=");
      // Melodic tracks take channels 0 to 8 and then 10 to 15, which leaves room for fifteen of
      // them beside the drums.
      if (melodicChannel_ == kDrumChannel) ++melodicChannel_;
      if (melodicChannel_ >= kChannels) Fail(line.number, "too many tracks");
      setup.track.channel = melodicChannel_++;
    }
    // The track is kept even after an error, so that the lines below it are still read as notes
    // and not reported as unknown header lines.
    setups_.push_back(std::move(setup));
  }

  // One KEY=VALUE word of a track line.
  void ReadTrackSetting(const RecipeLine& line, std::string_view word, TrackSetup& setup, bool& programGiven) {
    const std::string_view head = line.words[0];
    std::string_view key, value;
    const auto entry =
        SplitKeyValue(word, &key, &value)
            ? std::find_if(kTrackKeys.begin(), kTrackKeys.end(), [&](const TrackKey& k) { return k.key == key; })
            : kTrackKeys.end();
    const auto n = entry != kTrackKeys.end() ? ParseInteger(value) : std::nullopt;
    // Drums take their keys from the letter table and sound for their full length, so an octave or
    // a gate would have no effect on them.
    if (entry == kTrackKeys.end() || (setup.track.drums && (key == "program" || key == "octave" || key == "gate"))) {
      Fail(line.number, "\"" + std::string(word) + "\" is no setting of a " + std::string(head) + " line");
      return;
    }
    if (!n || *n < entry->lowest || *n > entry->highest) {
      Fail(line.number, std::string(key) + " needs a whole number from " + std::to_string(entry->lowest) + " to " +
                            std::to_string(entry->highest));
      return;
    }
    const int v = static_cast<int>(*n);
    if (key == "program") setup.track.program = v, programGiven = true;
    if (key == "volume") setup.track.volume = v;
    if (key == "pan") setup.track.pan = v;
    if (key == "reverb") setup.track.reverb = v;
    if (key == "octave") setup.octave = v;
    if (key == "velocity") setup.velocity = v;
    if (key == "gate") setup.gate = v;
    if (key == "length") {
      if (const auto ticks = LengthTicks(v)) {
        setup.length = *ticks;
      } else {
        Fail(line.number, "length " + std::to_string(v) + " is no note length");
      }
    }
  }

  // A line of notes of the last track, each character kept with its line.
  void AppendNotes(const RecipeLine& line) {
    NoteText& notes = setups_.back().text;
    for (std::string_view word : line.words) {
      for (char c : word) {
        notes.chars.push_back(c);
        notes.lines.push_back(line.number);
      }
      // The space keeps words apart, also across lines, so a number at the start of one word
      // cannot become the length of the note before it. It gets a line entry too, to keep both
      // lists equally long.
      notes.chars.push_back(' ');
      notes.lines.push_back(line.number);
    }
  }

  void ReadHeaderLine(const RecipeLine& line) {
    const std::string_view head = line.words[0];
    if (head == "tempo") {
      if (const auto v = Number(line, 1, 30, 300)) piece_.tempo = *v;
    } else if (head == "meter") {
      ReadMeter(line);
    } else if (head == "key") {
      ReadKey(line);
    } else if (head == "form") {
      ReadForm(line);
    } else if (head == "level") {
      if (const auto v = Number(line, 1, -40, -6)) piece_.levelDb = *v;
    } else if (head == "room") {
      // Both numbers are read before either is used, so each bad one gets its message and the room
      // changes as a whole or not at all.
      const auto size = Number(line, 1, 0, 1);
      const auto level = Number(line, 2, 0, 1);
      if (size && level) {
        piece_.roomSize = *size;
        piece_.roomLevel = *level;
      }
    } else {
      Fail(line.number, "\"" + std::string(head) + "\": the header has tempo, meter, key, form, level and room");
    }
  }

  // "meter BEATS/UNIT".
  void ReadMeter(const RecipeLine& line) {
    const auto parts = line.words.size() == 2 ? SplitText(line.words[1], '/') : std::vector<std::string_view>{};
    const auto beats = parts.size() == 2 ? ParseInteger(parts[0]) : std::nullopt;
    const auto unit = parts.size() == 2 ? ParseInteger(parts[1]) : std::nullopt;
    // The unit must be 2, 4, 8 or 16, and the beats 1 to 16.
    if (!beats || !unit || *beats < 1 || *beats > 16 || (*unit != 2 && *unit != 4 && *unit != 8 && *unit != 16)) {
      Fail(line.number, "meter needs BEATS/UNIT, as 4/4 or 6/8");
    } else {
      piece_.meterBeats = static_cast<int>(*beats);
      piece_.meterUnit = static_cast<int>(*unit);
    }
  }

  // "key TONIC major|minor": the signature the notes are read in.
  void ReadKey(const RecipeLine& line) {
    const auto found =
        line.words.size() == 3
            ? std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyFifths& k) { return k.tonic == line.words[1]; })
            : kKeys.end();
    const bool minor = line.words.size() == 3 && line.words[2] == "minor";
    const bool major = line.words.size() == 3 && line.words[2] == "major";
    // A mode that is neither word falls to the major column here, but the next condition refuses
    // it.
    const int fifths = found == kKeys.end() ? 99 : minor ? found->minor : found->major;
    if ((!minor && !major) || fifths == 99) {
      Fail(line.number, "key needs a key such as D major or F# minor");
    } else {
      // Playing starts after the whole text is read, so the signature holds for all tracks. F#
      // minor has 3 fifths and raises f, c and g.
      signature_ = SignatureOf(fifths);
    }
  }

  // "form loop" or "form end tail=SECONDS".
  void ReadForm(const RecipeLine& line) {
    // Set even when the line turns out wrong, so that Read does not also report the form as
    // missing.
    formGiven_ = true;
    std::string_view key, value;
    if (line.words.size() == 2 && line.words[1] == "loop") {
      piece_.loops = true;
    } else if (line.words.size() == 3 && line.words[1] == "end" && SplitKeyValue(line.words[2], &key, &value) &&
               key == "tail" && ParseNumber(value) && *ParseNumber(value) >= 0.0 && *ParseNumber(value) <= 10.0) {
      piece_.tailSeconds = *ParseNumber(value);
    } else {
      Fail(line.number, "form needs loop, or end tail=SECONDS (up to 10)");
    }
  }

  // Every track played into the piece's notes; a looping piece's tracks
  // last alike.
  std::optional<MusicPiece> PlayTracks() {
    std::vector<std::int64_t> lengths;
    for (const TrackSetup& setup : setups_) {
      TrackPlayer player(setup, piece_, signature_, label_, errors_, &piece_.notes);
      // A track that fails does not stop the others, so each can report its first mistake.
      lengths.push_back(player.Play());
      ok_ = ok_ && player.ok();
      piece_.tracks.push_back(setup.track);
    }
    if (!ok_) return std::nullopt;
    // Read has made sure that there is at least one track, so the maximum exists.
    piece_.length = *std::max_element(lengths.begin(), lengths.end());
    for (std::size_t t = 0; t < setups_.size(); ++t) {
      // Tracks of unequal length would drift apart when the piece repeats. A looping track ends on
      // a bar line, so the bar counts in the message are exact.
      if (piece_.loops && lengths[t] != piece_.length) {
        Fail(setups_[t].track.line, "track " + setups_[t].track.name + " lasts " +
                                        std::to_string(lengths[t] / piece_.BarTicks()) + " bars, the piece " +
                                        std::to_string(piece_.length / piece_.BarTicks()));
      }
    }
    if (piece_.length == 0) Fail(1, "the piece lasts no time");
    if (!ok_) return std::nullopt;
    return std::move(piece_);
  }

  std::string_view label_;
  std::vector<std::string>* errors_;
  MusicPiece piece_;
  // All zero without a key line, which reads the notes as C major or A minor.
  std::array<int, 7> signature_{};
  std::vector<TrackSetup> setups_;
  // The next channel to give to a melodic track.
  int melodicChannel_ = 0;
  bool formGiven_ = false;
  bool ok_ = true;
};

}  // namespace

std::optional<MusicPiece> ParseMusic(std::string_view text, std::string_view label, std::vector<std::string>* errors) {
  return PieceReader(label, errors).Read(text);
}

namespace {

// The synthesizer's objects, freed in the right order.
struct FluidSettingsDeleter {
  void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct FluidSynthDeleter {
  void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};

struct MidiEvent {
  std::int64_t at = 0;  // sample
  bool on = false;
  int channel = 0;
  int key = 0;
  int velocity = 0;
};

}  // namespace

// Plays the piece into two float buffers, measures them, and returns interleaved stereo at the
// wanted level. A piece without notes returns early and so needs no sound font. On failure the
// reason is put in *error.
std::optional<PcmSound> RenderMusic(const MusicPiece& piece, const std::string& soundFontHostPath, std::string* error) {
  if (piece.notes.empty()) {
    // Nothing to play: silence as long as the piece and its tail.
    PcmSound silence;
    silence.channels = 2;
    const double seconds = static_cast<double>(piece.length) * piece.SecondsPerTick() + piece.tailSeconds;
    // Two values per moment, one for each side.
    silence.samples.assign(2 * static_cast<std::size_t>(std::llround(seconds * kSoundRate)), 0);
    return silence;
  }
  // A null handler for each level keeps the library from printing messages of its own; failures
  // reach the caller through *error.
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  std::unique_ptr<fluid_settings_t, FluidSettingsDeleter> settings(new_fluid_settings());
  if (!settings) {
    *error = "the music synthesizer does not start";
    return std::nullopt;
  }
  fluid_settings_t* s = settings.get();
  fluid_settings_setnum(s, "synth.sample-rate", kSoundRate);
  fluid_settings_setint(s, "synth.cpu-cores", 1);
  fluid_settings_setint(s, "synth.polyphony", 128);
  fluid_settings_setnum(s, "synth.gain", 0.4);
  fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(s, "synth.chorus.active", 0);
  // With a room level of 0 the reverb is off as a whole, whatever the tracks' reverb settings say.
  fluid_settings_setint(s, "synth.reverb.active", piece.roomLevel > 0.0 ? 1 : 0);
  fluid_settings_setnum(s, "synth.reverb.room-size", piece.roomSize);
  fluid_settings_setnum(s, "synth.reverb.damp", 0.4);
  fluid_settings_setnum(s, "synth.reverb.width", 0.8);
  fluid_settings_setnum(s, "synth.reverb.level", piece.roomLevel);
  // Declared after the settings and so destroyed before them, as the synthesizer uses them while
  // it lives.
  std::unique_ptr<fluid_synth_t, FluidSynthDeleter> synth(new_fluid_synth(s));
  if (!synth || fluid_synth_sfload(synth.get(), soundFontHostPath.c_str(), 1) == FLUID_FAILED) {
    *error = soundFontHostPath + ": the General MIDI sound font does not load (install timgm6mb-soundfont)";
    return std::nullopt;
  }
  for (const MusicTrack& track : piece.tracks) {
    // The text counts programs from 1 to 128, MIDI from 0 to 127. The font must be loaded before
    // this, since loading it with the reset flag assigns the channels' programs anew.
    if (!track.drums) fluid_synth_program_change(synth.get(), track.channel, track.program - 1);
    // The standard MIDI controllers: 7 is volume, 10 pan, 91 the reverb send and 93 the chorus
    // send.
    fluid_synth_cc(synth.get(), track.channel, 7, track.volume);
    fluid_synth_cc(synth.get(), track.channel, 10, track.pan);
    fluid_synth_cc(synth.get(), track.channel, 91, track.reverb);
    fluid_synth_cc(synth.get(), track.channel, 93, 0);
  }
  const double samplesPerTick = piece.SecondsPerTick() * kSoundRate;
  auto sampleOf = [samplesPerTick](std::int64_t tick) {
    // Each time is rounded from the start of the piece, not from the event before, so rounding
    // errors do not add up.
    return static_cast<std::int64_t>(std::llround(static_cast<double>(tick) * samplesPerTick));
  };
  // A loop is played twice and its second time kept.
  const std::int64_t loopSamples = sampleOf(piece.length);
  // The second pass starts with the first one's last notes still ringing, so the kept part carries
  // the end of the loop over into its beginning.
  const int passes = piece.loops ? 2 : 1;
  std::vector<MidiEvent> events;
  std::int64_t lastEnd = 0;
  for (int pass = 0; pass < passes; ++pass) {
    for (const MusicNote& note : piece.notes) {
      // A whole number of samples, so the notes of the second pass lie exactly one loop after
      // those of the first.
      const std::int64_t offset = pass * loopSamples;
      events.push_back({sampleOf(note.start) + offset, true, note.channel, note.key, note.velocity});
      events.push_back({sampleOf(note.end) + offset, false, note.channel, note.key, 0});
      lastEnd = std::max(lastEnd, sampleOf(note.end) + offset);
    }
  }
  // At one moment notes end before others start, so that a repeated key
  // sounds again.
  std::stable_sort(events.begin(), events.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.at != b.at ? a.at < b.at : (!a.on && b.on); });
  const auto tail = static_cast<std::int64_t>(piece.tailSeconds * kSoundRate);
  // A loop is cut exactly at the end of its second pass; an ending piece gets its tail as room to
  // ring out.
  const std::int64_t total = piece.loops ? 2 * loopSamples : std::max(lastEnd, sampleOf(piece.length)) + tail;
  std::vector<float> left(static_cast<std::size_t>(total)), right(static_cast<std::size_t>(total));
  std::int64_t cursor = 0;
  auto renderTo = [&](std::int64_t until) {
    // Does nothing when the cursor is already there, so events at the same sample all reach the
    // synthesizer before more sound is rendered.
    while (cursor < until) {
      const int n = static_cast<int>(std::min<std::int64_t>(kBlock, until - cursor));
      fluid_synth_write_float(synth.get(), n, left.data(), static_cast<int>(cursor), 1, right.data(),
                              static_cast<int>(cursor), 1);
      cursor += n;
    }
  };
  for (const MidiEvent& event : events) {
    // Rendering up to an event before sending it puts the event on its exact sample. The limit
    // keeps the writing inside the buffers.
    renderTo(std::min(event.at, total));
    if (event.on) {
      fluid_synth_noteon(synth.get(), event.channel, event.key, event.velocity);
    } else {
      fluid_synth_noteoff(synth.get(), event.channel, event.key);
    }
  }
  renderTo(total);
  std::int64_t first = piece.loops ? loopSamples : 0;
  std::int64_t end = total;
  double peak = 0.0, energy = 0.0;
  for (std::int64_t i = first; i < end; ++i) {
    peak = std::max({peak, std::fabs(static_cast<double>(left[i])), std::fabs(static_cast<double>(right[i]))});
    energy += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
  }
  // The mean is taken over both sides, hence twice the count of moments. The lower bound of 1
  // avoids dividing by zero.
  const double rms = std::sqrt(energy / std::max<double>(1.0, 2.0 * static_cast<double>(end - first)));
  // A piece of rests stays silent: the synthesizer's own faint noise is
  // not brought up to the level.
  constexpr double kNothingPlayed = 1e-5;
  double scale = 0.0;
  if (peak > kNothingPlayed) {
    // The smaller gain wins, so the wanted loudness gives way to the peak limit. For a level of
    // -20 dB, an rms of 0.05 and a peak of 0.5, the gains are 2 and about 1.78, and 1.78 is used.
    scale = std::min(std::pow(10.0, piece.levelDb / 20.0) / rms, std::pow(10.0, kLoudestPeakDb / 20.0) / peak);
  }
  if (!piece.loops && scale > 0.0) {
    // An ending piece stops where its ring has died away.
    const double quiet = std::pow(10.0, kSilenceDb / 20.0) / scale;
    // The search starts at the written end, so rests that close the piece are kept.
    std::int64_t heard = sampleOf(piece.length);
    for (std::int64_t i = heard; i < total; ++i) {
      // The last loud sample decides, so a quiet moment within the ring does not end the piece
      // early.
      if (std::fabs(left[i]) > quiet || std::fabs(right[i]) > quiet) heard = i + 1;
    }
    end = std::min(total, heard);
  }
  const auto fade = static_cast<std::int64_t>(kEndFadeSeconds * kSoundRate);
  std::vector<float> interleaved;
  interleaved.reserve(static_cast<std::size_t>(2 * (end - first)));
  for (std::int64_t i = first; i < end; ++i) {
    // An ending piece falls evenly to near zero over its last 0.05 seconds, which avoids a click
    // at the cut. A loop gets no fade, as its end must meet its beginning at full level.
    const double gain = piece.loops ? scale : scale * std::min(1.0, static_cast<double>(end - i) / fade);
    interleaved.push_back(static_cast<float>(left[i] * gain));
    interleaved.push_back(static_cast<float>(right[i] * gain));
  }
  PcmSound sound;
  sound.channels = 2;
  sound.samples = ToPcm16(interleaved);
  return sound;
}

bool BuildMusicGroup(std::string_view name, const std::string& sourceRoot, const std::string& dataFolder,
                     std::vector<std::string>* errors) {
  // The name "town" reads "sound/music/town.txt" and writes "town.wav". The path also labels the
  // messages about the text.
  const std::string path = JoinProgramPath(sourceRoot, "sound/music/" + std::string(name) + ".txt");
  const auto text = ReadSourceFile(path, errors);
  if (!text) return false;
  const auto piece = ParseMusic(*text, path, errors);
  if (!piece) return false;
  std::string error;
  const auto sound = RenderMusic(*piece, kSoundFontPath, &error);
  if (!sound) {
    errors->push_back(path + ": " + error);
    return false;
  }
  return WriteFile(JoinProgramPath(dataFolder, StreamFolderOf(kEditionCharacter) + "/" + std::string(name) + ".wav"),
                   EncodeWav(*sound), errors);
}
