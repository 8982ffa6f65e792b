// The installation identity: 8 bytes made once per installation and kept,
// sealed, in the registry value "flcrc". Its copy, the installation stamp,
// stands in front of every file the game writes for itself, so that a reader
// tells its own files from another installation's.
//
// The identity is the creation time (4 bytes, seconds) followed by 4 random
// bytes, so two installations made in the same second still differ. A stamp
// matches when all 8 bytes are equal.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/save/data_codec.h"
#include "shell/save/registry_store.h"

using InstallStamp = std::array<std::uint8_t, 8>;

// Results of CInstallIdentity::Load.
inline constexpr int kIdentityOk = 0;
inline constexpr int kIdentityDamaged = 1;        // "flcrc" exists but does not unseal
inline constexpr int kIdentitySettingsError = 2;  // the settings could not be read or written

class CInstallIdentity {
 public:
  static constexpr std::size_t kSealedSize = CDataCodec::SealedSize(8);  // 13

  CInstallIdentity(RegistryStore& registry, CDataCodec& codec) : registry_(registry), codec_(codec) {}
  virtual ~CInstallIdentity() = default;

  // Prepends the 8-byte stamp to the buffer.
  virtual void Stamp(std::vector<std::uint8_t>& buffer) const;
  // Checks the first 8 bytes (1 when they are not this installation's stamp,
  // or when there are fewer than 8) and drops them from `bytes` either way.
  virtual int CheckAndStrip(std::span<const std::uint8_t>& bytes) const;

  // Reads the identity from "flcrc". Only a missing value makes (and stores)
  // a new identity (made_new tells; kIdentitySettingsError when it could
  // not be stored). A record that does not unseal gives kIdentityDamaged and
  // is left alone, since a new identity would disown every file the
  // installation has written: the start-up first looks for the identity in
  // those files (Adopt).
  int Load();
  // The same without storing a new identity: the start-up first looks for
  // the installation's identity in its saves (Adopt), and stores a new one
  // (StoreMadeNew) only when none is found, so that the settings never hold
  // an identity made up in the meantime, not even in their previous
  // generation.
  int Read();
  // Stores the identity that Read made new: the settings' result.
  long StoreMadeNew();
  // Why Load failed (empty after success).
  const std::string& failure() const { return failure_; }
  bool made_new() const { return madeNew_; }
  // Takes `stamp` as the identity (one found in the installation's own saves)
  // and stores it in "flcrc": the settings' result.
  long Adopt(const InstallStamp& stamp);

  // 0 when the stamp is this installation's, 1 otherwise.
  int Check(std::span<const std::uint8_t, 8> stamp) const;
  const InstallStamp& identity() const { return identity_; }
  // A new identity from the time (seconds since 1970) and 4 random bytes.
  static InstallStamp Make(std::uint32_t seconds, std::uint32_t randomBits);

 private:
  RegistryStore& registry_;
  CDataCodec& codec_;
  InstallStamp identity_{};
  std::string failure_;
  bool madeNew_ = false;
};

// The process's identity, a member of the game object.
extern CInstallIdentity* g_InstallIdentity;
