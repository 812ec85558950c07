// The presentation: full-screen pictures shown after the logo intro and three
// composed screens (the second plays on the script screen, the third at
// exit), listed in data/scripts/presentation.txt.
#pragma once

#include "media/text/picture_player.h"

constexpr int PRESENTATION_PICTURE_CAPACITY = 16;
constexpr int PRESENTATION_COMPOSITIONS = 3;
constexpr int PRESENTATION_WORD_SIZE = 256;

extern ScreenPicture g_presentation_pictures[PRESENTATION_PICTURE_CAPACITY];
extern int g_presentation_picture_count;
// A composition whose file was not found stays without pixels.
extern ScreenPicture g_presentation_compositions[PRESENTATION_COMPOSITIONS];
// The folder the compositions name their fonts and pictures in; the composer
// keeps a pointer to it.
extern char g_presentation_folder[PRESENTATION_WORD_SIZE];

// Reads the list: a count n, n picture names, the composition folder and
// three composition names, separated by white space. At most 16 pictures are
// prepared (further names are skipped); a missing file prepares nothing.
void presentation_load(const char* path);
// Renders the three compositions again at the screen's size; the pictures
// stay as they are.
void presentation_reload(const char* path);
// Frees the pictures and the compositions.
void presentation_free();
// Shows the intro pictures one after the other until the last finishes or
// Escape is pressed, then frees them. A quit ends them and is posted again
// for the screen loop.
void presentation_play_intro();
// Plays the third composition until it finishes, the window is gone, a quit
// arrives or frames have failed to begin for 2 s; nothing without it.
void presentation_play_exit();
