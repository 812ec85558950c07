/*
 * Reads the presentation list in one forward pass and shows its pictures in two blocking loops,
 * one for the intro and one for the exit. The picture names come before the compositions in the
 * list, so both loading and reloading must consume them to reach the folder name. Pictures are
 * packed from slot 0 and counted, while a composition keeps the slot of its place in the list.
 * Both loops pump window messages themselves, since they hold control until they end.
 */
#include "app/presentation_screens.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/app_window.h"
#include "app/game_main.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "engine/core/file_report.h"
#include "media/jp2_read.h"
#include "media/picture_check.h"
#include "media/text/composition.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"

ScreenPicture g_presentation_pictures[PRESENTATION_PICTURE_CAPACITY];
int g_presentation_picture_count = 0;
ScreenPicture g_presentation_compositions[PRESENTATION_COMPOSITIONS];
char g_presentation_folder[PRESENTATION_WORD_SIZE] = ".";

namespace {

constexpr uint8_t PICTURE_TYPE_FADE_IN_OUT = 3;
constexpr uint8_t PICTURE_TYPE_HOLD = 4;
constexpr float PICTURE_SPEED = 0.01f;
constexpr int DESIGN_WIDTH = 1280;
constexpr int DESIGN_HEIGHT = 1024;
constexpr int64_t EXIT_FAILING_LIMIT_MS = 2000;

// One white-space separated word of at most 255 bytes; false at the end.
bool read_word(FILE* file, char* word)
{
    // The buffer must hold PRESENTATION_WORD_SIZE bytes: 255 and the terminator. The rest of a
    // longer word comes back from the next call.
    return std::fscanf(file, "%255s", word) == 1;
}

// The list's count, or 0; negative counts read as 0.
int read_count(FILE* file)
{
    int count = 0;
    // A word that is no number stays in the stream, so the next read_word returns it.
    if (std::fscanf(file, "%d", &count) != 1 || count < 0) return 0;
    return count;
}

// Reads the folder and the three names and renders each composition found
// at the screen's size; one that is missing stays without pixels.
void compositions_prepare(FILE* file)
{
    char folder[PRESENTATION_WORD_SIZE];
    if (!read_word(file, folder)) return;
    std::snprintf(g_presentation_folder, sizeof g_presentation_folder, "%s", folder);
    // Both sizes are set before the loop, because preparing a composition renders it.
    composition_set_design(DESIGN_WIDTH, DESIGN_HEIGHT, g_presentation_folder);
    composition_set_output(g_renderer.width, g_renderer.height);
    for (ScreenPicture& composition : g_presentation_compositions) {
        char name[PRESENTATION_WORD_SIZE];
        if (!read_word(file, name)) return;
        if (const std::string fault = win_read_fault(name); !fault.empty()) {
            load_report(name, fault + ": that presentation screen is left out");
            // Skipping still uses up the slot: with the second name missing, the third stays at
            // index 2, where presentation_play_exit looks for it.
            continue;
        }
        g_picture_player.prepare(composition, PICTURE_TYPE_HOLD, PICTURE_SPEED, name, PICTURE_FROM_COMPOSITION);
    }
}

void compositions_free()
{
    for (ScreenPicture& composition : g_presentation_compositions) {
        g_picture_player.free_picture(composition);
        composition = ScreenPicture{};
    }
}

int64_t now_ms()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // Multiplying before dividing keeps the milliseconds: 12345 ticks at 10000 per second give
    // 1234, not 1000.
    return frequency.QuadPart > 0 ? count.QuadPart * 1000 / frequency.QuadPart : 0;
}

}  // namespace

