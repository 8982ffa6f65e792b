/*
 * Turns recipe text into checked sound settings, and those settings into mono samples.
 * ParseSoundRecipes gives each line its own LineParser, which adds messages to the caller's list
 * and remembers whether the line failed; one failed line makes the whole parse return nothing.
 * RenderSound sizes one buffer for the layers and the echo's tail, lets RenderLayer add every
 * repeat into it, then applies the echo, scales to the peak and cuts the quiet end, in that order.
 * Rendering leans on the ranges checked while parsing, such as a decay above zero and an order of
 * at most 4.
 */
#include "tools/gen_assets/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/gen_assets/recipe_text.h"
#include "tools/gen_assets/seeded_random.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Where a sound counts as over.
constexpr double kSilenceDb = -70.0;
// Used twice: Envelope fades the end of each layer start with it, RenderSound the end of the
// trimmed sound. At 22050 samples a second it is 44 samples.
constexpr double kEndFadeSeconds = 0.002;

// A number key of a layer or a sound: where it goes and its range.
template <typename Owner>
struct NumberKey {
  std::string_view key;
  // A pointer to member, so that one TakeNumber can fill any struct from a table.
  double Owner::*field;
  double lowest;
  double highest;
};

// Both limits of a range are allowed values. Decay starts at 0.001 because Envelope divides by it,
// and the cut-offs start at 10 so that a field left at 0 can mean "no filter".
constexpr std::array<NumberKey<SynthLayer>, 18> kLayerNumbers{{
    {"at", &SynthLayer::at, 0.0, 3.0},
    {"attack", &SynthLayer::attack, 0.0, 3.0},
    {"hold", &SynthLayer::hold, 0.0, 3.0},
    {"decay", &SynthLayer::decay, 0.001, 3.0},
    {"glide", &SynthLayer::glide, 0.0, 3.0},
    {"duty", &SynthLayer::duty, 0.05, 0.95},
    {"ratio", &SynthLayer::fmRatio, 0.01, 32.0},
    {"index", &SynthLayer::fmIndex, 0.0, 64.0},
    {"indexto", &SynthLayer::fmIndexTo, 0.0, 64.0},
    {"lp", &SynthLayer::lowpass, 10.0, 20000.0},
    {"lpto", &SynthLayer::lowpassTo, 10.0, 20000.0},
    {"hp", &SynthLayer::highpass, 10.0, 20000.0},
    {"hpto", &SynthLayer::highpassTo, 10.0, 20000.0},
    {"gain", &SynthLayer::gainDb, -96.0, 24.0},
    {"every", &SynthLayer::every, 0.0, 3.0},
    {"jitter", &SynthLayer::jitter, 0.0, 1.0},
    {"detune", &SynthLayer::detune, 0.0, 24.0},
    {"fall", &SynthLayer::fallDb, 0.0, 48.0},
}};

constexpr std::array<NumberKey<SoundRecipe>, 1> kSoundNumbers{{
    {"peak", &SoundRecipe::peakDb, -40.0, -0.5},
}};
// Kept apart from the sound's own keys because the field lives in Echo, and a table serves one
// owner type.
constexpr std::array<NumberKey<Echo>, 1> kEchoNumbers{{
    {"damp", &Echo::damp, 10.0, 20000.0},
}};

// A new wave needs its word here, its name in the message of ParseLayer and a case in RenderLayer.
constexpr std::array<std::pair<std::string_view, Wave>, 6> kWaves{{
    {"sine", Wave::kSine},
    {"triangle", Wave::kTriangle},
    {"square", Wave::kSquare},
    {"saw", Wave::kSaw},
    {"noise", Wave::kNoise},
    {"fm", Wave::kFm},
}};

// Lives for one recipe line. It keeps a view of the label and a pointer to the error list, so both
// must outlive it.
class LineParser {
 public:
  LineParser(std::string_view label, int line, std::vector<std::string>* errors)
      : label_(label), line_(line), errors_(errors) {}

  // Parsing goes on after a failure, so one line can give several messages; ok() stays false from
  // the first of them.
  void Fail(const std::string& text) {
    errors_->push_back(RecipeError(label_, line_, text));
    ok_ = false;
  }
  bool ok() const { return ok_; }

