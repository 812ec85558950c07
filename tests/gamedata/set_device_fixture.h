// The offscreen device with the game state reset and the generated set's main
// description read, from a folder that reads the set.
#pragma once

#include "game/game_state.h"
#include "game/main_description.h"
#include "tests/game/game_device_fixture.h"
#include "tests/gamedata/generated_set.h"

class SetDeviceFixture : public GameDeviceFixture {
protected:
    void SetUp() override
    {
        GameDeviceFixture::SetUp();
        game_state_reset_all();
        main_description_reset();
        main_description_read();
    }
    void TearDown() override
    {
        main_description_reset();
        game_state_reset_all();
        GameDeviceFixture::TearDown();
    }
    GeneratedSetFolder folder;
};
