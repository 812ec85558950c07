// The one gate of play sounds.
#include "game/play_sound.h"

#include "sound/sound_output.h"

namespace {

bool sounds_on() { return g_setting_sound_system == 1; }

} // namespace

void play_sound(SoundBuffer* buffer)
{
    // A null buffer is skipped silently, so callers need not check it.
    if (sounds_on() && buffer != nullptr)
        sound_play(buffer, 0);
}

void play_sound_variant(void (*play)(int), int n)
{
    // play is called unchecked and must not be null.
    if (sounds_on())
        play(n);
}

void play_sound_shot(void (*play)())
{
    if (sounds_on())
        play();
}
