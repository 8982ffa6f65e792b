/*
 * Finds a reader for a named sound and delivers its bytes, along with its length, position and
 * size conversions. CreateReader asks the registered plug-ins first, then the PCM reader, then the
 * codec reader, and returns the first whose Open accepts the name. The two built-in readers share
 * a base that owns the wave source and calculates from the virtual GetFormat, so the codec
 * reader's sizes are in decoded PCM while its source is positioned in encoded bytes. Until Open
 * succeeds there is no source, and formats and sizes come back as null or 0.
 */
#include "platform/audio/audio_reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/app/critical_section.h"
#include "platform/audio/wave_source.h"
#include "platform/files/paths.h"
#include "platform/os/audio_codec.h"

namespace {

// ---- Plug-in registry ---------------------------------------------------------

struct PluginRegistry {
  CCriticalSection lock;
  // Ordered by path, byte by byte.
  std::map<std::string, CLinkedPtr<CAudioPlugin>> plugins;
};

PluginRegistry& Registry() {
  static PluginRegistry registry;
  return registry;
}

// ---- Shared arithmetic --------------------------------------------------------

std::uint32_t Saturate32(std::uint64_t value) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX)); }

// The product is formed in 64 bits, since 1000 times a 32-bit byte count overflows 32. For
// example, 88200 bytes at 176400 bytes a second are 500 ms. A rate of 0 gives 0 instead of a
// division by zero, and long results stop at INT32_MAX.
std::int32_t MsOf(std::uint64_t bytes, std::uint32_t bytesPerSecond) {
  if (bytesPerSecond == 0) return 0;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(bytes * 1000 / bytesPerSecond, INT32_MAX));
}

// The readers over a wave source: the loop flag and the conversions that
// depend only on the output format.
class CWaveSourceReader : public CAudioReader {
 public:
  bool SetLoop(bool loop) override {
    const bool previous = loop_;
    loop_ = loop;
    return previous;
  }
  std::uint32_t BytesForSeconds(std::uint32_t seconds) override {
    const WAVEFORMATEX* format = GetFormat();
    if (format == nullptr) return 0;
    // With 4-byte blocks at 44100 Hz, 3 seconds are 529200 bytes. The braces widen the first
    // factor, so the whole product is 64-bit before it is capped.
    return Saturate32(std::uint64_t{format->blockAlign} * format->samplesPerSec * seconds);
  }
  std::uint32_t MsToBytes(std::int32_t ms) override {
    const WAVEFORMATEX* format = GetFormat();
    if (format == nullptr || ms < 0) return 0;
    // The division comes first, so only whole seconds count: 2500 ms converts as 2 seconds.
    return Saturate32(std::uint64_t{static_cast<std::uint32_t>(ms / 1000)} * format->avgBytesPerSec);
  }
  std::int32_t BytesToMs(std::uint32_t bytes) override {
    const WAVEFORMATEX* format = GetFormat();
    return format == nullptr ? 0 : MsOf(bytes, format->avgBytesPerSec);
  }
  std::int32_t GetLengthMs() override {
    const WAVEFORMATEX* format = GetFormat();
    return format == nullptr ? 0 : MsOf(GetTotalBytes(), format->avgBytesPerSec);
  }

  // The position in the source's data at the source's own rate.
  std::int32_t GetPositionMs() override {
    if (!source_) return 0;
    // Counts what has been read from the source, including decoded bytes that are staged but not
    // yet delivered. A position before the data counts as 0.
    return MsOf(static_cast<std::uint64_t>(std::max<std::int64_t>(source_->TellFromData(), 0)),
                source_->GetFormat()->avgBytesPerSec);
  }

 protected:
  bool SeekSource(std::uint32_t sourceBytes) {
    if (!source_) return false;
    // SeekRelative moves from the current position, so the rewind first makes the offset count
    // from the start of the data.
    source_->RewindToData();
    source_->SeekRelative(sourceBytes);
    return true;
  }

