// What the DirectSound stand-in offers beyond DirectSound: control of the one
// output device it mixes into. Used for suspending output, by the stream
// writer to wait for the play cursor without polling, and by tests to pull
// mixed frames deterministically.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

#define DSOUND_OUTPUT_RATE 44100
#define DSOUND_OUTPUT_CHANNELS 2

// With manual output on, DirectSoundCreate8 opens no audio device and the
// mixer runs only when dsound_render is called. Set before creating the device.
void dsound_set_manual_output(int on);

// Mixes the next frames of every playing buffer into out (interleaved left,
// right), advancing their play cursors; silence while paused.
void dsound_render(int16_t* out, int frames);

// Paused output stops the device: play cursors stand still.
void dsound_pause_output(int paused);

// Blocks until the mixer has rendered once more, dsound_wake_waiters is
// called or the time has passed.
void dsound_wait_render(DWORD timeout_ms);
void dsound_wake_waiters();