  // Returns whether the key is in the table, not whether the value was good. A bad value fails the
  // line and still returns true, so the caller doesn't report the key as unknown as well.
  template <typename Owner, std::size_t N>
  bool TakeNumber(const std::array<NumberKey<Owner>, N>& keys, std::string_view key, std::string_view value,
                  Owner& owner) {
    for (const NumberKey<Owner>& entry : keys) {
      if (entry.key != key) continue;
      const auto number = ParseNumber(value);
      if (!number || *number < entry.lowest || *number > entry.highest) {
        Fail(std::string(key) + "=" + std::string(value) + ": a number from " + Format(entry.lowest) + " to " +
             Format(entry.highest));
      } else {
        owner.*entry.field = *number;
      }
      return true;
    }
    return false;
  }

  // A note name is tried first, then a plain number. The lower limit also keeps layer.freq above
  // zero, which RenderLayer divides by; the upper one stays just under half of 22050.
  std::optional<double> Frequency(std::string_view key, std::string_view value) {
    auto hz = NoteFrequency(value);
    if (!hz) hz = ParseNumber(value);
    if (!hz || *hz < 1.0 || *hz > 11000.0) {
      Fail(std::string(key) + "=" + std::string(value) + ": a frequency from 1 to 11000 Hz or a note name");
      return std::nullopt;
    }
    return hz;
  }

  // "A,B" as two numbers.
  std::optional<std::array<double, 3>> Numbers(std::string_view key, std::string_view value, std::size_t count) {
    // The array has three places, so count may be at most 3; places beyond count stay 0.
    const auto parts = SplitText(value, ',');
    std::array<double, 3> numbers{};
    bool good = parts.size() == count;
    for (std::size_t i = 0; good && i < count; ++i) {
      const auto number = ParseNumber(parts[i]);
      good = number && *number >= 0.0;
      if (good) numbers[i] = *number;
    }
    if (!good) {
      Fail(std::string(key) + "=" + std::string(value) + ": " + std::to_string(count) +
           " numbers of 0 or more, separated by commas");
      return std::nullopt;
    }
    return numbers;
  }