  std::unique_ptr<CWaveSource> source_;
  bool loop_ = true;
};

// ---- PCM ----------------------------------------------------------------------

class CPcmReader final : public CWaveSourceReader {
 public:
  bool Open(std::string_view name) override {
    std::unique_ptr<CWaveSource> source = OpenWaveSource(name);
    if (!source) return false;
    const WAVEFORMATEX* format = source->GetFormat();
    if (format == nullptr || format->formatTag != kWaveFormatTagPcm) return false;
    // Stored only after the format check, so a refused name leaves the reader without a new
    // source.
    source_ = std::move(source);
    return true;
  }

  std::uint32_t Read(void* destination, std::uint32_t count) override {
    if (count == 0 || destination == nullptr || !source_) return 0;
    const std::uint32_t r = source_->Read(destination, count);
    // A short read means that the data ended. Without looping the caller gets the short count, and
    // later reads give 0.
    if (r == count || !loop_) return r;
    // One wrap per call: the tail, then the start of the data.
    source_->RewindToData();
    // With 300 bytes left and 1000 asked for, 300 come from the tail and 700 from the start. Data
    // shorter than the remainder still gives a short count, because there is no second wrap.
    return r + source_->Read(static_cast<std::uint8_t*>(destination) + r, count - r);
  }

  bool Seek(std::uint32_t position) override { return SeekSource(position); }
  const WAVEFORMATEX* GetFormat() override { return source_ ? source_->GetFormat() : nullptr; }
  std::uint32_t GetTotalBytes() override { return source_ ? source_->GetDataSize() : 0; }
};

// ---- Codec reader -------------------------------------------------------------

os::CodecFormat CodecFormatOf(const WAVEFORMATEX& format) {
  os::CodecFormat codec{format.formatTag,      format.channels,      format.samplesPerSec, format.avgBytesPerSec,
                        format.blockAlign,     format.bitsPerSample, 0};
  // The record's extra size never reaches past the record (wave_source.h).
  if (format.formatTag == kWaveFormatTagMpegLayer3 && format.extraSize >= 12) {
    codec.frameBytes = reinterpret_cast<const MPEGLAYER3WAVEFORMAT&>(format).blockSize;
  }
  return codec;
}

class CAcmReader final : public CWaveSourceReader {
 public:
  bool Open(std::string_view name) override {
    std::unique_ptr<CWaveSource> source = OpenWaveSource(name);
    if (!source) return false;
    const WAVEFORMATEX* format = source->GetFormat();
    // Refuses PCM, which needs no codec and belongs to CPcmReader.
    if (format == nullptr || format->formatTag == kWaveFormatTagPcm) return false;
    const os::CodecFormat sourceFormat = CodecFormatOf(*format);
    const std::optional<os::CodecFormat> pcm = os::SuggestPcmFormat(sourceFormat);
    if (!pcm) return false;
    output_ = WAVEFORMATEX{kWaveFormatTagPcm, pcm->channels,      pcm->samplesPerSec, pcm->avgBytesPerSec,
                           pcm->blockAlign,    pcm->bitsPerSample, 0};
    codec_ = os::OpenAudioCodecStream(sourceFormat, *pcm);
    if (!codec_) return false;
    // The PCM bytes that one encoded block decodes to. Read uses it to choose between staging and
    // converting directly; 0, when the codec cannot tell, means that nothing is staged.
    blockOutput_ = codec_->Size(format->blockAlign, os::CodecSize::kFromSource).value_or(0);
    // Set last: the other methods take a source as the sign that the codec stream and the output
    // format are there too.
    source_ = std::move(source);
    return true;
  }

