#include "sound/music_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_report.h"
#include "platform/win32/win_files.h"

// Larger files are not modules this game ships: they are refused.
#define MUSIC_FILE_MAX_BYTES (64u << 20)

int music_is_xm(const char* path)
{
    FILE* file = win_fopen(path, "rb");
    if (!file)
        return 0;
    char head[17] = {0};
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got >= 10 && std::memcmp(head, "Extended M", 10) == 0 ? 1 : 0;
}

static int music_read_with(const char* path, MusicModule* module,
                           int (*parse)(const uint8_t*, size_t, MusicModule*))
{
    std::vector<uint8_t> bytes;
    std::string fault;
    if (!win_read_file(path, bytes, MUSIC_FILE_MAX_BYTES, &fault)) {
        load_report(path, fault + ": that song stays silent");
        std::memset(module, 0, sizeof *module);
        return 0;
    }
    return parse(bytes.data(), bytes.size(), module);
}

int music_mod_read(const char* path, MusicModule* module)
{
    return music_read_with(path, module, music_mod_parse);
}

int music_xm_read(const char* path, MusicModule* module)
{
    return music_read_with(path, module, music_xm_parse);
}

static void music_sample_free(MusicSample* sample)
{
    std::free(sample->data);
    sample->data = nullptr;
}

static void music_instrument_free(MusicInstrument* instrument)
{
    if (instrument->samples) {
        for (int s = 0; s < instrument->sample_count; s++)
            music_sample_free(&instrument->samples[s]);
        std::free(instrument->samples);
    }
    std::memset(instrument, 0, sizeof *instrument);
}

void music_module_free(MusicModule* module)
{
    if (!module)
        return;
    if (module->patterns) {
        for (int p = 0; p < module->pattern_count; p++)
            for (int c = 0; c < MUSIC_MAX_CHANNELS; c++)
                std::free(module->patterns[p].channels[c]);
        std::free(module->patterns);
    }
    for (MusicSample& sample : module->mod_samples)
        music_sample_free(&sample);
    if (module->instruments) {
        for (int i = 0; i <= module->instrument_count; i++)
            music_instrument_free(&module->instruments[i]);
        std::free(module->instruments);
    }
    std::memset(module, 0, sizeof *module);
}
