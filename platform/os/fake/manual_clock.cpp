#include "platform/os/fake/manual_clock.h"
