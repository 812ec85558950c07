// Damaged game data said on stderr, once per file (load_report, from the
// engine's core), and the compile reports of the creatures' script files.
#pragma once

#include <string>

#include "engine/core/file_report.h"

// Around the reading of a script file and the binding of its program: the
// script language's compile reports are collected between the two calls, and
// the end prints each as script_check prints it (FILE: In line N,
// "statement" -> message, and FILE: no LOOP function when the program did not
// bind), once per file.
void script_reports_begin();
void script_reports_end(const char* path, bool bound);
