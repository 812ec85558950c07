// The level editor's load, save and confirmation dialogs.
#pragma once

#include <string>

// Opens the load dialog on the folder's file list.
void editor_load_dialog_open();
// Prefills the name with the prefix and the level number, opens the save
// dialog on the folder's file list.
void editor_save_dialog_open();
// Lists the chosen folder for the open dialog, from the top of the list.
void editor_dialog_list_folder();
// Draws the open dialog and acts on its presses and keys; Escape closes it.
// An open dialog takes every press, of either button, made while it is open.
void editor_dialogs_frame();
// The level number of a name made of g_level_name_prefix, a number 1..299
// and ".niv"; false for any other name.
bool editor_level_from_name(const char* name, int& level);
// The path of a name in the current personal folder; empty when this run
// has no such folder.
std::string editor_folder_path(const char* name);
// A load or save that failed: shown in the open dialog until it closes.
bool editor_dialog_failed();
