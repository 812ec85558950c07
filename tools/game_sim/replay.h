// Plays one level from a seed and a frame-factor schedule through the real
// renderer (already opened by the caller on g_renderer), on the manual clock,
// recording a trace line per frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/game_sim/replay_script.h"

struct ReplayConfig {
    std::string level_file;    // name in level_folder
    std::string level_folder;  // relative to the data folder, the working directory
    uint32_t seed = 1;
    int frames = 3000;
    int level_number = 1;
    bool bonus = false;
    std::vector<float> factors = {1.0f};  // cycled frame by frame
    bool autopilot = false;
    bool collision = false;
    bool flat = false;
    bool sound = false;  // play's sounds on (through whatever output is open)
    int every = 0;  // keep every K-th line (0: none)
    int draw_every = 1;  // draw frames 0, K, 2K, ...; the others run play's logic alone
    ReplayScript script;  // input per frame; its autopilot line overrides `autopilot`
};

struct ReplayOutcome {
    bool loaded = false;
    int result = 0;
    int frame = 0;  // frames played
    uint64_t hash = 0;
    std::vector<std::string> lines;  // every K-th line
    std::vector<uint64_t> frame_hashes;  // hash of each frame's line alone
};

ReplayOutcome replay_level(const ReplayConfig& config);

// The game-side start-up and the level start of the play control, after a
// reset of the whole game state and seeding; false when the level fails to
// load.
bool replay_level_start(const ReplayConfig& config);

// The autopilot's mouse offset: half the way to the lowest falling ball
// (else the lowest ball), in pixels, held within +-200; it clicks when a ball
// rests.
void replay_autopilot();
