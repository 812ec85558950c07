// Opening an HTML page in the user's browser with xdg-open, without a shell.
#pragma once

// Test-only: when set, receives the file:// URI instead of a browser.
extern void (*g_page_open_hook)(const char* uri);

// Opens `name`, taken relative to `folder`, when it is an existing regular
// .htm or .html file that stays inside the folder: no "..", no absolute
// path, no scheme. 1 when the page was handed on, else 0.
int page_open_in_folder(const char* folder, const char* name);

// Opens a page file this program wrote. Nothing is opened when
// $GAME_NO_BROWSER is set or xdg-open is missing. 1 when handed on.
int page_open_file(const char* path);
