// Xlib as SDL's x11 driver loaded it: the program itself does not link the
// X library, and reaches its functions by name at run time.
#pragma once

// The X library's function of that name; null when SDL has not loaded the
// library (another video driver) or it has no such function.
void* xlib_loaded_function(const char* name);
