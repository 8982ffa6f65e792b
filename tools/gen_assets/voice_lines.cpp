#include "tools/gen_assets/voice_lines.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/os/child_work.h"
#include "platform/os/files.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/recipe_text.h"
#include "tools/gen_assets/seeded_random.h"
#include "tools/gen_assets/sound_folders.h"
#include "tools/gen_assets/sound_synth.h"

namespace {

// Loudness of a line: its loudest 100 ms at this RMS level.
constexpr double kLineLoudnessDb = -15.0;
constexpr double kLinePeakDb = -1.5;
constexpr double kSilenceLevel = 0.003;
constexpr double kLeadSeconds = 0.01;
constexpr double kTailSeconds = 0.05;
// Pauses between sentences are cut to this, so that a line keeps moving.
constexpr double kLongestPauseSeconds = 0.16;
constexpr double kFadeInSeconds = 0.004;
constexpr double kFadeOutSeconds = 0.03;
// The room: a short, soft, damped echo.
constexpr Echo kRoom{0.045, 0.25, 0.09, 2800.0};
constexpr double kRumbleHz = 90.0;
constexpr double kHissHz = 7500.0;

// The speech of the text being spoken, as the synthesizer hands it over.
std::vector<std::int16_t>* g_speech = nullptr;

int TakeSpeech(short* samples, int count, espeak_EVENT*) {
  if (samples != nullptr && g_speech != nullptr) g_speech->insert(g_speech->end(), samples, samples + count);
  return 0;
}

std::vector<std::uint8_t> SpeechBytes(const std::vector<std::int16_t>& speech) {
  std::vector<std::uint8_t> bytes(speech.size() * sizeof(std::int16_t));
  std::memcpy(bytes.data(), speech.data(), bytes.size());
  return bytes;
}

// Says a text and hands back its speech; empty when nothing was said.
std::vector<std::int16_t> Say(const char* text, std::size_t size) {
  std::vector<std::int16_t> speech;
  g_speech = &speech;
  // The synthesizer draws on the C library's generator (and seeds it from
  // the clock when it starts): seeded here, the same text gives the same
  // speech.
  std::srand(1);
  const espeak_ng_STATUS status =
      espeak_ng_Synthesize(text, size, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  const bool done = status == ENS_OK && espeak_ng_Synchronize() == ENS_OK;
  g_speech = nullptr;
  if (!done) speech.clear();
  return speech;
}

// The speaker: a child process that starts the synthesizer with the voice
// and says a first text (which loads the voice's rules and dictionary). The
// synthesizer keeps state from one text to the next, and keeps a thread, so
// each line is then said in a child of the speaker, a copy of it as it
// stood after the first text: every line sounds the same whatever was said
// before it. The speaker hands back one record per line, the length of its
// speech in bytes and the speech; or a first record of length 0xFFFFFFFF
// with the reason it could not speak.
constexpr std::uint32_t kSpeakerFailed = 0xFFFFFFFF;
// Lines said at a time, each in its own child.
constexpr std::size_t kLinesAtOnce = 4;

void AppendRecord(std::vector<std::uint8_t>& out, std::uint32_t length, const std::vector<std::uint8_t>& bytes) {
  const auto* size = reinterpret_cast<const std::uint8_t*>(&length);
  out.insert(out.end(), size, size + sizeof length);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> SpeakLines(const std::string& voiceHostPath, const std::vector<VoiceLine>& lines) {
  std::vector<std::uint8_t> out;
  auto fail = [&out](const std::string& reason) {
    AppendRecord(out, kSpeakerFailed, std::vector<std::uint8_t>(reason.begin(), reason.end()));
    return out;
  };
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  if (espeak_ng_Initialize(&context) != ENS_OK ||
      espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) {
    espeak_ng_ClearErrorContext(&context);
    return fail("the speech synthesizer does not start (is espeak-ng-data installed?)");
  }
  if (espeak_ng_GetSampleRate() != kSoundRate) {
    return fail("the speech synthesizer speaks at " + std::to_string(espeak_ng_GetSampleRate()) + " Hz, not " +
                std::to_string(kSoundRate));
  }
  espeak_SetSynthCallback(TakeSpeech);
  if (espeak_ng_SetVoiceByFile(voiceHostPath.c_str()) != ENS_OK) {
    return fail("the speech synthesizer does not take this voice");
  }
  constexpr char kFirstText[] = "Ready.";
  Say(kFirstText, sizeof kFirstText);
  std::vector<os::ChildWork> children(lines.size());
  auto collect = [&](std::size_t i) {
    const auto bytes = children[i].Finish();
    const std::vector<std::uint8_t> speech = bytes.value_or(std::vector<std::uint8_t>{});
    AppendRecord(out, static_cast<std::uint32_t>(speech.size()), speech);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i >= kLinesAtOnce) collect(i - kLinesAtOnce);
    const VoiceLine& line = lines[i];
    const bool started = children[i].Start([&line] {
      espeak_SetParameter(espeakRATE, line.mood->wordsPerMinute, 0);
      espeak_SetParameter(espeakPITCH, line.mood->pitch, 0);
      espeak_SetParameter(espeakRANGE, line.mood->range, 0);
      return SpeechBytes(Say(line.text.c_str(), line.text.size() + 1));
    });
    if (!started) return fail("no child process to speak in");
  }
  for (std::size_t i = lines.size() > kLinesAtOnce ? lines.size() - kLinesAtOnce : 0; i < lines.size(); ++i) {
    collect(i);
  }
  return out;
}

// The synthesizer reads a voice file only from a path of at most 59
// characters, and only after turning it to lower case: the voice is copied
// into the temporary folder under a name made of its contents, so that
// builds running side by side write the same bytes to the same name.
std::optional<std::string> ShortVoicePath(const std::string& voiceText, std::string* error) {
  constexpr std::size_t kLongestVoicePath = 59;
  char name[48];
  std::snprintf(name, sizeof name, "zantri_voice_%016llx.voice", static_cast<unsigned long long>(HashText(voiceText)));
  const std::string program = JoinProgramPath(os::TempFolder(), name);
  const auto host = os::ToHostPath(program);
  const bool usable = host && host->size() <= kLongestVoicePath &&
                      std::none_of(host->begin(), host->end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (!usable) {
    *error = "the speech synthesizer needs a temporary folder with a short lower-case path (set TMPDIR)";
    return std::nullopt;
  }
  std::vector<std::string> errors;
  if (!os::FileExists(program) &&
      !WriteFile(program, std::vector<std::uint8_t>(voiceText.begin(), voiceText.end()), &errors)) {
    *error = errors.empty() ? program + ": cannot be written" : errors.front();
    return std::nullopt;
  }
  return host;
}

bool ParseWhole(std::string_view cell, int lowest, int highest, int* out) {
  const auto number = ParseInteger(cell);
  if (!number || *number < lowest || *number > highest) return false;
  *out = static_cast<int>(*number);
  return true;
}

}  // namespace

std::optional<std::vector<VoiceMood>> ParseVoiceMoods(std::string_view text, std::string_view label,
                                                      std::vector<std::string>* errors) {
  const auto rows = ReadTsv(text, label, {"mood", "words_per_minute", "pitch", "range", "gain_db"}, errors);
  if (!rows) return std::nullopt;
  std::vector<VoiceMood> moods;
  bool ok = true;
  for (const TsvRow& row : *rows) {
    VoiceMood mood;
    mood.line = row.line;
    mood.name = row.cells[0];
    const auto gain = ParseNumber(row.cells[4]);
    if (mood.name.empty() || !ParseWhole(row.cells[1], 80, 450, &mood.wordsPerMinute) ||
        !ParseWhole(row.cells[2], 0, 99, &mood.pitch) || !ParseWhole(row.cells[3], 0, 99, &mood.range) || !gain ||
        std::fabs(*gain) > 12.0) {
      errors->push_back(RecipeError(label, row.line,
                                    "a mood needs a name, 80-450 words a minute, a pitch and a range of 0-99 and a "
                                    "gain within 12 dB"));
      ok = false;
      continue;
    }
    mood.gainDb = *gain;
    for (const VoiceMood& other : moods) {
      if (other.name == mood.name) {
        errors->push_back(RecipeError(label, row.line, "the mood \"" + mood.name + "\" is named twice"));
        ok = false;
      }
    }
    moods.push_back(std::move(mood));
  }
  if (!ok) return std::nullopt;
  return moods;
}

std::optional<std::vector<VoiceLine>> ParseVoiceLines(std::string_view text, std::string_view label,
                                                      const std::vector<VoiceMood>& moods,
                                                      std::vector<std::string>* errors) {
  const auto rows = ReadTsv(text, label, {"file", "mood", "cue", "text"}, errors);
  if (!rows) return std::nullopt;
  std::vector<VoiceLine> lines;
  std::set<std::string> files, texts;
  bool ok = true;
  auto fail = [&](int line, const std::string& message) {
    errors->push_back(RecipeError(label, line, message));
    ok = false;
  };
  for (const TsvRow& row : *rows) {
    VoiceLine line{row.line, std::string(row.cells[0]), nullptr, std::string(row.cells[2]), std::string(row.cells[3])};
    const auto mood =
        std::find_if(moods.begin(), moods.end(), [&](const VoiceMood& m) { return m.name == row.cells[1]; });
    if (mood == moods.end()) {
      fail(row.line, "no mood \"" + std::string(row.cells[1]) + "\"");
    } else {
      line.mood = &*mood;
    }
    if (line.file.size() <= 4 || !line.file.ends_with(".wav") || line.file.find_first_of("/\\:") != std::string::npos) {
      fail(row.line, "\"" + line.file + "\": a file name ending in .wav");
    } else if (!files.insert(line.file).second) {
      fail(row.line, "\"" + line.file + "\" is made twice");
    }
    if (line.text.find_first_not_of(' ') == std::string::npos) {
      fail(row.line, "a line says nothing");
    } else if (!texts.insert(line.text).second) {
      fail(row.line, "\"" + line.text + "\" is said by another line too");
    }
    lines.push_back(std::move(line));
  }
  if (!ok) return std::nullopt;
  return lines;
}

PcmSound FinishVoiceLine(const std::vector<std::int16_t>& speech, double gainDb) {
  PcmSound sound;
  std::size_t first = speech.size(), last = 0;
  for (std::size_t i = 0; i < speech.size(); ++i) {
    if (std::abs(speech[i] / 32768.0) > kSilenceLevel) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (first > last) return sound;
  const auto lead = static_cast<std::size_t>(kLeadSeconds * kSoundRate);
  const auto tail = static_cast<std::size_t>((kTailSeconds + kRoom.Tail()) * kSoundRate);
  const auto longestPause = static_cast<std::size_t>(kLongestPauseSeconds * kSoundRate);
  first = first > lead ? first - lead : 0;
  std::vector<double> x;
  x.reserve(last + 1 - first + tail);
  std::size_t quietRun = 0;
  for (std::size_t i = first; i <= last; ++i) {
    const double v = speech[i] / 32768.0;
    quietRun = std::fabs(v) > kSilenceLevel ? 0 : quietRun + 1;
    if (quietRun <= longestPause) x.push_back(v);
  }
  x.resize(x.size() + tail, 0.0);
  // Rumble off (two poles), hiss off (one).
  const double hp = 1.0 - std::exp(-2.0 * std::acos(-1.0) * kRumbleHz / kSoundRate);
  const double lp = 1.0 - std::exp(-2.0 * std::acos(-1.0) * kHissHz / kSoundRate);
  double low1 = 0.0, low2 = 0.0, smooth = 0.0;
  for (double& v : x) {
    low1 += hp * (v - low1);
    double y = v - low1;
    low2 += hp * (y - low2);
    y -= low2;
    smooth += lp * (y - smooth);
    v = smooth;
  }
  kRoom.Apply(x, kSoundRate);
  // The loudest 100 ms and the peak set the gain.
  const std::size_t block = kSoundRate / 10;
  double loudest = 0.0, peak = 0.0, energy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    energy += x[i] * x[i];
    if (i >= block) energy -= x[i - block] * x[i - block];
    loudest = std::max(loudest, energy / static_cast<double>(std::min(block, i + 1)));
    peak = std::max(peak, std::fabs(x[i]));
  }
  const double wanted = std::pow(10.0, (kLineLoudnessDb + gainDb) / 20.0) / std::sqrt(std::max(loudest, 1e-12));
  const double scale = std::min(wanted, std::pow(10.0, kLinePeakDb / 20.0) / std::max(peak, 1e-12));
  const auto fadeIn = static_cast<std::size_t>(kFadeInSeconds * kSoundRate);
  const auto fadeOut = static_cast<std::size_t>(kFadeOutSeconds * kSoundRate);
  std::vector<float> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    double fade = 1.0;
    if (i < fadeIn) fade = static_cast<double>(i) / static_cast<double>(fadeIn);
    if (x.size() - i < fadeOut) fade = std::min(fade, static_cast<double>(x.size() - i) / static_cast<double>(fadeOut));
    out[i] = static_cast<float>(x[i] * scale * fade);
  }
  sound.samples = ToPcm16(out);
  return sound;
}

bool BuildVoiceGroup(std::string_view character, const std::string& sourceRoot, const std::string& dataFolder,
                     std::vector<std::string>* errors) {
  const std::string voicePath = JoinProgramPath(sourceRoot, "sound/voice/" + std::string(character) + ".voice");
  const std::string moodsPath = JoinProgramPath(sourceRoot, "sound/voice/moods.tsv");
  const std::string linesPath = JoinProgramPath(sourceRoot, "sound/voices.tsv");
  const auto voiceText = ReadSourceFile(voicePath, errors);
  const auto moodText = ReadSourceFile(moodsPath, errors);
  const auto lineText = ReadSourceFile(linesPath, errors);
  if (!voiceText || !moodText || !lineText) return false;
  const auto moods = ParseVoiceMoods(*moodText, moodsPath, errors);
  if (!moods) return false;
  const auto lines = ParseVoiceLines(*lineText, linesPath, *moods, errors);
  if (!lines) return false;
  std::string error;
  const auto voiceHost = ShortVoicePath(*voiceText, &error);
  if (!voiceHost) {
    errors->push_back(voicePath + ": " + error);
    return false;
  }
  // The synthesizer never starts in this process: the speaker does the
  // speaking.
  const auto spoken = os::RunInChildProcess([&] { return SpeakLines(*voiceHost, *lines); });
  if (!spoken) {
    errors->push_back(voicePath + ": the speaker process did not finish");
    return false;
  }
  std::vector<GeneratedFile> files;
  bool ok = true;
  std::size_t at = 0;
  for (std::size_t i = 0; at + sizeof(std::uint32_t) <= spoken->size(); ++i) {
    std::uint32_t length = 0;
    std::memcpy(&length, spoken->data() + at, sizeof length);
    at += sizeof length;
    if (length == kSpeakerFailed) {
      errors->push_back(voicePath + ": " +
                        std::string(spoken->begin() + static_cast<std::ptrdiff_t>(at), spoken->end()));
      return false;
    }
    if (i >= lines->size() || length > spoken->size() - at) break;
    const VoiceLine& line = (*lines)[i];
    std::vector<std::int16_t> speech(length / sizeof(std::int16_t));
    std::memcpy(speech.data(), spoken->data() + at, speech.size() * sizeof(std::int16_t));
    at += length;
    if (speech.empty()) {
      errors->push_back(RecipeError(linesPath, line.line, "the speech synthesizer says nothing"));
      ok = false;
      continue;
    }
    files.push_back({line.file, EncodeWav(FinishVoiceLine(speech, line.mood->gainDb))});
  }
  if (!ok) return false;
  if (files.size() != lines->size()) {
    errors->push_back(voicePath + ": the speaker said " + std::to_string(files.size()) + " of " +
                      std::to_string(lines->size()) + " lines");
    return false;
  }
  const std::string marker = "The English voice of " + std::string(character) + ".\r\n";
  return WriteFilesBelow(JoinProgramPath(dataFolder, EffectFolderOf(character)), files, errors) &&
         WriteFile(JoinProgramPath(dataFolder, VoiceFolderOf(character) + "/" + kVoiceMarkerName),
                   std::vector<std::uint8_t>(marker.begin(), marker.end()), errors);
}