  // to_string writes six decimals, so the zeros at the end go, then a bare point: 0.001000 becomes
  // 0.001, and 3.000000 becomes "3." and then 3. The point stops the erasing, so 10 keeps its
  // zero.
  static std::string Format(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

 private:
  std::string_view label_;
  int line_;
  std::vector<std::string>* errors_;
  bool ok_ = true;
};

// Starts from the defaults of SynthLayer and overwrites what the line names; a key given twice
// keeps its last good value. After a fault the layer is still returned, but the failed parser
// makes ParseSoundRecipes drop everything.
SynthLayer ParseLayer(const RecipeLine& line, LineParser& parser) {
  SynthLayer layer;
  layer.line = line.number;
  for (std::size_t i = 1; i < line.words.size(); ++i) {
    std::string_view key, value;
    if (!SplitKeyValue(line.words[i], &key, &value)) {
      parser.Fail("\"" + std::string(line.words[i]) + "\" is no KEY=VALUE");
      continue;
    }
    if (parser.TakeNumber(kLayerNumbers, key, value, layer)) continue;
    if (key == "wave") {
      const auto* found = std::find_if(kWaves.begin(), kWaves.end(), [&](const auto& w) { return w.first == value; });
      if (found == kWaves.end()) {
        parser.Fail("wave=" + std::string(value) + ": one of sine, triangle, square, saw, noise, fm");
      } else {
        layer.wave = found->second;
      }
    } else if (key == "curve") {
      if (value != "exp" && value != "lin") parser.Fail("curve=" + std::string(value) + ": exp or lin");
      layer.linearDecay = value == "lin";
    } else if (key == "freq" || key == "to") {
      if (const auto hz = parser.Frequency(key, value)) (key == "freq" ? layer.freq : layer.freqTo) = *hz;
    } else if (key == "vibrato") {
      if (const auto numbers = parser.Numbers(key, value, 2)) {
        layer.vibratoRate = (*numbers)[0];
        layer.vibratoDepth = (*numbers)[1];
      }
    } else if (key == "order" || key == "repeat") {
      const auto number = ParseInteger(value);
      // Four poles is also the size of the state array in OnePoleChain; raise both together.
      const long long highest = key == "order" ? 4 : 64;
      if (!number || *number < 1 || *number > highest) {
        parser.Fail(std::string(key) + "=" + std::string(value) + ": a whole number from 1 to " +
                    std::to_string(highest));
      } else {
        (key == "order" ? layer.order : layer.repeat) = static_cast<int>(*number);
      }
    } else {
      parser.Fail("unknown layer key \"" + std::string(key) + "\"");
    }
  }
  // Checked after the loop because every= may stand behind repeat= on the line.
  if (layer.repeat > 1 && layer.every <= 0.0) parser.Fail("repeat needs every=");
  return layer;
}

SoundRecipe ParseSoundLine(const RecipeLine& line, LineParser& parser) {
  SoundRecipe sound;
  sound.line = line.number;
  if (line.words.size() < 2) {
    parser.Fail("sound needs a file name");
    return sound;
  }
  sound.name = line.words[1];
  // More than four characters rules out a bare ".wav"; the separators and the colon are refused so
  // that a name can't point into another folder.
  const bool plainName =
      sound.name.size() > 4 && sound.name.ends_with(".wav") && sound.name.find_first_of("/\\:") == std::string::npos;
  if (!plainName) parser.Fail("\"" + sound.name + "\": a file name ending in .wav");
  // Set before the keys are read, so that seed= can replace it.
  sound.seed = HashText(sound.name);
  for (std::size_t i = 2; i < line.words.size(); ++i) {
    std::string_view key, value;
    if (!SplitKeyValue(line.words[i], &key, &value)) {
      parser.Fail("\"" + std::string(line.words[i]) + "\" is no KEY=VALUE");
      continue;
    }
    if (parser.TakeNumber(kSoundNumbers, key, value, sound)) continue;
    if (parser.TakeNumber(kEchoNumbers, key, value, sound.echo)) continue;
    if (key == "echo") {
      if (const auto numbers = parser.Numbers(key, value, 3)) {
        sound.echo.delay = (*numbers)[0];
        sound.echo.feedback = (*numbers)[1];
        sound.echo.mix = (*numbers)[2];
        // The shortest delay is still 110 samples at 22050, so Apply has a delay to work with.
        // Feedback has to stay below 1 for the repeats to die away and for the logarithm in Tail
        // to be below zero.
        if (sound.echo.delay < 0.005 || sound.echo.delay > 1.0 || sound.echo.feedback >= 0.95) {
          parser.Fail("echo=" + std::string(value) + ": a delay from 0.005 to 1 s and a feedback below 0.95");
        }
      }
    } else if (key == "seed") {
      const auto number = ParseInteger(value);
      if (!number || *number < 0) {
        parser.Fail("seed=" + std::string(value) + ": a whole number of 0 or more");
      } else {
        sound.seed = static_cast<std::uint64_t>(*number);
      }
    } else {
      parser.Fail("unknown sound key \"" + std::string(key) + "\"");
    }
  }
  return sound;
}

// One-pole filters, `order` of them in a row, with a cut-off that glides
// exponentially over the layer.
class OnePoleChain {
 public:
  // A target of 0 means no glide, so the ratio becomes 1 and the cut-off stays put.
  OnePoleChain(double from, double to, int order, double rate)
      : from_(from), ratio_(to > 0.0 ? to / from : 1.0), order_(order), rate_(rate) {}
  bool active() const { return from_ > 0.0; }
  // The low-passed value of x at position f (0..1) of the layer.
  double LowPass(double x, double f) {
    // Each pole smooths the output of the one before. The state carries over from sample to
    // sample, so calls must come in time order, and one chain must serve either LowPass or
    // HighPass, not both.
    const double a = Coefficient(f);
    for (int k = 0; k < order_; ++k) {
      state_[k] += a * (x - state_[k]);
      x = state_[k];
    }
    return x;
  }
  double HighPass(double x, double f) {
    const double a = Coefficient(f);
    for (int k = 0; k < order_; ++k) {
      state_[k] += a * (x - state_[k]);
      x -= state_[k];
    }
    return x;
  }

