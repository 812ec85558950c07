// SIGTERM, SIGINT and SIGHUP: the system's request to end (SIGHUP comes when
// the terminal the game was started from closes; SIGINT and SIGHUP stay
// ignored when the game was started with them ignored, as under nohup). The
// event pump turns the request into the first window's close, as SDL's own
// handler would (these handlers are installed first, so SDL leaves the
// signals alone). The signals are blocked in every thread but the watcher,
// which takes them whatever the main thread is doing, even held inside a
// system call (a sync on a slow disk).
//
// A watcher thread keeps the promise to end within a second: when the
// program has not taken the request within TERMINATION_GRACE_MS (a long load,
// or a frame caught in a long loop), it says the program's last words and
// ends the process with status 0; a program that took the request but is
// still ending at TERMINATION_LIMIT_MS is ended there the same way. The last
// words run beside the program's own thread: they must read nothing that
// thread changes (the program gives them a copy it made at a consistent
// point), and a save they make should wait for one the program is making.
// Last words that lose saves (a save that failed, was given up or could not
// be made this run) are said in a closing line naming what was lost ("The
// game ends without its settings (exit status 3)"), and the process then
// ends with TERMINATION_SAVES_LOST_STATUS instead.
#pragma once

#include <signal.h>

constexpr int TERMINATION_GRACE_MS = 400;
constexpr int TERMINATION_LIMIT_MS = 750;
constexpr int TERMINATION_SAVES_LOST_STATUS = 3;

// Installs the handlers and starts the watcher; call on the main thread
// before any other thread starts (each inherits the signals blocked), first
// thing in main(): its descriptors keep clear of the standard streams'
// numbers, and it fills the closed ones (process_streams_prepare) before its
// thread starts; main() calls that after it all the same, for a handling
// left out.
void termination_signal_install();
// The signal mask the program was started with, for a program it starts.
sigset_t termination_signal_given_mask();
// What the watcher runs before ending the program: null when every save it
// is due to make is made, else what the closing line says of them after
// "The game ends" ("without its settings"); nullptr for nothing to run.
// False, setting nothing, once a request came before any were set: that
// request ends the program without saving, taken or not.
bool termination_signal_set_last_words(const char* (*last_words)());
// What the watcher runs, on its own thread, as soon as a request comes: it
// wakes a program waiting for its messages, so the request is taken at once;
// nullptr for nothing to run.
void termination_signal_set_waker(void (*wake)());
// Whether a request is waiting.
bool termination_signal_pending();
// Whether a request came this run, taken or not.
bool termination_signal_requested();
// Takes the waiting request (false when none): the program is on its way out.
bool termination_signal_take();
// The status of a program that ends by itself with `status`: when a request
// came, its last words are said as the watcher says them (a save already
// made gives what it gave), and when they lose saves the status is that of
// lost saves. A signal's saves decide the status whichever thread writes them.
int termination_end_status(int status);
// Ends the process at once from any thread, for a reason that leaves the
// program no way to go on (its display went away): prints the reason on
// stderr, says the last words and exits with `status` (or the status of
// lost saves). Running no exit handlers, it destroys no object another
// thread may still use.
[[noreturn]] void termination_end_now(const char* why, int status);
