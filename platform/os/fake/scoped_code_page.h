// For tests: the system code page set for one scope and put back after it.
#pragma once

#include "platform/os/codepage.h"

namespace os {

class ScopedCodePage {
 public:
  explicit ScopedCodePage(CodePage page) : old_(SystemCodePage()) { SetSystemCodePage(page); }
  ~ScopedCodePage() { SetSystemCodePage(old_); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

 private:
  CodePage old_;
};

}  // namespace os
