#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/os/message_text.h"
#include "platform/os/window.h"

namespace os {
namespace {

std::mutex g_handlerMutex;
MessageBoxHandler g_handler;

bool CanShowBoxes() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
  return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  g_handler = std::move(handler);
}

int ShowMessageBox(HostWindow* /*parent*/, std::string_view text, std::string_view caption, std::uint32_t flags) {
  {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    if (g_handler) return g_handler(text, caption, flags);
  }
  const std::string textCopy = WrapMessageText(PlainPunctuation(text), kMessageBoxColumns), captionCopy(caption);
  if (!CanShowBoxes()) {
    std::fprintf(stderr, "%s: %s\n", captionCopy.c_str(), textCopy.c_str());
    return DefaultMessageBoxAnswer(flags);
  }

  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  auto add = [&](int id, const char* label, Uint32 buttonFlags) {
    buttons[count++] = SDL_MessageBoxButtonData{buttonFlags, id, label};
  };
  switch (flags & 0xF) {
    case kMbOkCancel:
      add(kIdOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(kIdCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case kMbYesNoCancel:
      add(kIdYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(kIdNo, "No", 0);
      add(kIdCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case kMbYesNo:
      if ((flags & kMbDefaultButton2) != 0) {
        add(kIdYes, "Yes", 0);
        add(kIdNo, "No", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      } else {
        add(kIdYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(kIdNo, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      }
      break;
    default:
      add(kIdOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
  }
  Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
  if ((flags & 0xF0) == kMbIconError) kind = SDL_MESSAGEBOX_ERROR;
  if ((flags & 0xF0) == kMbIconWarning) kind = SDL_MESSAGEBOX_WARNING;

  const SDL_MessageBoxData data{kind, nullptr, captionCopy.c_str(), textCopy.c_str(), count, buttons, nullptr};
  int answer = 0;
  if (SDL_ShowMessageBox(&data, &answer) != 0) {
    std::fprintf(stderr, "%s: %s (no box: %s)\n", captionCopy.c_str(), textCopy.c_str(), SDL_GetError());
    return DefaultMessageBoxAnswer(flags);
  }
  if (answer <= 0) return DefaultMessageBoxAnswer(flags);
  return answer;
}

}  // namespace os
