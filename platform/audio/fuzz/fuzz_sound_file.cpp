// Fuzz target: any file given to the reader factory (RIFF/WAVE with PCM or
// MPEG data, raw MP3) and read to its end as a sound effect is. A reader
// claims no more sound than its file can hold (a byte of PCM data is a byte
// of sound; an MPEG frame is never smaller than a real stream's), delivers
// no more than it is asked for, and stops or falls silent at its end.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/audio/audio_reader.h"
#include "platform/audio/test_sound_files.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/fake/tone_mp3.h"
#include "platform/os/files.h"

namespace {

using test_sound::Bytes;

// The most PCM bytes an MPEG source byte can stand for (a 24-byte frame of
// 576 stereo samples), and one frame cut short at the end.
constexpr std::uint64_t kMostPcmPerMpegByte = 96;
constexpr std::uint64_t kLargestPcmFrame = 1152 * 4;

void Check(bool holds) {
  if (!holds) std::abort();
}

void ReadToTheEnd(CAudioReader& reader, std::uint32_t total) {
  reader.SetLoop(false);
  std::vector<std::uint8_t> buffer(8192 + 1);
  std::uint32_t delivered = 0;
  for (std::uint32_t chunk = 1; delivered < total; chunk = chunk * 5 + 3) {
    const std::uint32_t want = std::min<std::uint32_t>({chunk % 8192 + 1, total - delivered});
    buffer[want] = 0x5A;
    const std::uint32_t got = reader.Read(buffer.data(), want);
    Check(got <= want && buffer[want] == 0x5A);
    if (got == 0) break;
    delivered += got;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const os::ScopedTempFolder folder;
  static const std::string path = folder.Program("sound.wav");
  if (!os::WriteFileAtomically(path, {data, size})) std::abort();

  CAudioReaderFactory factory;
  AudioReaderPtr reader = factory.CreateReader(path);
  if (!reader) return 0;
  const WAVEFORMATEX* format = reader->GetFormat();
  Check(format != nullptr && format->formatTag == kWaveFormatTagPcm);
  const std::uint32_t total = reader->GetTotalBytes();
  Check(total <= size * kMostPcmPerMpegByte + kLargestPcmFrame);
  reader->GetLengthMs();
  reader->BytesForSeconds(3);
  reader->BytesToMs(reader->MsToBytes(1500));
  ReadToTheEnd(*reader, total);
  reader->GetPositionMs();
  if (reader->Seek(total / 2)) ReadToTheEnd(*reader, std::min<std::uint32_t>(total, 20000));
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  using namespace test_sound;
  return {
      Wav(MakePcmFormat(11025, 1, 8), Ramp(300)),
      Wav(MakePcmFormat(22050, 2, 16), Ramp(400)),
      MpegWav(kMp3FrameBytes, SilentMp3Frames(2, false)),
      SilentMp3Frames(3, true),
      Concat({Id3v2(3, 0, 20), SilentMp3Frames(2, false), Id3v1()}),
      os::ToneMp3Frames(3, 80, 194),
  };
}
