#include <cstring>

#include "app/app_window.h"
#include "engine/core/helpers.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "sound/game_sounds.h"
#include "sound/music_player.h"

void app_key_down(HWND hwnd, WPARAM key, LPARAM data)
{
    // Posted messages can carry any number; only real key codes index the flags.
    if (key >= sizeof g_keys / sizeof g_keys[0]) return;
    g_key_typed = 1;
    g_last_key = int(key);
    // A held key's repeat types again but is no new press of the key.
    g_key_repeat = (DWORD(data) & KEYDATA_WAS_DOWN) ? 1 : 0;
    if (!g_key_repeat) g_keys[key] = 1;
    if (key >= VK_LSHIFT && key <= VK_RCONTROL) {
        g_key_typed = 0;
        return;
    }
    // Keypad operators and function keys are not typing.
    if (key >= VK_MULTIPLY && key <= VK_F23) g_key_typed = 0;
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) g_last_key = '0' + int(key - VK_NUMPAD0);
    // F12 ends the program from every screen.
    if (key == VK_F12) PostMessageA(hwnd, WM_QUIT, 0, 0);
}

BOOL app_device_change(HWND hwnd, WPARAM event, const DEV_BROADCAST_HDR* header)
{
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME) return TRUE;
    if (header->dbch_size < sizeof(DEV_BROADCAST_VOLUME)) return TRUE;
    const DEV_BROADCAST_VOLUME* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header);
    if ((volume->dbcv_flags & DBTF_MEDIA) == 0) return TRUE;
    if (event == DBT_DEVICEREMOVECOMPLETE) g_media_removed = 1;
    // Readable game data from the start folder means the medium is back.
    if (event == DBT_DEVICEARRIVAL && file_exists("DATA/AIDE0.TXT") == 1) g_media_removed = 0;
    return TRUE;
}

void app_on_activate(int minimised, int active)
{
    // A key released while another window had the focus must not stay down.
    std::memset(g_keys, 0, sizeof g_keys);
    // Nor a button: once the window has lost the focus its release may never
    // come, so the press ends here and a button still down when the focus
    // returns is no new press.
    if (!active) {
        g_left_click = 0;
        g_right_click = 0;
        press_cancel(g_left_press);
        press_cancel(g_right_press);
    }
    if (g_setting_sound_system != 1) return;
    if (minimised) music_suspend();
    if (active && g_music_playing) music_resume();
}
