// Stored replay traces.
#include "tools/game_sim/stored_trace.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// line stays empty for frames stored with their hash alone.
struct StoredFrame {
    uint64_t hash = 0;
    std::string line;
};

// Pads with zeros to 16 lower-case digits, the one form parse_hex() accepts: 31 becomes fourteen
// zeros and "1f".
std::string hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Accepts exactly 16 digits, lower case only. At four bits each they fill the 64 bits, so the
// shift loses nothing; out is set only when the whole word is good.
bool parse_hex(const std::string& word, uint64_t& out)
{
    if (word.size() != 16)
        return false;
    uint64_t value = 0;
    for (char c : word) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    out = value;
    return true;
}

// Reads the frame lines; false on the first line out of order or damaged.
bool parse_frames(std::istringstream& in, std::vector<StoredFrame>& frames, std::string& detail)
{
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string number = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        // The number of frames read so far is the number the next line must carry: after three
        // frames it has to begin with "3". Comparing as text also refuses "03". A line without a
        // space leaves rest empty and fails on its length.
        if (number != std::to_string(frames.size()) || rest.size() < 16) {
            detail = "damaged line for frame " + std::to_string(frames.size());
            return false;
        }
        StoredFrame frame;
        // Something after the hash must be parted from it by a space, which refuses a hash of 17
        // digits.
        if (!parse_hex(rest.substr(0, 16), frame.hash) || (rest.size() > 16 && rest[16] != ' ')) {
            detail = "damaged hash for frame " + std::to_string(frames.size());
            return false;
        }
        if (rest.size() > 17)
            frame.line = rest.substr(17);
        frames.push_back(std::move(frame));
    }
    return true;
}

} // namespace

std::string stored_trace_text(const ReplayOutcome& outcome)
{
    std::string text = "result " + std::to_string(outcome.result) + " frames " + std::to_string(outcome.frame) +
                       " hash " + hex(outcome.hash) + "\n";
    for (size_t f = 0; f < outcome.frame_hashes.size(); ++f) {
        text += std::to_string(f) + " " + hex(outcome.frame_hashes[f]);
        // lines holds only the kept frames, so frame 100 takes lines[2]. The size test lets a
        // replay with fewer kept lines be written with the hash alone.
        const size_t kept = f / STORED_LINE_EVERY;
        if (f % STORED_LINE_EVERY == 0 && kept < outcome.lines.size())
            text += " " + outcome.lines[kept];
        text += "\n";
    }
    return text;
}

TraceComparison stored_trace_compare(const std::string& stored, const ReplayOutcome& outcome)
{
    TraceComparison c;
    std::istringstream in(stored);
    std::string header;
    // Empty text leaves the header empty, and sscanf then matches no field and reports a damaged
    // header.
    std::getline(in, header);
    int result = 0;
    int frame_count = 0;
    // Room for the 16 characters that %16s may store and the closing zero.
    char hash_text[17] = {};
    if (std::sscanf(header.c_str(), "result %d frames %d hash %16s", &result, &frame_count, hash_text) != 3) {
        c.detail = "damaged header";
        return c;
    }
    std::vector<StoredFrame> frames;
    if (!parse_frames(in, frames, c.detail))
        return c;
    // Catches a trace cut off exactly between two lines, which parse_frames() cannot notice.
    if (static_cast<int>(frames.size()) != frame_count) {
        c.detail = "header names " + std::to_string(frame_count) + " frames, the trace holds " +
                   std::to_string(frames.size());
        return c;
    }
    // Set only after every check on the text has passed; on the returns above, detail says why the
    // text is unreadable.
    c.readable = true;
    // Compares the frames both sides have first, so a differing frame is reported ahead of a
    // differing length.
    const size_t common = std::min(frames.size(), outcome.frame_hashes.size());
    for (size_t f = 0; f < common; ++f) {
        if (frames[f].hash == outcome.frame_hashes[f])
            continue;
        c.first_difference = static_cast<int>(f);
        c.detail = "frame " + std::to_string(f) + " differs";
        // For frame 137 kept is 2 and stored_at is 100. stored_at never exceeds f, so the stored
        // index is in range; only the replay's lines need the test.
        const size_t kept = f / STORED_LINE_EVERY;
        if (kept < outcome.lines.size()) {
            const size_t stored_at = kept * STORED_LINE_EVERY;
            c.detail += "; nearest stored line at or before it, frame " + std::to_string(stored_at) +
                        ":\n  stored: " + frames[stored_at].line + "\n  replay: " + outcome.lines[kept];
        }
        return c;
    }
    if (frames.size() != outcome.frame_hashes.size()) {
        // All common frames agree here, so the first difference is the first frame that one side
        // lacks: 120 stored against 100 replayed gives 100.
        c.first_difference = static_cast<int>(common);
        c.detail = "the stored trace has " + std::to_string(frames.size()) + " frames, the replay " +
                   std::to_string(outcome.frame_hashes.size());
    } else if (result != outcome.result) {
        // The frames agree and only the result differs. It is pinned on the last frame, or on 0
        // without frames, because -1 would mean equal.
        c.first_difference = frame_count > 0 ? frame_count - 1 : 0;
        c.detail = "result " + std::to_string(outcome.result) + ", stored " + std::to_string(result);
    }
    return c;
}
