// The seven songs: each text under music/ (see song_text.h) becomes
// data/music/<NAME>.ZIK, an XM with 16-bit samples and volume envelopes or a
// MOD with 8-bit samples; the instruments are synthesised here.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/make_data/data_random.h"
#include "tools/make_data/make_data.h"
#include "tools/make_data/song_text.h"
#include "tools/writers/module_writer.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double PLAYBACK_RATE = 8363.0;  // a sample's rate at the reference note
constexpr int MOD_REFERENCE_NOTE = 24;    // C-2, period 428
// XM numbers its notes 1 to 96; 97 is the key-off.
constexpr int XM_NOTE_OFF = 97;

// These names must match the cyclic branches in synthesise: a wave missing here would be written
// without a loop, and a name without a branch there falls through to the drum code.
bool looped(const std::string& wave)
{
    return wave == "sine" || wave == "square" || wave == "saw" || wave == "triangle" || wave == "organ";
}

// The instrument's samples in -1..1: one cycle for a looped wave, else a
// one-shot drum at the reference rate.
std::vector<float> synthesise(const SongInstrument& ins, uint64_t seed)
{
    // The seed comes from the instrument's number, so each run gives the same noise.
    DataRandom random(seed);
    std::vector<float> out(size_t(ins.length));
    const int n = ins.length;
    double phase = 0, low = 0;
    for (int i = 0; i < n; ++i) {
        // t stops one step short of 1, so a looped cycle runs from its last sample into its first
        // without playing one point twice.
        const double t = double(i) / n;  // 0..1 of the cycle or of the shot
        const double seconds = i / PLAYBACK_RATE;
        const double noise = random.unit() * 2.0 - 1.0;
        double v = 0;
        if (ins.wave == "sine") v = std::sin(TWO_PI * t);
        else if (ins.wave == "square") v = t < 0.5 ? 0.8 : -0.8;
        else if (ins.wave == "saw") v = 1.0 - 2.0 * t;
        else if (ins.wave == "triangle") v = t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
        else if (ins.wave == "organ") v = (std::sin(TWO_PI * t) + 0.5 * std::sin(2 * TWO_PI * t) + 0.25 * std::sin(3 * TWO_PI * t)) / 1.5;
        else {
            const double fall = std::exp(-t * 6);
            // Fades in over 20 samples and out over the last 40, reaching zero at both ends so
            // that a drum neither starts nor stops with a click.
            const double edge = std::min(1.0, i / 20.0) * std::min(1.0, (n - 1 - i) / 40.0);
            if (ins.wave == "kick") {
                // The phase is summed step by step because the pitch moves: it starts at 155 Hz
                // and sinks towards 45, passing about 85 Hz after a thirtieth of a second.
                phase += TWO_PI * (45 + 110 * std::exp(-seconds * 30)) / PLAYBACK_RATE;
                v = std::sin(phase) * fall;
            } else if (ins.wave == "snare") {
                phase += TWO_PI * 190 / PLAYBACK_RATE;
                v = (0.6 * noise + 0.4 * std::sin(phase)) * fall;
            } else if (ins.wave == "hat") {
                // Subtracting the running average leaves the high part of the noise. The average
                // is updated after its use, so each sample is compared with those before it.
                v = (noise - low) * std::exp(-t * 9);
                low += (noise - low) * 0.3;
            } else {
                // The opposite of the hat: the running average itself is kept, which leaves the
                // low part of the noise, doubled because averaging weakens it.
                low += (noise - low) * 0.2;
                v = low * 2 * fall;
            }
            v *= edge;
        }
        // The doubled noise can pass 1; the clamp keeps the builders' scaling by 90 and by 16000
        // inside 8 and 16 bits.
        out[size_t(i)] = float(std::clamp(v, -1.0, 1.0));
    }
    return out;
}

// The row's cell of a channel line: its list repeated to fill the pattern.
int cell_at(const SongChannelLine& line, int row) { return line.cells[size_t(row) % line.cells.size()]; }

