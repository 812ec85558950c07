// Front-end lines of text in the two menu fonts, scaled by s = screen width /
// 1024; a line under the mouse is drawn in the highlight font. An item acts
// on a press that went down on it, where the press was made.
#pragma once

#include "engine/core/mouse_press.h"

// The scale of front-end text and the scaled line height (s x L).
float menu_scale();
float menu_line_height();

// What a drawn item covers on the screen, edges excluded.
struct MenuBox {
    float left, top, right, bottom;
};
bool menu_box_holds(const MenuBox& box, int x, int y);
// True, taking the press, when an untaken press went down inside the box.
bool menu_box_pressed(const MenuBox& box, MousePress& press);
// The screen is done with the left button's click: a press no item took acts
// on nothing after it, and the click is not left for the screen that follows.
// True when there was an untaken press.
bool menu_click_consume();
bool menu_right_click_consume();

// Centred on the screen's middle.
MenuBox menu_item_centred(const char* text, float y);
// Centred on the screen's middle, never highlighted.
void menu_title_centred(const char* text, float y);
// Drawn from x.
MenuBox menu_item_at(const char* text, float x, float y);
// Centred on x.
MenuBox menu_item_centred_at(const char* text, float x, float y);

// The click sound of every acting click, when the sound system is on.
void menu_click_sound();

// One frame of the main menu: seven items; a click is consumed and acts on
// the item it was made on.
void screen_main_menu();

// The main menu's action that no item draws: the level editor opens.
void main_menu_editor_action();
