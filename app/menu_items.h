// Front-end lines of text in the two menu fonts, scaled by s = screen width /
// 1024; a hovered line is drawn in the highlight font.
#pragma once

// The scale of front-end text and the scaled line height (s x L).
float menu_scale();
float menu_line_height();

// Centred on the screen's middle; 1 when the mouse is over it.
int menu_item_centred(const char* text, float y);
// Centred on the screen's middle, never highlighted.
void menu_title_centred(const char* text, float y);
// Drawn from x; 1 when the mouse is over it.
int menu_item_at(const char* text, float x, float y);
// Centred on x; 1 when the mouse is over it.
int menu_item_centred_at(const char* text, float x, float y);

// The click sound of every acting click, when the sound system is on.
void menu_click_sound();

// One frame of the main menu: seven items; a click is consumed and acts on
// the item under the mouse.
void screen_main_menu();

// The main menu's action that no item draws: the level editor opens.
void main_menu_editor_action();
