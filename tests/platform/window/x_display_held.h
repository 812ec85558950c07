// A test's own connection to an X server, closed however the test ends (an
// assertion that ends it early included): a connection left open is a leak
// the sanitizer reports. Close it while its server still runs: Xlib ends
// the process on a connection whose server has gone.
#pragma once

#include <X11/Xlib.h>

#include <memory>

struct XDisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using XDisplayHeld = std::unique_ptr<Display, XDisplayClose>;
