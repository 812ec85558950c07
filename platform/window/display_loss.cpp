#include "platform/window/display_loss.h"

#include <dlfcn.h>

#include "platform/window/termination_signal.h"

namespace {

// Xlib's XIOErrorHandler and XSetIOErrorHandler, without Xlib's headers: the
// library is the one SDL loaded at run time, reached by its name.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

// Xlib calls it when the connection is lost; it must not return.
int on_display_lost(void*)
{
    termination_end_now("The connection to the display was lost: the game ends", 1);
}

}  // namespace

void display_loss_watch()
{
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(on_display_lost);
    dlclose(xlib);
}
