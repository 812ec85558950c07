// SDL's record of a window shown through its x11 driver. Brings Xlib's
// header with it: only for sources kept out of the unity build.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// Fills `info` with the window's X window and display; false for a window
// of another video driver.
inline bool x11_window_info(SDL_Window* window, SDL_SysWMinfo* info)
{
    SDL_VERSION(&info->version);
    return SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}