 private:
  double Coefficient(double f) const {
    // Halfway through a glide from 800 to 4000 Hz the cut-off is 800 * sqrt(5), about 1789 Hz. It
    // is held at 0.45 of the rate, 9922.5 Hz at 22050.
    const double cutoff = std::min(from_ * std::pow(ratio_, f), rate_ * 0.45);
    return 1.0 - std::exp(-kTwoPi * cutoff / rate_);
  }
  double from_, ratio_;
  int order_;
  double rate_;
  std::array<double, 4> state_{};
};

// The band-limiting correction of a step in a saw or square wave.
double PolyBlep(double phase, double step) {
  // Expects a phase from 0 to below 1 and a step below 0.5, so that the two windows beside the
  // wrap don't overlap. At phase 0 it gives -1, which puts a saw's first sample at 2 * 0 - 1 + 1 =
  // 0, the middle of its jump.
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    const double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Envelope(const SynthLayer& layer, double t) {
  // With an attack of 0 this test is never true for t from 0 up, so there is no division by zero.
  if (t < layer.attack) return t / layer.attack;
  t -= layer.attack;
  if (t < layer.hold) return 1.0;
  const double d = (t - layer.hold) / layer.decay;
  if (d >= 1.0) return 0.0;
  // The exponential decay reaches 10^-3, or -60 dB, at d = 1; halfway it stands at -30 dB.
  const double level = layer.linearDecay ? 1.0 - d : std::pow(10.0, -3.0 * d);
  // The last moments go to nothing, so that a cut tail never clicks.
  const double left = (1.0 - d) * layer.decay;
  return left < kEndFadeSeconds ? level * left / kEndFadeSeconds : level;
}

// One start of a layer, added into `out` from `start`.
void RenderLayer(const SynthLayer& layer, double start, double pitch, double gain, SeededRandom& noise, int rate,
                 std::vector<double>& out) {
  const double length = layer.Length();
  // Rounded to a whole sample, so starts closer together than one sample can coincide.
  const auto first = static_cast<std::size_t>(std::lround(start * rate));
  const auto count = static_cast<std::size_t>(std::ceil(length * rate));
  const double glide = layer.glide > 0.0 ? layer.glide : length;
  const double glideRatio = layer.freqTo > 0.0 ? layer.freqTo / layer.freq : 1.0;
  const double indexTo = layer.fmIndexTo >= 0.0 ? layer.fmIndexTo : layer.fmIndex;
  // New filters for each start, so a repeat doesn't begin with what the last one left in them.
  OnePoleChain lowPass(layer.lowpass, layer.lowpassTo, layer.order, rate);
  OnePoleChain highPass(layer.highpass, layer.highpassTo, layer.order, rate);
  double phase = 0.0;
  double modPhase = 0.0;
  // The triangle's lowest point, where its rise begins: steps of 4 * step over half a period add
  // up to 2, which takes it to +1.
  double triangle = -1.0;
  // The second test matters when RenderSound has capped the buffer: what lies past its end is
  // dropped.
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = t / length;
    // From 500 to 2000 Hz over 0.1 s, the pitch is 1000 Hz at 0.05 s; after the glide the exponent
    // stays at 1 and the target holds.
    double hz = layer.freq * pitch * std::pow(glideRatio, std::min(t / glide, 1.0));
    if (layer.vibratoDepth > 0.0) {
      hz *= std::pow(2.0, layer.vibratoDepth / 12.0 * std::sin(kTwoPi * layer.vibratoRate * t));
    }
    // Detune, glide and vibrato can push the pitch past half the rate; the cap holds it just
    // below, as PolyBlep needs.
    const double step = std::min(hz / rate, 0.49);
    double x = 0.0;
    switch (layer.wave) {
      case Wave::kSine:
        x = std::sin(kTwoPi * phase);
        break;
      case Wave::kTriangle:
        // A band-limited square, integrated.
        triangle += 4.0 * step *
                    ((phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, step) - PolyBlep(std::fmod(phase + 0.5, 1.0), step));
        // A slight leak, so that small errors of the running sum fade instead of piling up into an
        // offset.
        triangle *= 0.9995;
        x = triangle;
        break;
      case Wave::kSquare:
        // The wave rises at phase 0 and falls at phase duty; the second correction shifts the
        // phase so that the fall lies at 0.
        x = (phase < layer.duty ? 1.0 : -1.0) + PolyBlep(phase, step) -
            PolyBlep(std::fmod(phase + 1.0 - layer.duty, 1.0), step);
        break;
      case Wave::kSaw:
        x = 2.0 * phase - 1.0 - PolyBlep(phase, step);
        break;
      case Wave::kNoise:
        // Drawn from the same generator as the jitter and detune, so the number of samples made
        // here also moves the later repeats of a noise layer.
        x = noise.Uniform(-1.0, 1.0);
        break;
      case Wave::kFm: {
        const double index = layer.fmIndex + (indexTo - layer.fmIndex) * f;
        x = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * modPhase));
        modPhase = std::fmod(modPhase + step * layer.fmRatio, 1.0);
        break;
      }
    }
    phase = std::fmod(phase + step, 1.0);
    // The filters run before the envelope, so its fade still brings the filtered sound down to
    // nothing.
    if (lowPass.active()) x = lowPass.LowPass(x, f);
    if (highPass.active()) x = highPass.HighPass(x, f);
    out[first + i] += x * Envelope(layer, t) * gain;
  }
}

}  // namespace

