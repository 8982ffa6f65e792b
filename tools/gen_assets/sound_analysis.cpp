/*
 * Measures a sound partly on its raw samples (peak, RMS, steps, rise) and partly on a mono mix
 * scaled to full scale 1 (loudest block, spectrum). The spectral figures and the spectrogram share
 * one path: a Hann-windowed frame of the mix goes through the transform and comes back as power
 * per bin. The figures add up long, overlapping frames, while the picture takes one shorter frame
 * per column.
 */
#include "tools/gen_assets/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// Frames of the spectra: fine in frequency for the figures, finer in time
// for the spectrogram.
constexpr std::size_t kWindow = 1024;
constexpr std::size_t kPictureWindow = 512;

// The logarithm of 0 is minus infinity, so silence gets the floor of -144 dB. A ratio of 0.5 gives
// about -6 dB.
double Db(double ratio) { return ratio > 0.0 ? 20.0 * std::log10(ratio) : -144.0; }

// Dividing by the channel count keeps the mix within -1 to 1. Channels in opposite phase cancel
// here, so figures taken from the mix can be lower than those from the samples.
std::vector<double> MixedChannels(const PcmSound& sound) {
  const std::size_t frames = sound.Frames();
  std::vector<double> mono(frames, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < sound.channels; ++c) mono[i] += sound.samples[i * sound.channels + c];
    mono[i] /= 32768.0 * sound.channels;
  }
  return mono;
}

// In-place radix-2 transform; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Puts the values in bit-reversed order: j counts upward with its bits mirrored, so for n = 8
  // the indices 1, 2, 3 pair with 4, 2, 6. The test i < j swaps each pair once; without it the
  // second visit would undo the first.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins two finished transforms of len / 2 into one of len, with w running through the
  // roots of unity.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> turn(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= turn;
      }
    }
  }
}

// The power spectrum (window / 2 bins) of a Hann-windowed frame from `at`.
std::vector<double> PowerSpectrum(const std::vector<double>& mono, std::size_t at, std::size_t window = kWindow) {
  std::vector<std::complex<double>> frame(window);
  for (std::size_t i = 0; i < window; ++i) {
    const double hann =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(window));
    // Past the end of the sound the frame is filled with zeros, so a sound shorter than the window
    // can still be measured.
    frame[i] = at + i < mono.size() ? mono[at + i] * hann : 0.0;
  }
  Fft(frame);
  // The input is real, so the upper half of the spectrum mirrors the lower and is dropped.
  std::vector<double> power(window / 2);
  for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(frame[k]);
  return power;
}

}  // namespace

SoundFigures MeasureSound(const PcmSound& sound) {
  SoundFigures figures;
  figures.seconds = sound.Seconds();
  const std::size_t frames = sound.Frames();
  if (frames == 0) return figures;
  int peak = 0;
  double sum = 0.0;
  for (std::int16_t s : sound.samples) {
    // Widened to int first, because 32768, the magnitude of the lowest sample, does not fit 16
    // bits.
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    sum += static_cast<double>(s) * s;
    figures.fullScale = figures.fullScale || s == 32767 || s == -32768;
  }
  figures.peakDb = Db(peak / 32768.0);
  figures.rmsDb = Db(std::sqrt(sum / static_cast<double>(sound.samples.size())) / 32768.0);
  const std::size_t channels = static_cast<std::size_t>(sound.channels);
  for (std::size_t c = 0; c < channels; ++c) {
    for (std::size_t i = 1; i < frames; ++i) {
      const int step = std::abs(sound.samples[i * channels + c] - sound.samples[(i - 1) * channels + c]);
      figures.largestStep = std::max(figures.largestStep, step);
    }
    figures.seamStep =
        std::max(figures.seamStep, std::abs(sound.samples[(frames - 1) * channels + c] - sound.samples[c]));
  }
  const std::vector<double> mono = MixedChannels(sound);
  // The loudest 100 ms, in steps of 25 ms.
  const std::size_t block = static_cast<std::size_t>(sound.rate / 10);
  const std::size_t hop = std::max<std::size_t>(block / 4, 1);
  double loudest = 0.0;
  for (std::size_t at = 0; at < frames; at += hop) {
    double energy = 0.0;
    const std::size_t end = std::min(frames, at + block);
    for (std::size_t i = at; i < end; ++i) energy += mono[i] * mono[i];
    // A short last block is still divided by the full block length, so a brief tail does not count
    // as louder than it is. Only a sound shorter than 100 ms is divided by its own length.
    loudest = std::max(loudest, energy / static_cast<double>(std::min(block, frames)));
    if (end == frames) break;
  }
  figures.loudestDb = Db(std::sqrt(loudest));
  // Half the peak is 6 dB below it. For a silent sound the level is 0, so the first frame reaches
  // it and the rise is 0.
  const double riseLevel = peak / 32768.0 * 0.5;
  for (std::size_t i = 0; i < frames; ++i) {
    bool reached = false;
    for (std::size_t c = 0; c < channels; ++c)
      reached = reached || std::abs(sound.samples[i * channels + c]) / 32768.0 >= riseLevel;
    if (reached) {
      figures.riseSeconds = static_cast<double>(i) / sound.rate;
      break;
    }
  }
  double total = 0.0, moment = 0.0, low = 0.0, high = 0.0;
  const double binHz = static_cast<double>(sound.rate) / kWindow;
  for (std::size_t at = 0; at < frames; at += kWindow / 2) {
    const std::vector<double> power = PowerSpectrum(mono, at);
    // Bin 0 is left out, so a constant offset in the samples adds nothing through it. At 22,050 Hz
    // a bin is about 21.5 Hz wide, and bins 1 to 13 count as low.
    for (std::size_t k = 1; k < power.size(); ++k) {
      const double hz = static_cast<double>(k) * binHz;
      total += power[k];
      moment += power[k] * hz;
      if (hz < 300.0) low += power[k];
      if (hz > 4000.0) high += power[k];
    }
  }
  if (total > 0.0) {
    figures.centroidHz = moment / total;
    figures.lowShare = low / total;
    figures.highShare = high / total;
  }
  return figures;
}

