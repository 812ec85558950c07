// The program's own decoder for raw deflate streams (RFC 1951).
// One decoder per process: its tables are static, so one stream at a time.
// Damaged input never reads outside the given bytes nor writes past the
// output limit; decoding simply ends at the position reached.
#pragma once

#include <cstddef>
#include <cstdint>

// The absolute output position at which writing stops. Callers set it before
// every stream; the output buffer must hold at least this many bytes.
extern unsigned g_inflate_limit;

// Forgets the code tables of the last block. Users call it right before and
// right after a stream.
void inflate_reset_pool();

// Decodes the raw deflate stream at the start of input (input_size bytes) into
// output from position start; returns the position after the last byte
// written. Stops after the final block, at g_inflate_limit, at the end of the
// input, or at the first malformed code (block type 3, code 286/287, distance
// before the start of the output, a repeat with no previous length).
unsigned inflate_stream(const uint8_t* input, size_t input_size, uint8_t* output, unsigned start);

// The same for a zlib stream: the two header bytes are skipped unexamined and
// the check value at the end is not read. Empties the pool around the stream.
unsigned inflate_zlib_stream(const uint8_t* input, size_t input_size, uint8_t* output, unsigned start);