  std::uint32_t Read(void* destination, std::uint32_t count) override {
    if (destination == nullptr || !codec_) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    // Bytes left over from an earlier small request come first, or the sound would be delivered
    // out of order.
    std::uint32_t total = DeliverStaged(out, count);
    while (total < count) {
      const std::uint32_t wanted = count - total;
      // If a block decodes to 4608 bytes and 1000 are wanted, the whole block is decoded into
      // staging, 1000 bytes are delivered and 3608 wait for the next call.
      if (wanted < blockOutput_) {
        // A small request: convert one block into the staging buffer.
        const std::optional<std::uint32_t> s = codec_->Size(blockOutput_, os::CodecSize::kFromDestination);
        if (!s) return total;
        if (staging_.size() < blockOutput_) staging_.resize(blockOutput_);
        if (sourceBuffer_.size() < *s) sourceBuffer_.resize(*s);
        const std::uint32_t c = source_->Read(sourceBuffer_.data(), *s);
        if (c != *s && loop_) source_->RewindToData();
        staged_ = Convert(c, staging_.data(), blockOutput_);
        stagedOffset_ = 0;
        return total + DeliverStaged(out + total, wanted);
      }
      // At least one block's worth is wanted, so the codec writes straight into the caller's
      // memory. The result may fall short of the request, and the caller must go by the returned
      // count.
      const std::optional<std::uint32_t> s = codec_->Size(wanted, os::CodecSize::kFromDestination);
      if (!s) return total;
      if (sourceBuffer_.size() < *s) sourceBuffer_.resize(*s);
      const std::uint32_t c = source_->Read(sourceBuffer_.data(), *s);
      total += Convert(c, out + total, wanted);
      if (c == *s || !loop_) return total;
      // The data ended inside this request: go on from its start.
      source_->RewindToData();
    }
    return total;
  }

  bool Seek(std::uint32_t position) override {
    if (!source_) return false;
    // The position is given in PCM bytes and is translated into encoded bytes before the source
    // moves.
    return SeekSource(codec_->Size(position, os::CodecSize::kFromDestination).value_or(0));
  }
  const WAVEFORMATEX* GetFormat() override { return source_ ? &output_ : nullptr; }
  std::uint32_t GetTotalBytes() override {
    if (!source_) return 0;
    // The encoded size expressed as PCM, which lets the base's GetLengthMs divide it by the PCM
    // byte rate. It is 0 when the codec cannot tell.
    return codec_->Size(source_->GetDataSize(), os::CodecSize::kFromSource).value_or(0);
  }
  // Rounded to whole conversion blocks.
  std::uint32_t BytesForSeconds(std::uint32_t seconds) override {
    if (!source_) return 0;
    const std::uint32_t pcm = CWaveSourceReader::BytesForSeconds(seconds);
    // Going to encoded bytes and back makes the result an amount that the codec can produce from
    // its source.
    const std::uint32_t sourceBytes = codec_->Size(pcm, os::CodecSize::kFromDestination).value_or(0);
    return codec_->Size(sourceBytes, os::CodecSize::kFromSource).value_or(0);
  }

 private:
  std::uint32_t DeliverStaged(std::uint8_t* out, std::uint32_t count) {
    const std::uint32_t n = std::min(staged_, count);
    if (n == 0) return 0;
    std::memcpy(out, staging_.data() + stagedOffset_, n);
    staged_ -= n;
    // The offset returns to 0 once staging is empty; until then it marks the next byte to deliver.
    stagedOffset_ = staged_ == 0 ? 0 : stagedOffset_ + n;
    return n;
  }

  // Converts the first `length` bytes of the source buffer. A conversion that
  // gives nothing (the data has ended) fills the whole destination with
  // silence, so a reader that does not loop delivers silence for ever.
  std::uint32_t Convert(std::uint32_t length, std::uint8_t* destination, std::uint32_t destinationLength) {
    const std::optional<os::CodecConverted> done =
        codec_->Convert(sourceBuffer_.data(), length, destination, destinationLength);
    if (!done) return 0;
    // The codec may leave a tail unused: with 1000 bytes read and 960 used, the source moves by
    // -40, so the next read begins with those 40. The 64-bit operand lets the difference be
    // negative.
    if (done->sourceUsed < length) source_->SeekRelative(std::int64_t{done->sourceUsed} - length);
    if (done->outputUsed > 0) return done->outputUsed;
    // 8-bit PCM is unsigned with its midpoint at 128; the wider samples are signed and rest at 0.
    std::memset(destination, output_.bitsPerSample == 8 ? 128 : 0, destinationLength);
    return destinationLength;
  }