double Echo::Tail() const {
  if (mix <= 0.0) return 0.0;
  if (feedback <= 0.0) return delay;
  // The repeats are 60 dB down after 3 / -log10(feedback) rounds. A delay of 0.1 s with feedback
  // 0.1 gives 0.1 * (1 + 3) = 0.4 s.
  return delay * (1.0 + 3.0 / -std::log10(feedback));
}

// Doesn't lengthen the buffer; RenderSound has to add Tail() beforehand or the repeats are cut.
void Echo::Apply(std::vector<double>& samples, int rate) const {
  const auto samplesDelay = static_cast<std::size_t>(std::lround(delay * rate));
  if (samplesDelay == 0 || mix <= 0.0) return;
  std::vector<double> wet(samples.size(), 0.0);
  const double smoothing = damp > 0.0 ? 1.0 - std::exp(-kTwoPi * damp / rate) : 1.0;
  double smooth = 0.0;
  for (std::size_t i = samplesDelay; i < samples.size(); ++i) {
    smooth += smoothing * (wet[i - samplesDelay] - smooth);
    // The first repeat is undamped and at full level; feedback and damping act from the second on.
    // Feedback 0.3 and mix 0.5 give repeats at 0.5, 0.15 and 0.045 when damp is 0.
    wet[i] = samples[i - samplesDelay] + feedback * smooth;
  }
  // A pass of its own, because the loop above must read the dry samples.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += mix * wet[i];
}

