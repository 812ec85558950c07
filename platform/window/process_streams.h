// The process's standard streams as the program needs them before it opens
// anything. Started with a stream closed (`game >&- 2>&-`), the first file
// or pipe the program made would take that number, and every message meant
// for the stream would land in it; started into a pipe whose reader stopped
// (`game 2>&1 | head -1`), a message would end the program by SIGPIPE; and
// started under a file size limit (`ulimit -f 1`), a save or a capture
// larger than it would end the program by SIGXFSZ.
#pragma once

// Opens /dev/null on each of 0, 1 and 2 that is closed, and ignores SIGPIPE
// and SIGXFSZ: a write to a pipe nobody reads, or past the file size limit
// (EFBIG), fails as any failed write does. Call first thing in main(),
// before any descriptor is opened (but those of termination_signal_install,
// which keep clear of the streams and calls this before its thread starts)
// and before any thread starts.
void process_streams_prepare();
