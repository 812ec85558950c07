// The bytes of a session decoded into the player's actions on the editor:
// clicks, double clicks and drags of both buttons in the field, the palette
// and every widget, the wheel, key taps and keys held with auto-repeat,
// names typed into the save dialog, the load list's rows and arrows, the
// replace question, spawns placed and aimed, pauses, the window's focus,
// F9, strokes that cross a widget, clicks the game takes behind a backlog
// and presses let go while another window has the focus. Each action is a
// few steps; a step pushes its events once the game has taken every message
// before it, then lets some frames pass. Points are worked out when the step
// runs, where the editor shows things then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

// The first byte of an action, modulo ACTION_COUNT, says which it is; the
// bytes after it, as listed, what it does (b: any byte).
enum EditorActionCode : uint8_t {
    PAINT,         // column (240 and more: an edge column), shown row, frames held: a left click on a cell
    DOUBLE_CLICK,  // column, row, frames between the clicks
    ERASE,         // column, row: a right click
    DRAG,          // button (odd: right), column, row, column, row, moves
    PALETTE,       // u, v: a click on the brick palette
    WIDGET,        // widget (EditorWidget; 128 and more: the right button), clicks - 1
    WHEEL,         // column, row, how (128 and more: towards the player; notches - 1, frames apart)
    TAP,           // key (below 128: TAPPED keys, held 1 + b / 64 frames; else a name's character)
    HOLD,          // key (mostly Up and Down), b: 1 + b / 2 frames held, from 224 on 1 + (b - 223) x 48
    TYPE,          // a name (see name_choice), Enter when odd
    LIST_ROW,      // row of the load list
    LIST_SCROLL,   // direction (odd: down), clicks - 1
    CONFIRM,       // even: Yes, odd: No
    SPAWN_PLACE,   // column, row: Space, then a click on the cell
    SPAWN_AIM,     // side (even: left), height, column, row: Space, a drag from outside the field
    PAUSE,         // b: 1 + b / 4 frames, from 224 on 1 + (b - 223) x 32
    MOVE,          // u, v across the screen and past its edges
    FOCUS,         // frames away: the window loses the focus, then has it again
    SAVE_AS,       // backspaces, a name, even: Yes to the replace question
    LOAD_FROM,     // Folder clicks, direction, arrow clicks, row
    STROKE_ACROSS, // column, row, widget: a left press on the cell dragged onto the widget, held, and back
    CLICK_BEHIND,  // column, row, widget: a click on the cell, the pointer on the widget before the game takes it
    RELEASE_AWAY,  // button (odd: right), column, row, column, row: a press on the first cell let go while another
                   // window has the focus, then the pointer moved to the second with no button down
    ACTION_COUNT
};

// A name: an even first byte and a byte picking one of the folders' names,
// else 1 + b % 12 bytes of capitals, digits and spaces.

struct InputStep {
    std::function<void()> push;  // may be empty: a pause
    int frames;
};

// The bytes read in order; past the end each read gives 0.
class ActionBytes {
public:
    ActionBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool at_end() const { return at_ >= size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Appends the steps of the next action; false when no byte is left.
bool action_next(ActionBytes& bytes, std::deque<InputStep>& steps);
