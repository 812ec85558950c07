// The frame drawn while play is paused: the field as it stands.
#pragma once

void play_frozen_frame();