std::optional<double> NoteFrequency(std::string_view name) {
  static constexpr std::array<int, 7> kSemitones = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
  int semitone = kSemitones[static_cast<std::size_t>(name[0] - 'A')];
  std::size_t at = 1;
  if (name[at] == '#') {
    ++semitone;
    ++at;
  } else if (name[at] == 'b') {
    --semitone;
    ++at;
  }
  const auto octave = ParseInteger(name.substr(at));
  if (!octave || *octave < 0 || *octave > 9) return std::nullopt;
  // A4 is 12 * 5 + 9 = 69, which gives 440 Hz. An accidental may leave the octave: Cb4 is 60 - 1 =
  // 59, the same as B3.
  const int midi = 12 * (static_cast<int>(*octave) + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::optional<std::vector<SoundRecipe>> ParseSoundRecipes(std::string_view text, std::string_view label,
                                                          std::vector<std::string>* errors) {
  std::vector<SoundRecipe> sounds;
  bool ok = true;
  for (const RecipeLine& line : RecipeLines(text)) {
    LineParser parser(label, line.number, errors);
    if (line.words[0] == "sound") {
      sounds.push_back(ParseSoundLine(line, parser));
      for (std::size_t i = 0; i + 1 < sounds.size(); ++i) {
        if (sounds[i].name == sounds.back().name) {
          parser.Fail("\"" + sounds.back().name + "\" is made on line " + std::to_string(sounds[i].line) + " already");
        }
      }
    } else if (line.words[0] == "layer") {
      if (sounds.empty()) {
        parser.Fail("a layer before the first sound");
      } else {
        sounds.back().layers.push_back(ParseLayer(line, parser));
      }
    } else {
      parser.Fail("\"" + std::string(line.words[0]) + "\": a line starts with sound or layer");
    }
    ok = ok && parser.ok();
  }
  // Only after the last line is it known which sounds got no layer, so these messages follow those
  // of the lines.
  for (const SoundRecipe& sound : sounds) {
    if (sound.layers.empty()) {
      errors->push_back(RecipeError(label, sound.line, "\"" + sound.name + "\" has no layers"));
      ok = false;
    }
  }
  if (!ok) return std::nullopt;
  return sounds;
}

std::vector<float> RenderSound(const SoundRecipe& recipe, int rate, double maxSeconds) {
  double end = 0.0;
  for (const SynthLayer& layer : recipe.layers) {
    // Counts the largest possible jitter, so the last repeat fits wherever it falls.
    end = std::max(end, layer.at + layer.every * (layer.repeat - 1) + layer.jitter + layer.Length());
  }
  // The spare second lets a sound that is too long still come out longer than maxSeconds, while
  // the buffer stays bounded.
  end = std::min(end + recipe.echo.Tail(), maxSeconds + 1.0);
  std::vector<double> mix(static_cast<std::size_t>(std::ceil(end * rate)) + 1, 0.0);
  for (std::size_t l = 0; l < recipe.layers.size(); ++l) {
    const SynthLayer& layer = recipe.layers[l];
    // Seeded with the layer's index too, so a layer's draws don't depend on how many another layer
    // took.
    SeededRandom random(recipe.seed, l);
    for (int r = 0; r < layer.repeat; ++r) {
      // Jitter only delays a start. The order of draws is start, pitch, then noise; changing it
      // changes the samples of existing recipes.
      const double start = layer.at + layer.every * r + (layer.jitter > 0.0 ? random.Uniform(0.0, layer.jitter) : 0.0);
      const double pitch = layer.detune > 0.0 ? std::pow(2.0, random.Uniform(-layer.detune, layer.detune) / 12.0) : 1.0;
      // With gain=-6 and fall=3 the repeats stand at -6, -9 and -12 dB.
      const double gain = std::pow(10.0, (layer.gainDb - layer.fallDb * r) / 20.0);
      RenderLayer(layer, start, pitch, gain, random, rate, mix);
    }
  }
  recipe.echo.Apply(mix, rate);
  double peak = 0.0;
  for (double x : mix) peak = std::max(peak, std::fabs(x));
  // Measured after the echo, so its repeats count towards the peak. A silent mix gets scale 0 and
  // ends as an empty result.
  const double scale = peak > 0.0 ? std::pow(10.0, recipe.peakDb / 20.0) / peak : 0.0;
  const double quiet = std::pow(10.0, kSilenceDb / 20.0);
  std::size_t length = 0;
  for (std::size_t i = 0; i < mix.size(); ++i) {
    // Keeps the last loud sample's place, so quiet gaps inside the sound, as before an echo, stay.
    if (std::fabs(mix[i] * scale) > quiet) length = i + 1;
  }
  std::vector<float> out(length);
  const auto fade = static_cast<std::size_t>(kEndFadeSeconds * rate);
  for (std::size_t i = 0; i < length; ++i) {
    const double tail = std::min(1.0, static_cast<double>(length - i) / static_cast<double>(fade));
    out[i] = static_cast<float>(mix[i] * scale * tail);
  }
  return out;
}
