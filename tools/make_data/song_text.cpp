#include "tools/make_data/song_text.h"

#include <charconv>
#include <sstream>

namespace {

constexpr int MAX_INSTRUMENTS = 31;
constexpr int MAX_ORDERS = 128;
constexpr int MAX_PATTERNS = 64;
constexpr int MAX_SAMPLE_LENGTH = 1 << 17;

bool to_int(const std::string& word, int& value, int low, int high)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

// "C-4", "C#4" to semitones from C-0; -1 when not a note.
int note_of(const std::string& word)
{
    static const char* const names[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    if (word.size() != 3 || word[2] < '0' || word[2] > '7') return -1;
    for (int k = 0; k < 12; ++k)
        if (word.compare(0, 2, names[k]) == 0) return (word[2] - '0') * 12 + k;
    return -1;
}

bool known_wave(const std::string& wave)
{
    for (const char* w : {"sine", "square", "saw", "triangle", "organ", "kick", "snare", "hat", "noise"})
        if (wave == w) return true;
    return false;
}

// "T:V,T:V" into points with rising ticks.
bool parse_envelope(const std::string& text, std::vector<std::pair<int, int>>& points)
{
    std::stringstream in(text);
    for (std::string point; std::getline(in, point, ',');) {
        const size_t colon = point.find(':');
        int tick = 0, level = 0;
        if (colon == std::string::npos || !to_int(point.substr(0, colon), tick, 0, 65535) ||
            !to_int(point.substr(colon + 1), level, 0, 64))
            return false;
        if (!points.empty() && tick <= points.back().first) return false;
        points.emplace_back(tick, level);
    }
    return !points.empty() && points.size() <= 12 && points.front().first == 0;
}

bool parse_instrument(std::istringstream& in, Song& song, std::string& why)
{
    int number = 0;
    SongInstrument ins;
    std::string number_word, length_word, volume_word;
    if (!(in >> number_word >> ins.wave >> length_word >> volume_word) || !to_int(number_word, number, 1, MAX_INSTRUMENTS) ||
        !known_wave(ins.wave) || !to_int(length_word, ins.length, 2, MAX_SAMPLE_LENGTH) ||
        !to_int(volume_word, ins.volume, 0, 64)) {
        why = "expected instrument N WAVE LENGTH VOLUME";
        return false;
    }
    if (ins.length % 2 != 0) {
        why = "a sample length is even";
        return false;
    }
    for (std::string word; in >> word;) {
        const size_t eq = word.find('=');
        const std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
        bool ok = false;
        if (key == "env") ok = parse_envelope(value, ins.envelope);
        else if (key == "sustain") ok = to_int(value, ins.sustain, 0, 11);
        else if (key == "fadeout") ok = to_int(value, ins.fadeout, 0, 4095);
        if (!ok) {
            why = "bad instrument option " + word;
            return false;
        }
    }
    if (ins.sustain >= int(ins.envelope.size())) {
        why = "the sustain point is past the envelope";
        return false;
    }
    if (song.instruments.count(number) != 0) {
        why = "instrument " + std::to_string(number) + " given twice";
        return false;
    }
    song.instruments[number] = ins;
    return true;
}

bool parse_channel(std::istringstream& in, Song& song, std::vector<SongChannelLine>& pattern, std::string& why)
{
    SongChannelLine line;
    std::string channel_word, instrument_word, volume_word, colon;
    if (!(in >> channel_word >> instrument_word >> volume_word >> colon) || colon != ":" ||
        !to_int(channel_word, line.channel, 0, song.channels - 1) ||
        !to_int(instrument_word, line.instrument, 1, MAX_INSTRUMENTS) || !to_int(volume_word, line.volume, 0, 64)) {
        why = "expected ch C INSTRUMENT VOLUME : CELLS, with C below the channel count";
        return false;
    }
    if (song.instruments.count(line.instrument) == 0) {
        why = "instrument " + instrument_word + " is not defined";
        return false;
    }
    for (std::string cell; in >> cell;) {
        if (line.cells.size() >= size_t(SONG_ROWS)) {
            why = "more than 64 cells";
            return false;
        }
        const int note = note_of(cell);
        if (cell == ".") line.cells.push_back(SONG_CELL_EMPTY);
        else if (cell == "=") line.cells.push_back(SONG_CELL_STOP);
        else if (note >= 0) line.cells.push_back(note);
        else {
            why = "bad cell " + cell;
            return false;
        }
    }
    if (line.cells.empty()) {
        why = "a channel line without cells";
        return false;
    }
    for (const SongChannelLine& other : pattern)
        if (other.channel == line.channel) {
            why = "channel " + channel_word + " given twice";
            return false;
        }
    pattern.push_back(line);
    return true;
}

bool parse_line(const std::string& text, Song& song, int& current, std::string& why)
{
    std::istringstream in(text);
    std::string word;
    if (!(in >> word)) return true;
    if (word != "format" && song.format.empty()) {
        why = "the format comes first";
        return false;
    }
    if (word == "format") {
        // Channel lines are checked against the format's channel count, so
        // that count cannot change under them.
        if (!song.format.empty()) {
            why = "the format is given once";
            return false;
        }
        in >> song.format;
        song.channels = song.format == "mod" ? 4 : (song.format == "mod8" || song.format == "xm") ? 8 : 0;
        if (song.channels == 0) why = "format is xm, mod or mod8";
        return song.channels != 0;
    }
    if (word == "speed" || word == "tempo") {
        std::string value;
        in >> value;
        const bool ok = word == "speed" ? to_int(value, song.speed, 1, 31) : to_int(value, song.tempo, 32, 255);
        if (!ok) why = "bad " + word;
        return ok;
    }
    if (word == "instrument") return parse_instrument(in, song, why);
    if (word == "pattern") {
        std::string id;
        if (!(in >> id) || song.pattern_ids.count(id) != 0 || song.patterns.size() >= size_t(MAX_PATTERNS)) {
            why = "a new pattern needs a fresh name, and at most 64 patterns";
            return false;
        }
        current = int(song.patterns.size());
        song.pattern_ids[id] = current;
        song.patterns.emplace_back();
        return true;
    }
    if (word == "ch") {
        if (current < 0) {
            why = "a channel line outside a pattern";
            return false;
        }
        return parse_channel(in, song, song.patterns[size_t(current)], why);
    }
    if (word == "order") {
        for (std::string id; in >> id;) {
            const auto found = song.pattern_ids.find(id);
            if (found == song.pattern_ids.end() || song.order.size() >= size_t(MAX_ORDERS)) {
                why = "order names an unknown pattern " + id + ", or holds more than 128";
                return false;
            }
            song.order.push_back(found->second);
        }
        return true;
    }
    why = "unknown line " + word;
    return false;
}

}  // namespace

bool song_parse(std::string_view text, Song& song, std::string& error)
{
    song = Song{};
    int current = -1;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(at, end - at));
        at = end + 1;
        number++;
        if (const size_t first = line.find_first_not_of(" \t\r"); first != std::string::npos && line[first] == '#')
            line.clear();
        std::string why;
        if (!parse_line(line, song, current, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    if (song.order.empty() || song.instruments.empty()) {
        error = "a song needs instruments and an order list";
        return false;
    }
    return true;
}
