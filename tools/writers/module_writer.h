// Module files: a MOD and an XM builder that lay out the published formats
// byte by byte, for the game's songs and the sound tests' fixtures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ModSampleSpec {
    std::vector<int8_t> data; // even length
    int finetune = 0;         // 0..15 as stored
    int volume = 64;
    int loop_start = 0;       // bytes, even
    int loop_length = 0;      // bytes, even
};

struct ModBuilder {
    std::string title = "fixture";  // at most 20 bytes
    std::string id = "M.K.";
    int channels = 4;
    int song_length = 1;
    std::vector<uint8_t> orders = {0};
    std::vector<std::vector<uint8_t>> patterns; // 64 rows x channels x 4 bytes
    ModSampleSpec samples[31];

    void cell(int pattern, int row, int channel, int sample, int period, int effect, int param)
    {
        while (int(patterns.size()) <= pattern)
            patterns.emplace_back(size_t(64 * channels * 4), 0);
        uint8_t* c = &patterns[size_t(pattern)][size_t((row * channels + channel) * 4)];
        c[0] = uint8_t((sample & 0xF0) | ((period >> 8) & 0x0F));
        c[1] = uint8_t(period & 0xFF);
        c[2] = uint8_t(((sample & 0x0F) << 4) | (effect & 0x0F));
        c[3] = uint8_t(param);
    }

    std::vector<uint8_t> bytes()
    {
        std::vector<uint8_t> out(20, 0);
        std::memcpy(out.data(), title.data(), std::min<size_t>(title.size(), 20));
        for (const ModSampleSpec& s : samples) {
            size_t at = out.size();
            out.resize(at + 30, 0);
            uint8_t* h = &out[at];
            int words = int(s.data.size() / 2);
            h[22] = uint8_t(words >> 8);
            h[23] = uint8_t(words);
            h[24] = uint8_t(s.finetune);
            h[25] = uint8_t(s.volume);
            h[26] = uint8_t((s.loop_start / 2) >> 8);
            h[27] = uint8_t(s.loop_start / 2);
            h[28] = uint8_t((s.loop_length / 2) >> 8);
            h[29] = uint8_t(s.loop_length / 2);
        }
        out.push_back(uint8_t(song_length));
        out.push_back(127);
        for (int i = 0; i < 128; i++)
            out.push_back(i < int(orders.size()) ? orders[size_t(i)] : 0);
        out.insert(out.end(), id.begin(), id.begin() + 4);
        int highest = 0;
        for (int i = 0; i < song_length && i < 128; i++)
            highest = std::max(highest, int(i < int(orders.size()) ? orders[size_t(i)] : 0));
        while (int(patterns.size()) <= highest)
            patterns.emplace_back(size_t(64 * channels * 4), 0);
        for (int p = 0; p <= highest; p++)
            out.insert(out.end(), patterns[size_t(p)].begin(), patterns[size_t(p)].end());
        for (const ModSampleSpec& s : samples)
            for (int8_t v : s.data)
                out.push_back(uint8_t(v));
        return out;
    }
};

struct XmCell {
    int note = 0; // 0 none, 1..96, 97 key off
    int instrument = 0;
    int volume = 0;
    int effect = 0;
    int param = 0;
};

struct XmSampleSpec {
    std::vector<uint8_t> data; // delta-coded bytes as stored
    int loop_start = 0;        // bytes
    int loop_length = 0;       // bytes
    int volume = 64;
    int finetune = 0;
    int type = 0;              // bits 0-1 loop, bit 4 16-bit
    int panning = 128;
    int relative_note = 0;
};

struct XmEnvelopeSpec {
    std::vector<std::pair<int, int>> points;
    int sustain = 0;
    int loop_start = 0;
    int loop_end = 0;
    int type = 0;
};

struct XmInstrumentSpec {
    std::vector<XmSampleSpec> samples;
    uint8_t keymap[96] = {};
    XmEnvelopeSpec volume_envelope;
    XmEnvelopeSpec pan_envelope;
    int fadeout = 0;
};

struct XmPatternSpec {
    int rows = 64;
    std::vector<uint8_t> packed; // used as is when not empty
    std::vector<XmCell> cells;   // rows x channels, packed in full form
};

inline void xm_put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void xm_put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Delta coding of 8-bit values, as the format stores them.
inline std::vector<uint8_t> xm_delta8(const std::vector<int8_t>& values)
{
    std::vector<uint8_t> out;
    int8_t previous = 0;
    for (int8_t v : values) {
        out.push_back(uint8_t(int8_t(v - previous)));
        previous = v;
    }
    return out;
}