std::vector<uint8_t> build_mod(const Song& song, const std::string& where)
{
    // Speed 6 and tempo 125 are what a MOD player starts with, and no cell written below sets
    // others, so a song asking for anything else would play wrongly.
    if (song.speed != 6 || song.tempo != 125) throw DataError(where + ": a MOD song plays at speed 6, tempo 125");
    ModBuilder mod;
    // Players read the channel count from this tag: "M.K." stands for four channels, "8CHN" for
    // eight.
    mod.id = song.channels == 8 ? "8CHN" : "M.K.";
    mod.channels = song.channels;
    mod.title = "Orvinax";
    for (const auto& [number, ins] : song.instruments) {
        // Instruments count from 1 in the song and in the cells, but from 0 in this table.
        ModSampleSpec& sample = mod.samples[number - 1];
        for (float v : synthesise(ins, uint64_t(number) * 977))
            sample.data.push_back(int8_t(std::lround(v * 90)));
        sample.volume = ins.volume;
        if (looped(ins.wave)) sample.loop_length = ins.length;
    }
    for (size_t p = 0; p < song.patterns.size(); ++p) {
        for (int row = 0; row < SONG_ROWS; ++row)
            for (const SongChannelLine& line : song.patterns[p]) {
                const int cell = cell_at(line, row);
                // A MOD has no key-off, so a stop is written as effect C, set volume, with volume
                // 0 and neither sample nor period.
                if (cell == SONG_CELL_STOP) mod.cell(int(p), row, line.channel, 0, 0, 0xC, 0);
                if (cell < 0) continue;
                if (cell < 12 || cell >= 48) throw DataError(where + ": a MOD note lies in octaves 1 to 3");
                // The period halves with each octave: cell 24 gives 428, cell 36 gives 214, and
                // the limits 12 and 47 give 856 and 113.
                const int period = int(std::lround(428.0 * std::pow(2.0, -(cell - MOD_REFERENCE_NOTE) / 12.0)));
                // Effect C goes with every note, so the channel line's volume replaces the
                // sample's own.
                mod.cell(int(p), row, line.channel, line.instrument, period, 0xC, line.volume);
            }
    }
    mod.song_length = int(song.order.size());
    mod.orders = std::vector<uint8_t>(song.order.begin(), song.order.end());
    return mod.bytes();
}

std::vector<uint8_t> build_xm(const Song& song)
{
    XmBuilder xm;
    xm.channels = song.channels;
    xm.flags = 0;  // Amiga periods
    // The names cross here: XM's tempo field holds the ticks per row, which the song calls speed,
    // and its bpm field holds the song's tempo.
    xm.tempo = song.speed;
    xm.bpm = song.tempo;
    xm.song_length = int(song.order.size());
    xm.orders = std::vector<uint8_t>(song.order.begin(), song.order.end());
    // The map is sorted, so its last key is the highest number. Sizing by it instead of by the
    // count keeps each instrument at its own number, with empty slots for the gaps. The song must
    // have at least one instrument.
    const int instrument_count = song.instruments.rbegin()->first;
    xm.instruments.resize(size_t(instrument_count));
    for (const auto& [number, ins] : song.instruments) {
        XmInstrumentSpec& spec = xm.instruments[size_t(number - 1)];
        std::vector<int16_t> values;
        for (float v : synthesise(ins, uint64_t(number) * 1231)) values.push_back(int16_t(std::lround(v * 16000)));
        XmSampleSpec sample;
        sample.data = xm_delta16(values);
        // Bit 0x10 marks 16-bit data and bit 1 a forward loop.
        sample.type = 0x10 | (looped(ins.wave) ? 1 : 0);
        if (looped(ins.wave)) sample.loop_length = int(sample.data.size());
        sample.volume = ins.volume;
        spec.samples.push_back(sample);
        spec.volume_envelope.points = ins.envelope;
        // Bit 1 switches the envelope on and bit 2 its sustain point: points with a sustain give
        // 3, points alone 1, no points 0.
        spec.volume_envelope.type = ins.envelope.empty() ? 0 : 1 | (ins.sustain >= 0 ? 2 : 0);
        // A negative sustain means none; the 0 stored for it has no effect, as the sustain bit is
        // then clear.
        spec.volume_envelope.sustain = std::max(0, ins.sustain);
        spec.fadeout = ins.fadeout;
    }
    for (const std::vector<SongChannelLine>& lines : song.patterns) {
        XmPatternSpec pattern;
        pattern.cells.resize(size_t(SONG_ROWS * song.channels));
        for (int row = 0; row < SONG_ROWS; ++row)
            for (const SongChannelLine& line : lines) {
                const int cell = cell_at(line, row);
                // Cells lie row by row: with 8 channels, row 2 of channel 3 is cell 19.
                XmCell& c = pattern.cells[size_t(row * song.channels + line.channel)];
                if (cell == SONG_CELL_STOP) c.note = XM_NOTE_OFF;
                if (cell < 0) continue;
                // XM notes start at 1, so cell 0 becomes note 1.
                c.note = cell + 1;
                c.instrument = line.instrument;
                // Volume column values from 0x10 to 0x50 set volumes 0 to 64: a volume of 40 is
                // written as 0x38.
                c.volume = 0x10 + line.volume;
            }
        xm.patterns.push_back(pattern);
    }
    return xm.bytes();
}

} // namespace

void make_music(const std::filesystem::path& source, const DataTree& out)
{
    for (const std::string& name : sorted_files(source / "music")) {
        const std::filesystem::path path = source / "music" / name;
        const std::vector<uint8_t> text = read_source(path);
        Song song;
        std::string error;
        if (!song_parse(std::string(text.begin(), text.end()), song, error)) throw DataError(path.string() + ": " + error);
        std::string stem = std::filesystem::path(name).stem().string();
        // The character is taken as unsigned because toupper is undefined for negative values,
        // which accented letters can give in a plain char.
        std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        // Any format but "xm" is built as a MOD. Only build_mod takes the path, for the errors it
        // throws itself.
        out.write("data/music/" + stem + ".ZIK", song.format == "xm" ? build_xm(song) : build_mod(song, path.string()));
    }
}