std::string DescribeFigures(const SoundFigures& f) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%6.2f s  peak %5.1f dB  rms %5.1f dB  loudest %5.1f dB  rise %4.0f ms  centre %5.0f Hz  "
                "low %3.0f%%  high %3.0f%%  seam %5d of %5d",
                f.seconds, f.peakDb, f.rmsDb, f.loudestDb, f.riseSeconds * 1000.0, f.centroidHz, f.lowShare * 100.0,
                f.highShare * 100.0, f.seamStep, f.largestStep);
  return text;
}

RgbaImage Spectrogram(const PcmSound& sound, int width, int height) {
  RgbaImage image(width, height, Argb(255, 0, 0, 0));
  const std::vector<double> mono = MixedChannels(sound);
  if (mono.empty()) return image;
  const double nyquist = sound.rate / 2.0;
  const double lowest = 50.0;
  const std::size_t window = kPictureWindow;
  const double binHz = static_cast<double>(sound.rate) / static_cast<double>(window);
  for (int x = 0; x < width; ++x) {
    const auto at = static_cast<std::size_t>(static_cast<double>(x) / width * static_cast<double>(mono.size()));
    // The frame is centred on the column's time, except near the start, where it begins at sample
    // 0.
    const std::vector<double> power = PowerSpectrum(mono, at >= window / 2 ? at - window / 2 : 0, window);
    for (int y = 0; y < height; ++y) {
      // Equal steps in y are equal frequency ratios: at 22,050 Hz and 100 rows, each row reaches
      // about 5.5% higher than the one below.
      const double f0 = lowest * std::pow(nyquist / lowest, static_cast<double>(y) / height);
      const double f1 = lowest * std::pow(nyquist / lowest, static_cast<double>(y + 1) / height);
      double p = 0.0;
      const auto k0 = static_cast<std::size_t>(f0 / binHz);
      // Low rows can be narrower than one bin, so at least one bin is read; neighbouring rows then
      // show the same bin.
      const auto k1 = std::max(k0 + 1, static_cast<std::size_t>(f1 / binHz));
      for (std::size_t k = k0; k < k1 && k < power.size(); ++k) p = std::max(p, power[k]);
      // A full-scale sine in the Hann window has a power of about (N/4)^2.
      const double level = 10.0 * std::log10(p / static_cast<double>(window * window / 16) + 1e-30);
      const double v = std::clamp((level + 72.0) / 72.0, 0.0, 1.0);
      // Colour climbs from black through violet and orange to yellow as v grows. A level of -36 dB
      // gives v = 0.5 and red 204, green 76, blue 216.
      const auto r = static_cast<std::uint32_t>(255.0 * std::min(1.0, v * 1.6));
      const auto g = static_cast<std::uint32_t>(255.0 * std::clamp(v * 1.6 - 0.5, 0.0, 1.0));
      const auto b =
          static_cast<std::uint32_t>(255.0 * std::clamp(v < 0.4 ? v * 1.5 : 1.0 - (v - 0.4) * 1.5, 0.0, 1.0));
      // Here y counts from the lowest frequency, but image rows count from the top, so the row is
      // flipped.
      image.At(x, height - 1 - y) = Argb(255, r, g, b);
    }
  }
  return image;
}
