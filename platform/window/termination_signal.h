// SIGTERM and SIGINT: the system's request to end. The event pump turns it
// into the first window's close, as SDL's own handler would (these handlers
// are installed first, so SDL leaves the signals alone). A watcher thread
// keeps the promise to end within a second: when the program has not taken
// the request within TERMINATION_GRACE_MS (a long load, or a frame caught in
// a long loop), it says the program's last words (the saves it registered)
// and ends the process with status 0; a program that took the request but is
// still ending at TERMINATION_LIMIT_MS is ended there the same way, its last
// words said unless it has withdrawn them once its own saves were made.
#pragma once

constexpr int TERMINATION_GRACE_MS = 400;
constexpr int TERMINATION_LIMIT_MS = 750;

// Installs the handlers and starts the watcher; call before the video starts.
void termination_signal_install();
// What the watcher runs before ending the program; nullptr (set once the
// program's own saves are made) for nothing. It runs beside the program's own thread, so
// it must only read what that thread no longer changes.
void termination_signal_set_last_words(void (*last_words)());
// Whether a request is waiting.
bool termination_signal_pending();
// Takes the waiting request (false when none): the program is on its way out.
bool termination_signal_take();
