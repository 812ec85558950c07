// The menu's click for the tests, a ramp that no silence or other sound
// imitates, and hearing it from the sound output pulled by hand.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dsound/dsound_output.h"

inline std::vector<int16_t> click_samples()
{
    std::vector<int16_t> ramp(256);
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = int16_t(1000 + i);
    return ramp;
}

// With the sound output pulled by hand (nothing is mixed until then): empty
// when the next frames the mixer gives out are the click's, on both sides,
// and else what was heard in its place.
inline std::string click_missing()
{
    const std::vector<int16_t> click = click_samples();
    std::vector<int16_t> out(2 * click.size());
    dsound_render(out.data(), int(click.size()));
    for (size_t i = 0; i < click.size(); i++)
        if (out[2 * i] != click[i] || out[2 * i + 1] != click[i]) {
            char said[80];
            std::snprintf(said, sizeof said, "no click heard: frame %zu is %d, %d", i, out[2 * i], out[2 * i + 1]);
            return said;
        }
    return "";
}