// Delta coding of 16-bit values, stored little-endian.
inline std::vector<uint8_t> xm_delta16(const std::vector<int16_t>& values)
{
    std::vector<uint8_t> out;
    int16_t previous = 0;
    for (int16_t v : values) {
        const uint16_t delta = uint16_t(uint16_t(v) - uint16_t(previous));
        out.push_back(uint8_t(delta & 0xFF));
        out.push_back(uint8_t(delta >> 8));
        previous = v;
    }
    return out;
}

struct XmBuilder {
    int channels = 2;
    int song_length = 1;
    int restart = 0;
    int flags = 0;
    int tempo = 6;
    int bpm = 125;
    std::vector<uint8_t> orders = {0};
    std::vector<XmPatternSpec> patterns;
    std::vector<XmInstrumentSpec> instruments;

    XmCell& cell(int pattern, int row, int channel)
    {
        XmPatternSpec& p = patterns[size_t(pattern)];
        p.cells.resize(size_t(p.rows * channels));
        return p.cells[size_t(row * channels + channel)];
    }

    std::vector<uint8_t> bytes() const
    {
        const char* id = "Extended Module: ";
        std::vector<uint8_t> out(id, id + 17);
        out.resize(out.size() + 20, 0);
        out.push_back(0x1A);
        out.resize(out.size() + 20, 0);
        xm_put16(out, 0x0104);
        xm_put32(out, 276);
        xm_put16(out, song_length);
        xm_put16(out, restart);
        xm_put16(out, channels);
        xm_put16(out, int(patterns.size()));
        xm_put16(out, int(instruments.size()));
        xm_put16(out, flags);
        xm_put16(out, tempo);
        xm_put16(out, bpm);
        for (int i = 0; i < 256; i++)
            out.push_back(i < int(orders.size()) ? orders[size_t(i)] : 0);
        for (const XmPatternSpec& p : patterns) {
            std::vector<uint8_t> packed = p.packed;
            if (packed.empty() && !p.cells.empty()) {
                for (const XmCell& c : p.cells) {
                    // Full form: a note byte (or a mask naming the four others) and four bytes.
                    packed.push_back(uint8_t(c.note ? c.note : 0x80 | 0x1E));
                    packed.push_back(uint8_t(c.instrument));
                    packed.push_back(uint8_t(c.volume));
                    packed.push_back(uint8_t(c.effect));
                    packed.push_back(uint8_t(c.param));
                }
            }
            xm_put32(out, 9);
            out.push_back(0);
            xm_put16(out, p.rows);
            xm_put16(out, int(packed.size()));
            out.insert(out.end(), packed.begin(), packed.end());
        }
        for (const XmInstrumentSpec& ins : instruments) {
            bool any = !ins.samples.empty();
            xm_put32(out, any ? 263 : 29);
            out.resize(out.size() + 22, 0);
            out.push_back(0);
            xm_put16(out, int(ins.samples.size()));
            if (!any)
                continue;
            xm_put32(out, 40);
            out.insert(out.end(), ins.keymap, ins.keymap + 96);
            for (const XmEnvelopeSpec* e : {&ins.volume_envelope, &ins.pan_envelope})
                for (int i = 0; i < 12; i++) {
                    xm_put16(out, i < int(e->points.size()) ? e->points[size_t(i)].first : 0);
                    xm_put16(out, i < int(e->points.size()) ? e->points[size_t(i)].second : 0);
                }
            out.push_back(uint8_t(ins.volume_envelope.points.size()));
            out.push_back(uint8_t(ins.pan_envelope.points.size()));
            out.push_back(uint8_t(ins.volume_envelope.sustain));
            out.push_back(uint8_t(ins.volume_envelope.loop_start));
            out.push_back(uint8_t(ins.volume_envelope.loop_end));
            out.push_back(uint8_t(ins.pan_envelope.sustain));
            out.push_back(uint8_t(ins.pan_envelope.loop_start));
            out.push_back(uint8_t(ins.pan_envelope.loop_end));
            out.push_back(uint8_t(ins.volume_envelope.type));
            out.push_back(uint8_t(ins.pan_envelope.type));
            out.resize(out.size() + 4, 0); // vibrato
            xm_put16(out, ins.fadeout);
            xm_put16(out, 0);
            out.resize(out.size() + 20, 0); // to the 263-byte header
            for (const XmSampleSpec& s : ins.samples) {
                xm_put32(out, uint32_t(s.data.size()));
                xm_put32(out, uint32_t(s.loop_start));
                xm_put32(out, uint32_t(s.loop_length));
                out.push_back(uint8_t(s.volume));
                out.push_back(uint8_t(int8_t(s.finetune)));
                out.push_back(uint8_t(s.type));
                out.push_back(uint8_t(s.panning));
                out.push_back(uint8_t(int8_t(s.relative_note)));
                out.push_back(0);
                out.resize(out.size() + 22, 0);
            }
            for (const XmSampleSpec& s : ins.samples)
                out.insert(out.end(), s.data.begin(), s.data.end());
        }
        return out;
    }
};
