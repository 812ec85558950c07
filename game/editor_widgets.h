// The level editor's small immediate-mode widgets. Positions are design units
// of a 1280-wide screen (multiplied by f = screen width / 1280) unless said
// otherwise; each widget draws itself and reports whether the mouse is over it.
#pragma once

struct MousePress;

constexpr int NAME_ENTRY_LIMIT = 10;

// The name being typed in the save dialog, and its length (-1 once Enter
// ended the entry).
extern char g_name_entry[NAME_ENTRY_LIMIT + 1];
extern int g_name_length;

// f: screen width / 1280.
float widget_scale();
// Text centred at (x + 185, y); 1 while the mouse lies strictly inside
// x .. x + 350 by y + 2 .. y + 20 (then drawn orange), else 0.
int widget_button(float x, float y, const char* text);
// The same centred on x over the text's own width; x and y in screen pixels.
int widget_button_centred(float x, float y, const char* text);
// White text centred at (x + 185, y) at 0.8 f.
void widget_label(float x, float y, const char* text);
// The text as a button between "<" and ">": 2 over x .. x + 100 or where "<"
// is drawn ("<" drawn red), 1 over x + 200 .. x + 350 or where ">" is drawn
// (">" drawn red), else 0.
int widget_spinner(float x, float y, const char* text);
// 1 when x0 < mouse x < x1 and y0 < mouse y < y1 (screen pixels).
int widget_mouse_in_rect(float x0, float y0, float x1, float y1);
// The same for an untaken press: it went down strictly inside the rectangle.
bool widget_press_in_rect(const MousePress& press, float x0, float y0, float x1, float y1);
// An untaken press went down on the button widget_button draws at (x, y).
bool widget_button_pressed(const MousePress& press, float x, float y);
// The same for the button widget_button_centred draws.
bool widget_button_centred_pressed(const MousePress& press, float x, float y, const char* text);
// The part of the spinner widget_spinner draws at (x, y) with the text that
// an untaken press went down on: 2 for "<", 1 for ">", else 0.
int widget_spinner_pressed(const MousePress& press, float x, float y, const char* text);
// Empties the name entry.
void widget_name_reset();
// Sets the entry to the text, cut to 10 characters.
void widget_name_set(const char* text);
// Consumes the last typed key: letters in upper case, digits and space are
// appended while the name is shorter than 10; Backspace removes the last
// character; Enter with a non-empty name ends the entry.
void widget_name_key();
