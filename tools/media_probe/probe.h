// What the readers make of a data file, as lines of text for a maintainer.
#pragma once

#include <string>

// Describes the picture, model, mesh or packed text at path; returns 0 when
// a reader took it, -1 when none did (out then says why).
int probe_describe(const char* path, std::string& out);