  alignas(4) WAVEFORMATEX output_{};
  std::unique_ptr<os::AudioCodecStream> codec_;
  std::vector<std::uint8_t> staging_;
  std::uint32_t staged_ = 0;
  std::uint32_t stagedOffset_ = 0;
  std::uint32_t blockOutput_ = 0;
  std::vector<std::uint8_t> sourceBuffer_;
};

// Makes a reader and keeps it only if it opens the name. A maker that returns null counts as a
// refusal.
template <class Make>
AudioReaderPtr OpenWith(Make make, std::string_view name) {
  AudioReaderPtr reader = make();
  if (reader && reader->Open(name)) return reader;
  return nullptr;
}

}  // namespace

// ---- Plug-ins -----------------------------------------------------------------

CAudioPlugin::CAudioPlugin(std::string_view path) {
  // The normalised path is also the registry key, so spellings that normalise alike share one
  // entry.
  path_ = NormalizePath(path);
  library_.Load(path_);
}

CAudioReader* CAudioPlugin::CreateInstance() const {
  const auto create = reinterpret_cast<AudioPluginCreateInstance>(library_.Symbol(kAudioPluginExport));
  if (create == nullptr) return nullptr;
  // Starts as null, because a plug-in that does not know the interface name may leave it
  // untouched.
  void* result = nullptr;
  create(&result, kAudioPluginInterface);
  return static_cast<CAudioReader*>(result);
}

void CAudioReaderFactory::AddPlugin(const CLinkedPtr<CAudioPlugin>& plugin) {
  if (!plugin) return;
  PluginRegistry& registry = Registry();
  CScopedLock lock(registry.lock);
  // emplace keeps an existing entry, so adding a second plug-in with the same path changes
  // nothing.
  registry.plugins.emplace(plugin->path(), plugin);
}

void CAudioReaderFactory::RegisterPlugin(std::string_view path) {
  PluginRegistry& registry = Registry();
  CScopedLock lock(registry.lock);
  CLinkedPtr<CAudioPlugin> plugin(new CAudioPlugin(path));
  // AddPlugin takes the same lock again, so the critical section has to allow a thread to enter it
  // twice.
  AddPlugin(plugin);
}

std::size_t RegisteredAudioPluginCount() {
  PluginRegistry& registry = Registry();
  CScopedLock lock(registry.lock);
  return registry.plugins.size();
}

AudioReaderPtr CAudioReaderFactory::CreateReader(std::string_view name) {
  {
    PluginRegistry& registry = Registry();
    CScopedLock lock(registry.lock);
    // Plug-ins are asked in path order and ahead of the built-in readers, so one can take over a
    // name that those would also open. Their Open runs while the registry lock is held.
    for (const auto& [path, plugin] : registry.plugins) {
      AudioReaderPtr reader(plugin->CreateInstance());
      if (reader && reader->Open(name)) return reader;
    }
  }
  if (AudioReaderPtr reader = OpenWith(CreatePcmReader, name)) return reader;
  // Gives null, so the search passes on to the codec reader. The lambda is needed because a
  // default argument is not applied in a call through a function pointer.
  if (AudioReaderPtr reader = OpenWith([] { return CreateDShowAudioReader(); }, name)) return reader;
  return OpenWith(CreateAcmReader, name);
}

AudioReaderPtr CreatePcmReader() { return AudioReaderPtr(new CPcmReader); }
AudioReaderPtr CreateDShowAudioReader(void*) { return nullptr; }
AudioReaderPtr CreateAcmReader() { return AudioReaderPtr(new CAcmReader); }
