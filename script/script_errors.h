// Compile and run reports of the script language. Reports are off in the game (mode 0); the maintainer's checker
// collects them (mode 2).
#pragma once

#include <string>
#include <vector>

constexpr int SCRIPT_REPORT_OFF = 0;
constexpr int SCRIPT_REPORT_LOG = 1;      // appended to a log file
constexpr int SCRIPT_REPORT_MESSAGES = 2; // added to the message list

void script_set_report_mode(int mode, const char* log_path);
void script_set_line(int line);
int script_current_line();
// Mode 2 adds: In line <n>, "<text>" -> <message>
void script_report_error(const char* message, const char* text);
void script_messages_init();
const std::vector<std::string>& script_messages();
