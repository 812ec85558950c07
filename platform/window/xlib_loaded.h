// Xlib as SDL's x11 driver loads it: the program itself does not link the
// X library, and reaches its functions by name at run time.
#pragma once

// Loads the X library ahead of SDL, which then finds it loaded, and keeps it
// for the rest of the process; false where it cannot be loaded.
bool xlib_load();

// The X library's function of that name; null when neither SDL nor
// xlib_load has loaded the library, or it has no such function.
void* xlib_loaded_function(const char* name);
