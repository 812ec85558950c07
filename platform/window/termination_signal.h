// SIGTERM and SIGINT: the system's request to end. The event pump turns it
// into the first window's close, as SDL's own handler would (these handlers
// are installed first, so SDL leaves the signals alone). When the program has
// not taken the request within TERMINATION_GRACE_MS (a long load, or a frame
// caught in a long loop), a watcher thread says its last words (the saves the
// program registered) and ends the process with status 0.
#pragma once

constexpr int TERMINATION_GRACE_MS = 800;

// Installs the handlers and starts the watcher; call before the video starts.
void termination_signal_install();
// What the watcher runs before ending a program that did not take the
// request; nullptr for nothing. It runs beside the program's own thread, so
// it must only read what that thread no longer changes.
void termination_signal_set_last_words(void (*last_words)());
// Whether a request is waiting.
bool termination_signal_pending();
// Takes the waiting request (false when none); the watcher then lets it be.
bool termination_signal_take();
