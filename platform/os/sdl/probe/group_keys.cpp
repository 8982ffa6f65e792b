// Switches the keyboard to another layout group, as a desktop's layout
// switch does ("de,us": group 0 German, group 1 US), and types keys in it
// through the X server's test extension, each as that group has it (with
// Shift or AltGr where the symbol lies on a higher level):
//
//   zantri_group_keys GROUP [KEYSYM...]
//
// The group stays locked afterwards. xdotool cannot stand in: it locks the
// group of the first key that has a symbol for each key it types, and puts
// the group back after each. Used by the layout check (layouts_test.sh).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using FakeKeyEvent = int (*)(Display*, unsigned int keycode, Bool press, unsigned long delay);

struct Stroke {
  KeyCode key = 0;
  unsigned int modifiers = 0;  // what the level needs: ShiftMask, Mod5Mask (AltGr)
};

// Where `symbol` lies in `group`; key 0 when nowhere.
Stroke Find(XkbDescPtr keyboard, int group, KeySym symbol) {
  for (int key = keyboard->min_key_code; key <= keyboard->max_key_code; ++key) {
    const int groups = XkbKeyNumGroups(keyboard, key);
    if (groups == 0) continue;
    const int g = group % groups;
    const XkbKeyTypePtr type = XkbKeyKeyType(keyboard, key, g);
    for (int level = 0; level < type->num_levels; ++level) {
      if (XkbKeySymEntry(keyboard, key, level, g) != symbol) continue;
      Stroke stroke{static_cast<KeyCode>(key), 0};
      for (int i = 0; i < type->map_count && level > 0; ++i) {
        if (type->map[i].active && type->map[i].level == level) {
          stroke.modifiers = type->map[i].mods.mask;
          break;
        }
      }
      return stroke;
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zantri_group_keys GROUP [KEYSYM...]\n");
    return 2;
  }
  int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
  Display* display = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
  if (display == nullptr) {
    std::fprintf(stderr, "zantri_group_keys: no X server with its keyboard extension\n");
    return 2;
  }
  void* library = dlopen("libXtst.so.6", RTLD_NOW);
  auto fake = library != nullptr ? reinterpret_cast<FakeKeyEvent>(dlsym(library, "XTestFakeKeyEvent")) : nullptr;
  if (fake == nullptr) {
    std::fprintf(stderr, "zantri_group_keys: the X test extension's library is missing\n");
    return 2;
  }
  const int group = std::atoi(argv[1]);
  XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>(group));
  XSync(display, False);
  XkbDescPtr keyboard = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
  if (keyboard == nullptr) return 2;
  struct Modifier {
    unsigned int mask;
    KeySym symbol;
  };
  const Modifier modifiers[] = {{ShiftMask, XK_Shift_L}, {Mod5Mask, XK_ISO_Level3_Shift}};
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    const Stroke stroke = Find(keyboard, group, XStringToKeysym(argv[i]));
    if (stroke.key == 0) {
      std::fprintf(stderr, "zantri_group_keys: group %d has no key \"%s\"\n", group, argv[i]);
      status = 1;
      continue;
    }
    std::vector<KeyCode> held;
    for (const Modifier& modifier : modifiers) {
      if ((stroke.modifiers & modifier.mask) == 0) continue;
      const Stroke with = Find(keyboard, group, modifier.symbol);
      if (with.key != 0) held.push_back(with.key);
    }
    for (KeyCode key : held) fake(display, key, True, 0);
    fake(display, stroke.key, True, 0);
    fake(display, stroke.key, False, 0);
    for (KeyCode key : held) fake(display, key, False, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  XkbFreeKeyboard(keyboard, 0, True);
  XCloseDisplay(display);
  return status;
}
