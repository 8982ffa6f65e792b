/*
 * Keeps the installation's 8-byte identity in memory, sealed in the settings, and compares file
 * stamps with it. Load runs Read and then, only when Read had to make an identity, StoreMadeNew. A
 * caller that searches older files first calls Read itself and then either Adopt or StoreMadeNew.
 * Stamp, Check and CheckAndStrip work on whatever identity_ holds, so one of these paths has to
 * come before them.
 */
#include "shell/save/install_identity.h"

#include <algorithm>
#include <ctime>
#include <random>

#include "shell/save/le_bytes.h"

CInstallIdentity* g_InstallIdentity = nullptr;

namespace {

std::uint32_t RandomBits() {
  std::random_device device;
  return device();
}

// `what` completes the sentence, so callers pass a participle: "read" with code 5 gives "could not
// be read (error 5)".
std::string SettingsFailure(const char* what, long code) {
  return std::string("The game's settings could not be ") + what + " (error " + std::to_string(code) +
         "). The game stops so that its saved data is not lost.";
}

}  // namespace

// Both numbers are laid down low byte first: Make(1000, 1) gives E8 03 00 00 01 00 00 00.
InstallStamp CInstallIdentity::Make(std::uint32_t seconds, std::uint32_t randomBits) {
  InstallStamp stamp{};
  save_bytes::PutU32(stamp, 0, seconds);
  save_bytes::PutU32(stamp, 4, randomBits);
  return stamp;
}

void CInstallIdentity::Stamp(std::vector<std::uint8_t>& buffer) const {
  buffer.insert(buffer.begin(), identity_.begin(), identity_.end());
}

int CInstallIdentity::CheckAndStrip(std::span<const std::uint8_t>& bytes) const {
  // Tested first because first<8>() and subspan need at least 8 bytes; a 5-byte span comes back
  // empty with result 1.
  if (bytes.size() < identity_.size()) {
    bytes = {};
    return 1;
  }
  const int result = Check(bytes.first<8>());
  bytes = bytes.subspan(identity_.size());
  return result;
}

int CInstallIdentity::Check(std::span<const std::uint8_t, 8> stamp) const {
  return std::equal(stamp.begin(), stamp.end(), identity_.begin()) ? 0 : 1;
}

long CInstallIdentity::Adopt(const InstallStamp& stamp) {
  // The identity changes in memory before the write, so it is in force here even when the returned
  // result is a failure.
  identity_ = stamp;
  madeNew_ = false;
  std::array<std::uint8_t, kSealedSize> sealed{};
  codec_.Encode(identity_, sealed);
  return registry_.WriteBinary(kRegistrySystemKey, kRegInstallIdentity, sealed);
}

int CInstallIdentity::Load() {
  const int read = Read();
  // A damaged record, a failed read and an identity that was already stored all leave here; only
  // one just made goes on to be written.
  if (read != kIdentityOk || !madeNew_) return read;
  const long written = StoreMadeNew();
  if (written == os::kSettingsOk) return kIdentityOk;
  failure_ = SettingsFailure("written", written);
  return kIdentitySettingsError;
}

long CInstallIdentity::StoreMadeNew() {
  std::array<std::uint8_t, kSealedSize> sealed{};
  codec_.Encode(identity_, sealed);
  return registry_.WriteBinary(kRegistrySystemKey, kRegInstallIdentity, sealed);
}

int CInstallIdentity::Read() {
  failure_.clear();
  madeNew_ = false;
  std::array<std::uint8_t, kSealedSize> sealed{};
  std::uint32_t size = 0;
  // The buffer is exactly one sealed record long, so a longer record shows as kSettingsMoreData
  // and a shorter one as a smaller size. Both end as damaged, not as missing.
  const long read = registry_.ReadBinary(kRegistrySystemKey, kRegInstallIdentity, sealed, &size);
  if (read == os::kSettingsNotFound) {
    const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
    identity_ = Make(seconds, RandomBits());
    madeNew_ = true;
    return kIdentityOk;
  }
  if (read == os::kSettingsOk || read == os::kSettingsMoreData) {
    // Decoded into a local, so that identity_ keeps its former value when the record does not
    // unseal.
    InstallStamp identity{};
    if (read == os::kSettingsOk && size == kSealedSize && codec_.Decode(sealed, identity) == CDataCodec::kDecodeOk) {
      identity_ = identity;
      return kIdentityOk;
    }
    failure_ =
        "The installation record \"flcrc\" in the game's settings is damaged. The game stops so that its "
        "saved data is not replaced.";
    return kIdentityDamaged;
  }
  failure_ = SettingsFailure("read", read);
  return kIdentitySettingsError;
}
