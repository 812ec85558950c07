/*
 * Turns a stream of bytes into a queue of timed input steps for the level editor. action_next
 * reads one action code and its parameters, then uses Steps to append closures that call the event
 * functions when they are run later. Parameters are read while decoding, but screen points are
 * worked out inside the closures, so they follow scrolling that happens in between. Closures
 * therefore capture their values by copy and must not hold the byte reader or the Steps object,
 * which may be gone by then.
 */
#include "fuzz/game/editor_session/actions.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "fuzz/game/editor_session/events.h"
#include "fuzz/game/editor_session/folders.h"
#include "fuzz/game/editor_session/layout.h"
#include "game/editor_state.h"
#include "game/level_file.h"

namespace {


// A held key repeats after half a second, then every second frame.
constexpr int REPEAT_DELAY_FRAMES = 30;
constexpr int REPEAT_FRAMES = 2;
// Holds and pauses are mostly short; from LONG_FROM on they last long:
// keys held up to 25 s, pauses up to 17 s.
constexpr int LONG_FROM = 224;
constexpr int HOLD_LONG_FRAMES_PER_UNIT = 48;
constexpr int PAUSE_LONG_FRAMES_PER_UNIT = 32;
constexpr int NAME_LIMIT = 12;            // two past what the entry takes

struct Key {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
};

constexpr Key SPACE = {SDL_SCANCODE_SPACE, SDLK_SPACE};
constexpr Key ENTER = {SDL_SCANCODE_RETURN, SDLK_RETURN};
constexpr Key BACKSPACE = {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE};
constexpr Key UP = {SDL_SCANCODE_UP, SDLK_UP};
constexpr Key DOWN = {SDL_SCANCODE_DOWN, SDLK_DOWN};

// Keys the player taps: the editor's own, the screen loop's, and others.
constexpr Key TAPPED[] = {
    SPACE,
    {SDL_SCANCODE_DELETE, SDLK_DELETE},
    {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    ENTER,
    BACKSPACE,
    {SDL_SCANCODE_F9, SDLK_F9},
    UP,
    DOWN,
    {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP},
    {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
    {SDL_SCANCODE_TAB, SDLK_TAB},
    {SDL_SCANCODE_LEFT, SDLK_LEFT},
    {SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER},
    {SDL_SCANCODE_COMMA, SDLK_COMMA},
    {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
};
// Keys the player holds: mostly the scrolling ones.
constexpr Key HELD[] = {UP, DOWN, UP, DOWN, UP, DOWN, SPACE, {SDL_SCANCODE_DELETE, SDLK_DELETE}};

// The key that types a character of a name: a capital, a digit or a space.
Key key_of(char c)
{
    // SDL numbers letter keycodes by their lower-case characters, so 'C' becomes the keycode 'c'
    // with the scancode two past A.
    if (c >= 'A' && c <= 'Z') return {SDL_Scancode(SDL_SCANCODE_A + (c - 'A')), SDL_Keycode('a' + (c - 'A'))};
    if (c >= '1' && c <= '9') return {SDL_Scancode(SDL_SCANCODE_1 + (c - '1')), SDL_Keycode(c)};
    // SDL places the scancode of 0 after that of 9, so it can't be counted from 1 like the other
    // digits.
    if (c == '0') return {SDL_SCANCODE_0, SDLK_0};
    // Any other character, such as a lower-case letter or a dot in a folder's level name, is typed
    // as a space.
    return SPACE;
}

char name_character(uint8_t b)
{
    constexpr char CHARACTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    // The size less one leaves out the terminating zero, giving 37 choices: 0 is 'A', 36 the space
    // and 37 'A' again.
    return CHARACTERS[b % (sizeof CHARACTERS - 1)];
}

// Both ends are reachable: 0 gives 0.0 and 255 gives 1.0.
float unit(uint8_t b) { return float(b) / 255.0f; }

// Never less than one frame. With the hold settings, 223 gives 1 + 111 = 112 frames, 224 gives 1 +
// 48 = 49 and 255 gives 1 + 32 x 48 = 1537.
int frames_of(uint8_t b, int short_per_unit_divisor, int long_per_unit)
{
    return 1 + (b < LONG_FROM ? b / short_per_unit_divisor : (b - LONG_FROM + 1) * long_per_unit);
}

// A cell of the rows shown when the step runs; a high column byte picks an
// edge column, where wide bricks do not fit.
struct CellChoice {
    // Kept as raw bytes, because which row they mean depends on the scroll position when point()
    // is called.
    uint8_t column, row;
    ScreenPoint point() const
    {
        constexpr int EDGE_COLUMNS[] = {0, 1, GRID_COLUMNS - 2, GRID_COLUMNS - 1};
        // 240 to 243 pick the first, second, last but one and last columns, in that order; the
        // pattern repeats up to 255. Lower bytes wrap round the grid's width.
        const int c = column >= 240 ? EDGE_COLUMNS[column % 4] : column % GRID_COLUMNS;
        return layout_cell(c, layout_first_shown_row() + row % layout_shown_rows());
    }
};

CellChoice cell_choice(ActionBytes& bytes)
{
    const uint8_t column = bytes.next();
    return {column, bytes.next()};
}

// Appends to the caller's queue through a reference, building clicks, taps and holds out of single
// steps. It runs nothing itself.
class Steps {
public:
    explicit Steps(std::deque<InputStep>& steps) : steps_(steps) {}

    // An empty function makes the step a pure wait, which is how pause uses it.
    void add(std::function<void()> push, int frames) { steps_.push_back({std::move(push), frames}); }
    void pause(int frames) { add(nullptr, frames); }
    // Where is any callable returning a screen point; it is called when the step runs. With 0
    // frames, the next step need not wait for a frame to pass.
    template <typename Where>
    void move(Where where)
    {
        add([where] { event_move(where()); }, 0);
    }
    // The point is worked out anew for each press and release, so the two can differ if the view
    // scrolls while the button is down.
    template <typename Where>
    void button(Where where, int which, bool down, int frames)
    {
        add([where, which, down] { event_button(where(), which, down); }, frames);
    }
    // Three steps: the pointer moves there, the button goes down for the held frames, then it
    // comes up and one frame passes.
    template <typename Where>
    void click(Where where, int which = SDL_BUTTON_LEFT, int held = 1)
    {
        move(where);
        button(where, which, true, held);
        button(where, which, false, 1);
    }
    void tap(Key key, int held = 1)
    {
        add([key] { event_key(key.scancode, key.keycode, true); }, held);
        add([key] { event_key(key.scancode, key.keycode, false); }, 1);
    }
    // Down, the system's repeats while it is held, up.
    void hold(Key key, int frames)
    {
        // A hold shorter than the delay ends before any repeat. For 33 frames, the first press
        // lasts 30, the loop adds repeats at 30 and 32, and the release comes after 34, because
        // repeats are always two frames long.
        add([key] { event_key(key.scancode, key.keycode, true); }, std::min(frames, REPEAT_DELAY_FRAMES));
        for (int held = REPEAT_DELAY_FRAMES; held < frames; held += REPEAT_FRAMES)
            add([key] { event_key(key.scancode, key.keycode, true, true); }, REPEAT_FRAMES);
        add([key] { event_key(key.scancode, key.keycode, false); }, 1);
    }
    void type(const std::string& text)
    {
        for (char c : text) tap(key_of(c));
    }

private:
    std::deque<InputStep>& steps_;
};

// Wraps the byte round the number of widgets, so every value names a real one.
ScreenPoint widget_point(uint8_t b) { return layout_widget(EditorWidget(b % int(EditorWidget::Count))); }

// A name of a level the folders hold, or one of capitals, digits and spaces.
std::string name_choice(ActionBytes& bytes)
{
    // This byte serves twice. An even value takes a folder's name if there are any; otherwise the
    // value also sets the length, so 7 gives 1 + 7 = 8 characters, each from its own byte.
    const uint8_t how = bytes.next();
    const std::vector<std::string>& names = folders_level_names();
    if (how % 2 == 0 && !names.empty()) return names[bytes.next() % names.size()];
    std::string name;
    const int length = 1 + how % NAME_LIMIT;
    for (int i = 0; i < length; i++) name += name_character(bytes.next());
    return name;
}

void drag(Steps& steps, ActionBytes& bytes)
{
    const int which = bytes.next() % 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    const CellChoice from = cell_choice(bytes);
    const CellChoice to = cell_choice(bytes);
    const int moves = 1 + bytes.next() % 16;
    // A full click on the starting cell comes before the press that begins the drag, so that press
    // is the second one there.
    steps.click([from] { return from.point(); }, which, 1);
    steps.button([from] { return from.point(); }, which, true, 1);
    for (int i = 1; i <= moves; i++)
        steps.move([from, to, i, moves] {
            // Both ends are worked out again for each move, so the path follows the grid if it
            // scrolls during the drag. With 4 moves the pointer goes a quarter of the way each
            // time and the last move reaches the target.
            const ScreenPoint a = from.point(), b = to.point();
            return ScreenPoint{a.x + (b.x - a.x) * i / moves, a.y + (b.y - a.y) * i / moves};
        });
    steps.button([to] { return to.point(); }, which, false, 1);
}

// Space, then a press outside the field dragged to a cell aims the spawn chosen.
void spawn_aim(Steps& steps, ActionBytes& bytes)
{
    const bool left_side = bytes.next() % 2 == 0;
    const float y = unit(bytes.next());
    const CellChoice to = cell_choice(bytes);
    // The point lies just past the left or right side of the field, by 2% of its width. Its height
    // is a fraction of the rows shown: 0 is the top of the first and 1 the bottom of the last.
    const auto outside = [left_side, y] {
        const int first = layout_first_shown_row();
        const float row = float(first) + y * float(layout_shown_rows());
        return layout_field(left_side ? -0.02f : 1.02f, row * GRID_CELL_HEIGHT);
    };
    steps.tap(SPACE);
    steps.move(outside);
    steps.button(outside, SDL_BUTTON_LEFT, true, 1);
    // Four motion events aim at the same cell, each working out its place afresh, before the
    // button comes up.
    for (int i = 0; i < 4; i++) steps.move([to] { return to.point(); });
    steps.button([to] { return to.point(); }, SDL_BUTTON_LEFT, false, 1);
}

// A left press on a cell, dragged onto a widget, held there, and back.
void stroke_across(Steps& steps, ActionBytes& bytes)
{
    const CellChoice cell = cell_choice(bytes);
    const uint8_t widget = bytes.next();
    steps.move([cell] { return cell.point(); });
    steps.button([cell] { return cell.point(); }, SDL_BUTTON_LEFT, true, 1);
    // The button stays down for the two frames the pointer rests on the widget; the release comes
    // only after the return to the cell.
    steps.add([widget] { event_move(widget_point(widget)); }, 2);
    steps.move([cell] { return cell.point(); });
    steps.button([cell] { return cell.point(); }, SDL_BUTTON_LEFT, false, 1);
}

// A press on a cell; the focus goes to another window, which the release
// falls on, so the game never sees it; the focus comes back and the pointer
// moves, with no button down, in steps to the other cell.
void release_away(Steps& steps, ActionBytes& bytes)
{
    const int which = bytes.next() % 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    const CellChoice from = cell_choice(bytes);
    const CellChoice to = cell_choice(bytes);
    steps.move([from] { return from.point(); });
    steps.button([from] { return from.point(); }, which, true, 1);
    // No release is queued for the press above. Adding one would undo the case this action exists
    // to produce.
    steps.add([] { event_focus(false); }, 1);
    steps.add([] { event_focus(true); }, 1);
    // Cells are at most GRID_COLUMNS - 1 columns apart, so this many moves keeps each one under a
    // column's width sideways. Each lasts a frame, giving the game time to react along the way.
    for (int i = 1; i <= GRID_COLUMNS; i++)
        steps.add(
            [from, to, i] {
                const ScreenPoint a = from.point(), b = to.point();
                event_move({a.x + (b.x - a.x) * i / GRID_COLUMNS, a.y + (b.y - a.y) * i / GRID_COLUMNS});
            },
            1);
}

// A click on a cell, and the pointer on a widget before the game has taken
// the click: the game reaches the click with the pointer resting elsewhere.
void click_behind(Steps& steps, ActionBytes& bytes)
{
    const CellChoice cell = cell_choice(bytes);
    const uint8_t widget = bytes.next();
    // All four events must stay in one step. Split up, each would wait until the game had taken
    // the one before, and the click would be handled with the pointer still on its cell.
    steps.add(
        [cell, widget] {
            event_move(cell.point());
            event_button(cell.point(), SDL_BUTTON_LEFT, true);
            event_button(cell.point(), SDL_BUTTON_LEFT, false);
            event_move(widget_point(widget));
        },
        1);
}

void save_as(Steps& steps, ActionBytes& bytes)
{
    steps.click([] { return layout_widget(EditorWidget::Save); });
    const uint8_t how = bytes.next();
    // Zero to 11 backspaces, so the new name may be typed after what is left of an old one.
    for (int i = 0; i < how % 12; i++) steps.tap(BACKSPACE);
    steps.type(name_choice(bytes));
    steps.tap(ENTER);
    const bool yes = bytes.next() % 2 == 0;
    // Queued whether or not the question is on screen; without it, the click falls on whatever is
    // at that point.
    steps.click([yes] { return layout_confirm(yes); });
}

// Switches folder zero to two times before opening the list, since the clicks are queued ahead of
// Load. Then come up to 31 arrow clicks in one direction and a click on one of ten rows.
void load_from(Steps& steps, ActionBytes& bytes)
{
    const uint8_t folder_clicks = bytes.next() % 3;
    for (int i = 0; i < folder_clicks; i++) steps.click([] { return layout_widget(EditorWidget::Folder); });
    steps.click([] { return layout_widget(EditorWidget::Load); });
    const int step = bytes.next() % 2 ? 1 : -1;
    const int clicks = bytes.next() % 32;
    for (int i = 0; i < clicks; i++) steps.click([step] { return layout_list_arrow(step); });
    const int row = bytes.next() % 10;
    steps.click([row] { return layout_list_row(row); });
}

}  // namespace

// Uses up at least one byte per call that returns true, so a loop over it ends. An action cut
// short is completed with zeros. Because the code is taken modulo ACTION_COUNT, adding or moving
// an enum entry changes what existing inputs decode to.
bool action_next(ActionBytes& bytes, std::deque<InputStep>& queue)
{
    if (bytes.at_end()) return false;
    Steps steps(queue);
    switch (bytes.next() % ACTION_COUNT) {
    case PAINT: {
        const CellChoice cell = cell_choice(bytes);
        steps.click([cell] { return cell.point(); }, SDL_BUTTON_LEFT, 1 + bytes.next() % 4);
        break;
    }
    case DOUBLE_CLICK: {
        const CellChoice cell = cell_choice(bytes);
        // The wait adds to the one frame that follows the first release, so the second click
        // starts 1 to 12 frames after it.
        const int gap = bytes.next() % 12;
        steps.click([cell] { return cell.point(); });
        steps.pause(gap);
        steps.click([cell] { return cell.point(); });
        break;
    }
    case ERASE: {
        const CellChoice cell = cell_choice(bytes);
        steps.click([cell] { return cell.point(); }, SDL_BUTTON_RIGHT);
        break;
    }
    case DRAG:
        drag(steps, bytes);
        break;
    case PALETTE: {
        // Separate initialisers fix the order, u before v. As two arguments of one call, the reads
        // could happen in either order.
        const float u = unit(bytes.next()), v = unit(bytes.next());
        steps.click([u, v] { return layout_palette(u, v); });
        break;
    }
    case WIDGET: {
        // One byte picks both widget and button, so the button used for a widget depends on which
        // of its values came up.
        const uint8_t which = bytes.next();
        const int times = 1 + bytes.next() % 4;
        const int button = which >= 128 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        for (int i = 0; i < times; i++) steps.click([which] { return widget_point(which); }, button);
        break;
    }
    case WHEEL: {
        const CellChoice cell = cell_choice(bytes);
        const uint8_t how = bytes.next();
        // Direction, count and spacing all come from one byte: 130 gives a wheel value of 1, 130 %
        // 8 + 1 = 3 notches and 1 + 130 % 3 = 2 frames after each.
        const int notches = how % 8 + 1;
        steps.move([cell] { return cell.point(); });
        for (int i = 0; i < notches; i++) steps.add([how] { event_wheel(how >= 128 ? 1 : -1); }, 1 + how % 3);
        break;
    }
    case TAP: {
        const uint8_t which = bytes.next();
        // 70 is entry 70 % 16 = 6, Up, held 1 + 1 = 2 frames. 130 is character 130 % 37 = 19, the
        // T key, held one frame.
        if (which < 128)
            steps.tap(TAPPED[which % std::size(TAPPED)], 1 + which / 64);
        else
            steps.tap(key_of(name_character(which)));
        break;
    }
    case HOLD: {
        // The table repeats Up and Down three times each, so six bytes in eight scroll.
        const Key key = HELD[bytes.next() % std::size(HELD)];
        steps.hold(key, frames_of(bytes.next(), 2, HOLD_LONG_FRAMES_PER_UNIT));
        break;
    }
    case TYPE: {
        steps.type(name_choice(bytes));
        if (bytes.next() % 2) steps.tap(ENTER);
        break;
    }
    case LIST_ROW: {
        const int row = bytes.next() % 10;
        steps.click([row] { return layout_list_row(row); });
        break;
    }
    case LIST_SCROLL: {
        const int step = bytes.next() % 2 ? 1 : -1;
        const int clicks = 1 + bytes.next() % 32;
        for (int i = 0; i < clicks; i++) steps.click([step] { return layout_list_arrow(step); });
        break;
    }
    case CONFIRM: {
        const bool yes = bytes.next() % 2 == 0;
        steps.click([yes] { return layout_confirm(yes); });
        break;
    }
    case SPAWN_PLACE: {
        const CellChoice cell = cell_choice(bytes);
        steps.tap(SPACE);
        steps.click([cell] { return cell.point(); });
        break;
    }
    case SPAWN_AIM:
        spawn_aim(steps, bytes);
        break;
    case PAUSE:
        steps.pause(frames_of(bytes.next(), 4, PAUSE_LONG_FRAMES_PER_UNIT));
        break;
    case MOVE: {
        const float u = unit(bytes.next()), v = unit(bytes.next());
        steps.move([u, v] { return layout_screen(u, v); });
        break;
    }
    case FOCUS: {
        // The window stays without focus for 1 to 60 frames before the second step gives it back.
        const int away = 1 + bytes.next() % 60;
        steps.add([] { event_focus(false); }, away);
        steps.add([] { event_focus(true); }, 1);
        break;
    }
    case SAVE_AS:
        save_as(steps, bytes);
        break;
    case LOAD_FROM:
        load_from(steps, bytes);
        break;
    case STROKE_ACROSS:
        stroke_across(steps, bytes);
        break;
    case CLICK_BEHIND:
        click_behind(steps, bytes);
        break;
    case RELEASE_AWAY:
        release_away(steps, bytes);
        break;
    default:
        break;
    }
    return true;
}
