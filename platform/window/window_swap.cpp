// The pictures shown in a window. The start of the game ends with its first
// picture on the screen: until the server has answered after it, a server
// that stops answering is said, as in every step of the start before.
#include <SDL.h>

#include "platform/window/display_wait_notice.h"
#include "platform/window/window_bridge.h"
#include "platform/window/x11_window_info.h"
#include "platform/window/xlib_loaded.h"

namespace {

bool g_first_picture_shown = false;  // on the thread that draws

// A request the server answers, on the window's X connection; nothing for
// a window of another video driver.
void server_answers(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!x11_window_info(window, &info)) return;
    if (auto sync = reinterpret_cast<decltype(&XSync)>(xlib_loaded_function("XSync"))) sync(info.info.x11.display, False);
}

}  // namespace

void window_swap(SDL_Window* window)
{
    if (g_first_picture_shown) {
        SDL_GL_SwapWindow(window);
        return;
    }
    const DisplayWaitNotice notice;
    SDL_GL_SwapWindow(window);
    server_answers(window);
    g_first_picture_shown = true;
}
