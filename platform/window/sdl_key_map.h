// Which virtual-key code Windows would give for an SDL key.
#pragma once

#include "platform/win32/win_types.h"

// The code for an SDL scancode, keycode and modifier state, 0 for a key
// Windows has no code for. Letters follow the layout (keycode); the digit row
// follows the key's place (scancode), as Windows' VK digits do on AZERTY;
// keypad digits give VK_NUMPADn with NumLock on and the navigation codes with
// it off; Shift, Control and Alt give their generic codes.
UINT window_vk_from_sdl(int scancode, int keycode, unsigned modifiers);
