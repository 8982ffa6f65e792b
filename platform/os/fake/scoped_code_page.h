// For tests: a code page set for one scope and put back after it.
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

// The code page of the game's texts, set for one scope.
class ScopedTextCodePage {
 public:
  explicit ScopedTextCodePage(CodePage page) : old_(TextCodePage()) { SetTextCodePage(page); }
  ~ScopedTextCodePage() { SetTextCodePage(old_); }
  ScopedTextCodePage(const ScopedTextCodePage&) = delete;
  ScopedTextCodePage& operator=(const ScopedTextCodePage&) = delete;

 private:
  CodePage old_;
};

}  // namespace os
