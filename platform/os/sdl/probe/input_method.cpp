// Stands in for the desktop's input method (ibus) as programs meet it: it
// answers on the session bus under the name of its portal
// (org.freedesktop.portal.IBus), which SDL speaks to once it has found the
// address file ibus writes for the X display
// ($XDG_CONFIG_HOME/ibus/bus/MACHINE-ID-unix-DISPLAY, written here too):
//
//   zantri_input_method
//
// It composes the keys a program hands it by the rules of the C.UTF-8
// locale (a dead key and a letter, the Compose key and two characters), and
// by two of its own that commit a word at once, as an input method for
// Japanese commits one:
//   Compose j a  ->  日本語
//   Compose j g  ->  Grüße
// It takes each key of a sequence (the program is told it took it, and
// reports no key for it) and commits the text of each sequence finished
// (CommitText); a key with Ctrl or Alt held and a key outside any sequence
// it leaves to the program.
//
// While it runs it also holds the X selection that ibus's X server holds
// ("@server=ibus"), by which programs may tell that it runs.
//
// Prints "ready" once it answers, and "took" for each key it took. Its input
// contexts are its own: one made by an earlier run is unknown to a later
// one, as to an ibus started again. It ends on SIGTERM or SIGINT (giving
// the selection up, and leaving its address file, as ibus does), and with
// its X server. Used by the layout check
// (platform/input/probe/layouts_test.sh).
#include <X11/Xlib.h>
#include <dbus/dbus.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.IBus";
constexpr const char* kPortalInterface = "org.freedesktop.IBus.Portal";
constexpr const char* kBusPath = "/org/freedesktop/IBus";
constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";

// The modifier bits of a key's state, as ibus has them.
constexpr std::uint32_t kControlMask = 1u << 2;
constexpr std::uint32_t kMod1Mask = 1u << 3;  // Alt
constexpr std::uint32_t kReleaseMask = 1u << 30;

// The locale's rules and this input method's own.
constexpr const char* kRules =
    "include \"%L\"\n"
    "<Multi_key> <j> <a> : \"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"\n"
    "<Multi_key> <j> <g> : \"Gr\xC3\xBC\xC3\x9F" "e\"\n";

struct Context {
  std::string path;
  std::string owner;  // the bus name of the program that made it
  xkb_compose_state* compose = nullptr;
  std::set<std::uint32_t> takenKeys;  // pressed and taken, by key code: their releases are taken too
};

struct InputMethod {
  DBusConnection* bus = nullptr;
  xkb_compose_table* rules = nullptr;
  std::vector<std::unique_ptr<Context>> contexts;
  int made = 0;
};

void Fail(const char* what) {
  std::fprintf(stderr, "zantri_input_method: %s\n", what);
  std::exit(1);
}

Context* FindContext(InputMethod& im, const char* path) {
  for (const auto& context : im.contexts) {
    if (path != nullptr && context->path == path) return context.get();
  }
  return nullptr;
}

// An IBusText holding `utf8`, with no attributes, as the one argument of
// CommitText.
void AppendText(DBusMessage* message, const char* utf8) {
  const char* textName = "IBusText";
  const char* attributesName = "IBusAttrList";
  DBusMessageIter args, variant, text, empty, attributesVariant, attributes, list;
  dbus_message_iter_init_append(message, &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "(sa{sv}sv)", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &text);
  dbus_message_iter_append_basic(&text, DBUS_TYPE_STRING, &textName);
  dbus_message_iter_open_container(&text, DBUS_TYPE_ARRAY, "{sv}", &empty);
  dbus_message_iter_close_container(&text, &empty);
  dbus_message_iter_append_basic(&text, DBUS_TYPE_STRING, &utf8);
  dbus_message_iter_open_container(&text, DBUS_TYPE_VARIANT, "(sa{sv}av)", &attributesVariant);
  dbus_message_iter_open_container(&attributesVariant, DBUS_TYPE_STRUCT, nullptr, &attributes);
  dbus_message_iter_append_basic(&attributes, DBUS_TYPE_STRING, &attributesName);
  dbus_message_iter_open_container(&attributes, DBUS_TYPE_ARRAY, "{sv}", &empty);
  dbus_message_iter_close_container(&attributes, &empty);
  dbus_message_iter_open_container(&attributes, DBUS_TYPE_ARRAY, "v", &list);
  dbus_message_iter_close_container(&attributes, &list);
  dbus_message_iter_close_container(&attributesVariant, &attributes);
  dbus_message_iter_close_container(&text, &attributesVariant);
  dbus_message_iter_close_container(&variant, &text);
  dbus_message_iter_close_container(&args, &variant);
}

