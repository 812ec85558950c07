// The page written when no video device can be made: it names the display
// adapter and points the player to driver updates.
#pragma once

#include <string>

// What the system names as the display adapter without a device: the PCI
// vendor:device of the first card under /sys/class/drm, else the SDL video
// driver's name, else "none found"; at most 127 bytes, in a static buffer.
const char* display_adapter_name();

// The text with & < > " written as HTML entities.
std::string html_escaped(const char* text);

// The page naming the adapter by `description` (HTML-escaped), with the link
// addresses of data/html.ini.
std::string troubleshooting_page_text(const char* description);

// Writes the page with the adapter's description (HTML-escaped) to path;
// 0, or -1 when the file cannot be written.
int troubleshooting_write(const char* path);

// Where the page goes: troubleshooting.html in the player's data folder
// (<xdg_data_home>/orvinax/, made when missing); empty when the player has
// no home folder or it cannot be made.
std::string troubleshooting_page_path();
