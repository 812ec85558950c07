// What SDL's disk driver writes is what the mixer produced.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_output.h"

namespace {

std::vector<int16_t> read_samples(const std::string& path)
{
    std::vector<int16_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int16_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 2, 4096, f)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    std::fclose(f);
    return out;
}

TEST(DirectSoundDiskOutput, WritesTheMixedFrames)
{
    std::string path = ::testing::TempDir() + "dsound_disk_output.raw";
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    IDirectSound8* device = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    // A ramp no silence or clipping can imitate.
    std::vector<int16_t> ramp(2000);
    for (size_t i = 0; i < ramp.size(); i++)
        ramp[i] = int16_t(1000 + int(i));
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_STATIC, DWORD(ramp.size() * 2), 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    LPVOID p1;
    DWORD b1;
    ASSERT_EQ(buffer->Lock(0, desc.dwBufferBytes, &p1, &b1, nullptr, nullptr, 0), DS_OK);
    std::copy(ramp.begin(), ramp.end(), static_cast<int16_t*>(p1));
    buffer->Unlock(p1, b1, nullptr, 0);
    buffer->Play(0, 0, 0);
    DWORD status = DSBSTATUS_PLAYING;
    for (int i = 0; i < 500 && (status & DSBSTATUS_PLAYING); i++) {
        dsound_wait_render(20);
        buffer->GetStatus(&status);
    }
    dsound_wait_render(20);
    buffer->Release();
    device->Release();
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(status & DSBSTATUS_PLAYING, 0u);

    std::vector<int16_t> written = read_samples(path);
    std::vector<int16_t> expected;
    for (int16_t v : ramp) {
        expected.push_back(v);
        expected.push_back(v);
    }
    auto at = std::search(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_NE(at, written.end()) << "the ramp, duplicated on both sides, is in the output file";
    std::remove(path.c_str());
}

} // namespace
