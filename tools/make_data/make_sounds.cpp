// Sound effects synthesised from the recipes of sounds.txt (its header says
// what a line holds).
#include "tools/make_data/data_random.h"
#include "tools/make_data/make_data.h"
#include "tools/writers/sound_writer.h"

#include <cmath>
#include <sstream>

namespace {

constexpr int RATE = 44100;
constexpr double TWO_PI = 6.283185307179586;
// After scaling, the loudest sample of a sound is 0.7 * 32767, rounded to 22937.
constexpr float PEAK = 0.7f;  // -3 dBFS
constexpr int OGG_SERIAL = 4101;

// One line of the recipe file. The fields up to end_hz are required; the others keep these
// defaults when their key is absent, and a filter of 1 leaves the wave unfiltered.
struct Recipe {
    std::string name, format, wave;
    int ms = 0;
    double start_hz = 0, end_hz = 0;
    double attack_ms = 8;
    std::vector<int> arp;
    int step_ms = 0;
    double filter = 1;
};

Recipe parse_recipe(const std::string& line, const std::string& where)
{
    std::istringstream in(line);
    Recipe r;
    if (!(in >> r.name >> r.format >> r.wave >> r.ms >> r.start_hz >> r.end_hz)) throw DataError(where + ": incomplete recipe");
    if (r.format != "wav" && r.format != "ogg") throw DataError(where + ": format " + r.format);
    if (r.wave != "sine" && r.wave != "square" && r.wave != "saw" && r.wave != "noise" && r.wave != "bell")
        throw DataError(where + ": wave " + r.wave);
    // The pitches must be above zero because the glide divides by one and raises their ratio to a
    // power. The lower length limit matches the 15 ms fade at the end of a sound.
    if (r.ms < 15 || r.ms > 2500 || r.start_hz <= 0 || r.end_hz <= 0) throw DataError(where + ": length or pitch out of range");
    for (std::string word; in >> word;) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) throw DataError(where + ": " + word + " is not key=value");
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "attack") r.attack_ms = std::stod(value);
        else if (key == "step") r.step_ms = std::stoi(value);
        else if (key == "filter") r.filter = std::stod(value);
        else if (key == "arp") {
            // "arp=0,4,7" becomes three offsets in semitones from the gliding pitch.
            std::istringstream steps(value);
            for (std::string s; std::getline(steps, s, ',');) r.arp.push_back(std::stoi(s));
        } else throw DataError(where + ": unknown key " + key);
    }
    // Checked after the loop because the keys may come in any order. A zero step would make
    // synthesise divide by zero.
    if (!r.arp.empty() && r.step_ms <= 0) throw DataError(where + ": arp without step");
    return r;
}

// Builds the wave in doubles, one sample at a time through pitch, oscillator, filter and envelope,
// then scales the whole sound to PEAK. The scaling needs a second pass, since the peak is known
// only at the end.
std::vector<int16_t> synthesise(const Recipe& r, uint64_t seed)
{
    const int count = r.ms * RATE / 1000;
    std::vector<double> wave(count);
    DataRandom random(seed);
    double phase = 0, held = 0, low = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        // The glide is even in musical intervals, not in hertz: from 440 to 880 it passes 622
        // halfway.
        double hz = r.start_hz * std::pow(r.end_hz / r.start_hz, t);
        if (!r.arp.empty()) {
            // With a step of 60 ms a note lasts 2646 samples. The cap holds the last note until
            // the sound ends, so a short list never reads past its end.
            const size_t note = std::min<size_t>(static_cast<size_t>(i / (r.step_ms * RATE / 1000)), r.arp.size() - 1);
            hz *= std::pow(2.0, r.arp[note] / 12.0);
        }
        const double before = phase;
        // Adding up the phase, rather than computing it from i, keeps the wave continuous while
        // the pitch changes.
        phase = std::fmod(phase + hz / RATE, 1.0);
        double v;
        if (r.wave == "sine") v = std::sin(TWO_PI * phase);
        else if (r.wave == "square") v = phase < 0.5 ? 1 : -1;
        else if (r.wave == "saw") v = 2 * phase - 1;
        else if (r.wave == "bell") v = std::sin(TWO_PI * phase) + 0.5 * std::sin(TWO_PI * phase * 2.76);
        else {
            // A smaller phase than before means it wrapped. Until the first wrap held is 0, so the
            // noise starts with only the small jitter.
            if (phase < before) held = random.unit() * 2 - 1;  // new value once per period
            v = held + (random.unit() * 2 - 1) * 0.3;
        }
        // A one-pole low-pass: with filter 0.1 the output moves a tenth of the way towards v at
        // each sample.
        low += r.filter * (v - low);
        // Rise over the attack, then decay; the ends fade so nothing clicks.
        const double ms = i * 1000.0 / RATE, left = (count - i) * 1000.0 / RATE;
        // The first millisecond is silent. With an attack of 8 ms, rise is 0.5 at 5 ms, and
        // squaring it below gives 0.25.
        const double rise = ms < 1 ? 0 : std::min(1.0, (ms - 1) / r.attack_ms);
        const double fall = std::min(1.0, left / 15.0);
        double envelope = rise * rise * fall * fall;
        // Arpeggios keep their level so the late notes stay audible; other sounds decay to about
        // 0.05.
        if (r.arp.empty()) envelope *= std::exp(-3.0 * t);
        wave[i] = low * envelope;
    }
    // The tiny start value keeps the division below defined for a silent wave.
    double peak = 1e-9;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(std::lround(wave[i] / peak * PEAK * 32767));
    return samples;
}

} // namespace

void make_sounds(const std::filesystem::path& source, const DataTree& out)
{
    const std::filesystem::path path = source / "sounds.txt";
    const std::vector<uint8_t> bytes = read_source(path);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    int number = 0;
    for (std::string line; std::getline(text, line);) {
        // Counted before comments are skipped, so errors name the real line. The number is also
        // the noise seed, so moving a recipe to another line changes its seed.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const Recipe r = parse_recipe(line, path.string() + ":" + std::to_string(number));
        const std::vector<int16_t> samples = synthesise(r, static_cast<uint64_t>(number));
        out.write("data/sound/" + r.name + ".SND",
                  r.format == "wav" ? wave_file(samples, 1, RATE) : ogg_vorbis_file(samples, 1, RATE, 0.4f, OGG_SERIAL));
    }
}
