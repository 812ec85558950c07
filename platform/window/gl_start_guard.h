// The GL library's start in a display that goes away under it. Mesa's GLX
// talks to the server through XCB, not through Xlib: a reply that never
// comes is a null pointer that it reads (the server's GLX strings, asked as
// the library starts), so the game's lost-display handler in Xlib is never
// called and the process faults inside the library.
//
// While a guard lives, a memory fault on the thread that made it, with the
// X server found gone, is the display lost: the game's line is said and the
// process ends with status 1, as the handler in Xlib would end it. Gone is a
// connection of the process to the server's address that the server has
// ended, the display local or reached over TCP, or a local server's sockets
// refusing a new one. Nothing is saved then: the start comes
// before the saves are the game's to keep. Any other fault stays a crash.
#pragma once

class GlStartGuard {
public:
    GlStartGuard();
    ~GlStartGuard();
    GlStartGuard(const GlStartGuard&) = delete;
    GlStartGuard& operator=(const GlStartGuard&) = delete;
};
