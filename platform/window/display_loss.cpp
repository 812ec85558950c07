#include "platform/window/display_loss.h"

#include "platform/window/termination_signal.h"
#include "platform/window/xlib_loaded.h"

namespace {

// Xlib's XIOErrorHandler and XSetIOErrorHandler, without Xlib's headers.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

// Xlib calls it when the connection is lost; it must not return.
int on_display_lost(void*)
{
    termination_end_now(DISPLAY_LOST_LINE, 1);
}

}  // namespace

void display_loss_watch()
{
    if (auto set = reinterpret_cast<SetIoErrorHandler>(xlib_loaded_function("XSetIOErrorHandler"))) set(on_display_lost);
}