void Commit(InputMethod& im, const Context& context, const char* utf8) {
  DBusMessage* signal = dbus_message_new_signal(context.path.c_str(), kContextInterface, "CommitText");
  dbus_message_set_destination(signal, context.owner.c_str());
  AppendText(signal, utf8);
  dbus_connection_send(im.bus, signal, nullptr);
  dbus_message_unref(signal);
}

// Whether the input method takes the key; a finished sequence is committed
// (before the answer, as ibus sends it).
bool ProcessKey(InputMethod& im, Context& context, std::uint32_t keysym, std::uint32_t keycode, std::uint32_t state) {
  if ((state & kReleaseMask) != 0) return context.takenKeys.erase(keycode) > 0;
  if ((state & (kControlMask | kMod1Mask)) != 0) return false;
  if (xkb_compose_state_feed(context.compose, keysym) == XKB_COMPOSE_FEED_IGNORED) return false;
  switch (xkb_compose_state_get_status(context.compose)) {
    case XKB_COMPOSE_NOTHING: return false;
    case XKB_COMPOSE_COMPOSING: break;
    case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(context.compose); break;
    case XKB_COMPOSE_COMPOSED: {
      char text[256] = {};
      xkb_compose_state_get_utf8(context.compose, text, sizeof text);
      xkb_compose_state_reset(context.compose);
      Commit(im, context, text);
      break;
    }
  }
  context.takenKeys.insert(keycode);
  std::printf("took\n");
  std::fflush(stdout);
  return true;
}

void Reply(InputMethod& im, DBusMessage* call, DBusMessage* reply) {
  if (!dbus_message_get_no_reply(call)) dbus_connection_send(im.bus, reply, nullptr);
  dbus_message_unref(reply);
}

DBusHandlerResult OnMessage(DBusConnection*, DBusMessage* message, void* data) {
  auto& im = *static_cast<InputMethod*>(data);
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  const char* path = dbus_message_get_path(message);
  if (path != nullptr && std::strcmp(path, kBusPath) == 0 &&
      dbus_message_is_method_call(message, kPortalInterface, "CreateInputContext")) {
    auto context = std::make_unique<Context>();
    context->path = std::string(kBusPath) + "/InputContext_" + std::to_string(getpid()) + "_" + std::to_string(++im.made);
    context->owner = dbus_message_get_sender(message);
    context->compose = xkb_compose_state_new(im.rules, XKB_COMPOSE_STATE_NO_FLAGS);
    const char* madePath = context->path.c_str();
    DBusMessage* reply = dbus_message_new_method_return(message);
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &madePath, DBUS_TYPE_INVALID);
    im.contexts.push_back(std::move(context));
    Reply(im, message, reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  Context* context = FindContext(im, path);
  if (context == nullptr || !dbus_message_has_interface(message, kContextInterface)) {
    Reply(im, message, dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_OBJECT, "no such input context"));
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  DBusMessage* reply = dbus_message_new_method_return(message);
  if (dbus_message_has_member(message, "ProcessKeyEvent")) {
    dbus_uint32_t keysym = 0, keycode = 0, state = 0;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &keysym, DBUS_TYPE_UINT32, &keycode,
                               DBUS_TYPE_UINT32, &state, DBUS_TYPE_INVALID)) {
      dbus_message_unref(reply);
      reply = dbus_message_new_error(message, DBUS_ERROR_INVALID_ARGS, "keysym, keycode and state expected");
    } else {
      const dbus_bool_t taken = ProcessKey(im, *context, keysym, keycode, state) ? TRUE : FALSE;
      dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &taken, DBUS_TYPE_INVALID);
    }
  } else if (dbus_message_has_member(message, "FocusOut") || dbus_message_has_member(message, "Reset")) {
    xkb_compose_state_reset(context->compose);
    context->takenKeys.clear();
  }
  // Focus, capabilities, the cursor's place: nothing to do.
  Reply(im, message, reply);
  return DBUS_HANDLER_RESULT_HANDLED;
}

