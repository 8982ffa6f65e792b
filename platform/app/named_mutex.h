// A mutex shared by name between running copies of the program, and the
// single-instance guard built on it.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/named_lock.h"

class CNamedMutex {
 public:
  // Results of Create.
  static constexpr int kCreated = 0;        // this process owns the mutex
  static constexpr int kAlreadyExisted = 1; // another copy holds it
  static constexpr int kCreateFailed = 2;   // it could not be made

  CNamedMutex() = default;
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;
  virtual ~CNamedMutex() { Release(); }

  // Releases any mutex held before, then opens the named mutex and takes it
  // unless another copy holds it.
  int Create(std::string_view name);
  // Waits without limit for the opened mutex: 0 owned, 1 failed (nothing
  // opened, or the wait failed).
  int Wait();
  // Releases and closes the mutex; false when none was open.
  bool Release();
  // Create, and Wait when another copy holds it: 0 owned, non-zero failed.
  int Lock(std::string_view name);
  void Unlock() { Release(); }

 protected:
  os::NamedLock lock_;
};

// Guards against a second running copy. The mutex is named after the
// program's full path; a second copy asks the first to come to the front and
// should then end. Setting ZANTRI_MULTI_INSTANCE (to anything but "0") turns
// the guard off, so that tests can run several copies at once.
class CSingleInstance : public CNamedMutex {
 public:
  CSingleInstance();
  explicit CSingleInstance(std::string_view programPath);

  // True when this process is the running copy (or the guard is off).
  bool IsFirst() const { return isFirst_; }

  // The program path with every "\" replaced by "+".
  static std::string MutexName(std::string_view programPath);

 private:
  // Asks the copy that holds the mutex to raise its window: 0 asked, 1 when
  // it cannot be reached (then this copy just ends).
  int ActivateOtherInstance();

  bool isFirst_ = true;
};
