// A reader plug-in for the registry tests: it takes names ending in ".plug"
// and delivers bytes of 0x42 for ever, 8000 Hz 8-bit mono.
#include <cstring>
#include <string_view>

#include "platform/audio/audio_reader.h"

namespace {

class FixtureReader final : public CAudioReader {
 public:
  // The length test comes first, so size() - 5 cannot wrap below zero; "a.plug" is taken, a bare
  // ".plug" is not.
  bool Open(std::string_view name) override { return name.size() > 5 && name.substr(name.size() - 5) == ".plug"; }
  std::uint32_t Read(void* destination, std::uint32_t count) override {
    std::memset(destination, 0x42, count);
    return count;
  }
  std::int32_t GetLengthMs() override { return 1000; }
  std::int32_t GetPositionMs() override { return 0; }
  bool Seek(std::uint32_t) override { return true; }
  bool SetLoop(bool loop) override {
    const bool previous = loop_;
    loop_ = loop;
    return previous;
  }
  const WAVEFORMATEX* GetFormat() override { return &format_; }
  std::uint32_t GetTotalBytes() override { return 8000; }
  std::uint32_t BytesForSeconds(std::uint32_t seconds) override { return 8000 * seconds; }
  // Counts whole seconds only: 1999 ms gives 8000 bytes, as 1000 ms does.
  std::uint32_t MsToBytes(std::int32_t ms) override { return static_cast<std::uint32_t>(ms / 1000) * 8000; }
  std::int32_t BytesToMs(std::uint32_t bytes) override { return static_cast<std::int32_t>(bytes / 8); }

 private:
  alignas(4) WAVEFORMATEX format_ = MakePcmFormat(8000, 1, 8);
  bool loop_ = true;
};

}  // namespace

// C linkage keeps the exported name unmangled for the lookup by name. The result is written only
// for the known interface, so the caller must preset it to null. The host casts the pointer
// straight to CAudioReader, which therefore has to be the object's first base.
extern "C" __attribute__((visibility("default"))) void CreateInstance(void** result, const char* interfaceName) {
  if (std::strcmp(interfaceName, kAudioPluginInterface) == 0) *result = new FixtureReader;
}