// The file ibus writes for the X display, where programs find its address.
std::string AddressFile() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || std::strchr(display, ':') == nullptr) Fail("no X display named");
  std::string host(display, std::strrchr(display, ':'));
  std::string number(std::strrchr(display, ':') + 1);
  number = number.substr(0, number.find('.'));
  if (host.empty()) host = "unix";
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] != '\0') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    config = std::string(home) + "/.config";
  } else {
    Fail("neither XDG_CONFIG_HOME nor HOME is set");
  }
  DBusError error;
  dbus_error_init(&error);
  char* machine = dbus_try_get_local_machine_id(&error);
  if (machine == nullptr) Fail("this machine has no machine id");
  const std::string path = config + "/ibus/bus/" + machine + "-" + host + "-" + number;
  dbus_free(machine);
  return path;
}

void WriteAddressFile(const std::string& path, const char* address) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) Fail("cannot make the address folder");
  }
  ::unlink(path.c_str());  // written anew, as ibus writes it
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) Fail("cannot write the address file");
  std::fprintf(file, "IBUS_ADDRESS=%s\nIBUS_DAEMON_PID=%d\n", address, static_cast<int>(getpid()));
  std::fclose(file);
}

}  // namespace

int main() {
  // The stop signals are taken below, not by a handler.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);

  // Xlib ends the process once the X server has gone.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Fail("no X server");
  const Atom selection = XInternAtom(display, "@server=ibus", False);
  const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, owner, CurrentTime);
  if (XGetSelectionOwner(display, selection) != owner) Fail("another input method holds its X selection");

  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || address[0] == '\0') Fail("no session bus");
  InputMethod im;
  xkb_context* keyboard = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (keyboard == nullptr) Fail("no keyboard library context");
  im.rules = xkb_compose_table_new_from_buffer(keyboard, kRules, std::strlen(kRules), "C.UTF-8",
                                               XKB_COMPOSE_FORMAT_TEXT_V1, XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (im.rules == nullptr) Fail("no compose rules for C.UTF-8");

  DBusError error;
  dbus_error_init(&error);
  im.bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  if (im.bus == nullptr) Fail("cannot reach the session bus");
  dbus_connection_set_exit_on_disconnect(im.bus, FALSE);
  if (dbus_bus_request_name(im.bus, kPortalName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    Fail("another input method answers on the session bus");
  }
  dbus_connection_add_filter(im.bus, OnMessage, &im, nullptr);
  WriteAddressFile(AddressFile(), address);
  std::printf("ready\n");
  std::fflush(stdout);

  const int signals = signalfd(-1, &stop, SFD_CLOEXEC);
  int busFd = -1;
  if (!dbus_connection_get_unix_fd(im.bus, &busFd)) Fail("no connection to watch");
  pollfd waits[3] = {{signals, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}, {busFd, POLLIN, 0}};
  for (;;) {
    while (dbus_connection_dispatch(im.bus) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    dbus_connection_flush(im.bus);
    if (poll(waits, 3, -1) < 0 && errno != EINTR) break;
    if (waits[0].revents != 0) break;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    if (waits[2].revents != 0) {
      dbus_connection_read_write(im.bus, 0);
      if (!dbus_connection_get_is_connected(im.bus)) break;
    }
  }
  dbus_bus_release_name(im.bus, kPortalName, nullptr);
  dbus_connection_flush(im.bus);
  dbus_connection_close(im.bus);
  dbus_connection_unref(im.bus);
  dbus_shutdown();
  for (const auto& context : im.contexts) xkb_compose_state_unref(context->compose);
  xkb_compose_table_unref(im.rules);
  xkb_context_unref(keyboard);
  XSetSelectionOwner(display, selection, None, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