void presentation_load(const char* path)
{
    // Freeing first restarts the count at 0 and leaves nothing of an earlier list, even when the
    // new file is missing.
    presentation_free();
    FILE* file = win_fopen(path, "r");
    if (!file) {
        load_report(path, "missing: no presentation pictures or screens");
        return;
    }
    const int count = read_count(file);
    for (int i = 0; i < count; i++) {
        char name[PRESENTATION_WORD_SIZE];
        if (!read_word(file, name)) break;
        // Names beyond the capacity are still read, or the first of them would be taken for the
        // composition folder.
        if (i >= PRESENTATION_PICTURE_CAPACITY) continue;
        // The slot follows the pictures prepared so far, not i, so a failed one leaves no gap: of
        // A, B and C with B unreadable, C lands in slot 1.
        ScreenPicture& picture = g_presentation_pictures[g_presentation_picture_count];
        if (g_picture_player.prepare(picture, PICTURE_TYPE_FADE_IN_OUT, PICTURE_SPEED, name, PICTURE_FROM_IMAGE)) {
            g_presentation_picture_count++;
            continue;
        }
        // Rather than a black screen for the whole of its fade.
        g_picture_player.free_picture(picture);
        picture = ScreenPicture{};
        const std::string found = image_file_found(name);
        if (found.empty())
            load_report(name, "no .png, .jp2 or .j2k file of that name: left out of the presentation");
        else
            picture_report(found, false, "left out of the presentation");
    }
    compositions_prepare(file);
    std::fclose(file);
}

void presentation_reload(const char* path)
{
    compositions_free();
    FILE* file = win_fopen(path, "r");
    if (!file) return;
    const int count = read_count(file);
    char name[PRESENTATION_WORD_SIZE];
    // The picture names are read only to move past them; the count must be parsed as in
    // presentation_load for the folder to come next.
    for (int i = 0; i < count; i++)
        if (!read_word(file, name)) break;
    compositions_prepare(file);
    std::fclose(file);
}

void presentation_free()
{
    for (ScreenPicture& picture : g_presentation_pictures) {
        g_picture_player.free_picture(picture);
        picture = ScreenPicture{};
    }
    g_presentation_picture_count = 0;
    compositions_free();
}

void presentation_play_intro()
{
    // A quit met before the intro skips the pictures.
    for (int i = 0; !g_quit_received && i < g_presentation_picture_count;) {
        if (g_renderer.begin_frame()) {
            g_renderer.clear();
            // A result of 0 keeps the same picture for the next frame and 1 moves on. When no
            // frame begins, the index stands still but messages and Escape are still handled.
            i += g_picture_player.draw(g_presentation_pictures[i]);
            g_renderer.end_frame();
        }
        g_renderer.present();
        Sleep(20);
        if (g_screen_loop_frame_hook) g_screen_loop_frame_hook();
        if (app_pump_message() == 0) {
            PostQuitMessage(0);  // for the screen loop, which then ends at once
            break;
        }
        if (g_keys[VK_ESCAPE] == 1) {
            // Cleared so that the same press does not act again on the screen that follows.
            g_keys[VK_ESCAPE] = 0;
            break;
        }
    }
    for (ScreenPicture& picture : g_presentation_pictures) g_picture_player.free_picture(picture);
}

void presentation_play_exit()
{
    ScreenPicture& closing = g_presentation_compositions[2];
    if (!closing.pixels) return;
    // -1 means that the last frame began; otherwise this is the time of the first failure in the
    // current run.
    int64_t failing_since = -1;
    bool finished = false;
    while (!finished && IsWindow(g_hwnd)) {
        if (app_pump_message() == 0) break;
        if (g_screen_loop_frame_hook) g_screen_loop_frame_hook();
        g_renderer.clear();
        if (g_renderer.begin_frame()) {
            failing_since = -1;
            finished = g_picture_player.draw(closing) != 0;
            g_renderer.end_frame();
        } else {
            const int64_t now = now_ms();
            if (failing_since < 0) failing_since = now;
            // Only an unbroken run of failures counts: failing from 5000 ms on, the loop ends at
            // 7000 ms, but one good frame in between starts the wait anew.
            if (now - failing_since >= EXIT_FAILING_LIMIT_MS) break;
            Sleep(1);
        }
        g_renderer.present();
    }
}
