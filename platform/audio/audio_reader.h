// Audio readers: objects that open a sound file and deliver plain PCM bytes in
// the wave format they report, made by a factory that tries the registered
// reader plug-ins, then the PCM reader, then the codec reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/app/linked_ptr.h"
#include "platform/audio/wave_format.h"
#include "platform/os/shared_library.h"

class CAudioReader {
 public:
  virtual ~CAudioReader() = default;
  // Ends the reader (deletes it).
  virtual void Release() { delete this; }
  virtual bool Open(std::string_view name) = 0;
  // Bytes delivered into `destination`.
  virtual std::uint32_t Read(void* destination, std::uint32_t count) = 0;
  virtual std::int32_t GetLengthMs() = 0;
  virtual std::int32_t GetPositionMs() = 0;
  // Positions the reader at a byte of its PCM output.
  virtual bool Seek(std::uint32_t pcmBytePosition) = 0;
  // Sets the loop flag (on after construction); the previous flag.
  virtual bool SetLoop(bool loop) = 0;
  // The output format (owned by the reader); null when not open.
  virtual const WAVEFORMATEX* GetFormat() = 0;
  virtual std::uint32_t GetTotalBytes() = 0;
  virtual std::uint32_t BytesForSeconds(std::uint32_t seconds) = 0;
  // Whole seconds only: 1500 ms give the bytes of one second.
  virtual std::uint32_t MsToBytes(std::int32_t ms) = 0;
  virtual std::int32_t BytesToMs(std::uint32_t bytes) = 0;
};

struct AudioReaderRelease {
  void operator()(CAudioReader* reader) const {
    if (reader != nullptr) reader->Release();
  }
};
using AudioReaderPtr = std::unique_ptr<CAudioReader, AudioReaderRelease>;

// A reader plug-in: a shared library exporting "CreateInstance", which makes
// a reader for the interface name "AudioReaderPlugin".
inline constexpr const char* kAudioPluginExport = "CreateInstance";
inline constexpr const char* kAudioPluginInterface = "AudioReaderPlugin";
extern "C" {
using AudioPluginCreateInstance = void (*)(void** result, const char* interfaceName);
}

class CAudioPlugin {
 public:
  // Loads the library; a relative path names one under the base directory.
  explicit CAudioPlugin(std::string_view path);
  CAudioPlugin(const CAudioPlugin&) = delete;
  CAudioPlugin& operator=(const CAudioPlugin&) = delete;

  // A new reader, or null when the library is not loaded, lacks the export
  // or made none.
  CAudioReader* CreateInstance() const;
  const std::string& path() const { return path_; }
  bool IsLoaded() const { return library_.IsLoaded(); }

 private:
  os::SharedLibrary library_;
  std::string path_;
};

class CAudioReaderFactory {
 public:
  virtual ~CAudioReaderFactory() = default;
  // A reader already open on the name, or null when no reader takes it.
  virtual AudioReaderPtr CreateReader(std::string_view name);
  // Adds a plug-in to the process-wide registry unless its path is there
  // already (the new one is then freed when its last handle goes).
  virtual void AddPlugin(const CLinkedPtr<CAudioPlugin>& plugin);
  virtual void RegisterPlugin(std::string_view path);
};

// The number of plug-ins in the process-wide registry.
std::size_t RegisteredAudioPluginCount();

// The built-in readers, new and not yet open; null when they cannot be made.
AudioReaderPtr CreatePcmReader();
// Streams decoded by the host's media framework: there is none, so always null.
AudioReaderPtr CreateDShowAudioReader(void* existingStream = nullptr);
// Compressed wave data (MPEG audio) decoded by the host's codecs.
AudioReaderPtr CreateAcmReader();
