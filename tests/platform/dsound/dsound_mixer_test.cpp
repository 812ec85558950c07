// The stand-in's buffers and mixer, driven by hand (manual output).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_output.h"

namespace {

struct ManualDevice : ::testing::Test {
    IDirectSound8* device = nullptr;
    void SetUp() override
    {
        dsound_set_manual_output(1);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    }
    void TearDown() override
    {
        device->Release();
        dsound_set_manual_output(0);
    }
    IDirectSoundBuffer8* make(int channels, const std::vector<int16_t>& samples)
    {
        WAVEFORMATEX format = {WAVE_FORMAT_PCM, WORD(channels), 44100, DWORD(44100 * 2 * channels),
                               WORD(2 * channels), 16, 0};
        DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_STATIC, DWORD(samples.size() * 2), 0, &format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        IDirectSoundBuffer8* buffer8 = nullptr;
        EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<LPVOID*>(&buffer8)), DS_OK);
        buffer->Release();
        LPVOID p1;
        LPVOID p2;
        DWORD b1;
        DWORD b2;
        EXPECT_EQ(buffer8->Lock(0, DWORD(samples.size() * 2), &p1, &b1, &p2, &b2, 0), DS_OK);
        std::memcpy(p1, samples.data(), b1);
        buffer8->Unlock(p1, b1, p2, b2);
        return buffer8;
    }
    std::vector<int16_t> pull(int frames)
    {
        std::vector<int16_t> out(size_t(2 * frames));
        dsound_render(out.data(), frames);
        return out;
    }
};

TEST_F(ManualDevice, MonoPlaysOnBothSidesThenStopsAndRewinds)
{
    IDirectSoundBuffer8* b = make(1, {100, 200, 300});
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(pull(4), (std::vector<int16_t>{100, 100, 200, 200, 300, 300, 0, 0}));
    DWORD status = 1;
    DWORD cursor = 9;
    b->GetStatus(&status);
    b->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(cursor, 0u);
    b->Release();
}

TEST_F(ManualDevice, StopKeepsThePositionAndLoopingWraps)
{
    IDirectSoundBuffer8* b = make(2, {1, -1, 2, -2, 3, -3});
    b->Play(0, 0, DSBPLAY_LOOPING);
    pull(2);
    b->Stop();
    EXPECT_EQ(pull(1), (std::vector<int16_t>{0, 0}));
    DWORD cursor = 0;
    b->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 8u);
    b->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(pull(3), (std::vector<int16_t>{3, -3, 1, -1, 2, -2}));
    b->Release();
}

TEST_F(ManualDevice, SumsClipAfterEveryAddition)
{
    IDirectSoundBuffer8* a = make(1, {30000, 30000});
    IDirectSoundBuffer8* b = make(1, {10000, -10000});
    IDirectSoundBuffer8* c = make(1, {-20000, -20000});
    a->Play(0, 0, 0);
    b->Play(0, 0, 0);
    c->Play(0, 0, 0);
    // 30000 + 10000 clips to 32767 before -20000 is added.
    EXPECT_EQ(pull(2), (std::vector<int16_t>{12767, 12767, 0, 0}));
    a->Release();
    b->Release();
    c->Release();
}

TEST_F(ManualDevice, LockWrapsIntoTwoParts)
{
    IDirectSoundBuffer8* b = make(2, std::vector<int16_t>(8, 0));
    LPVOID p1;
    LPVOID p2;
    DWORD b1;
    DWORD b2;
    ASSERT_EQ(b->Lock(12, 8, &p1, &b1, &p2, &b2, 0), DS_OK);
    EXPECT_EQ(b1, 4u);
    EXPECT_EQ(b2, 4u);
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 12);
    b->Unlock(p1, b1, p2, b2);
    EXPECT_EQ(b->Lock(16, 4, &p1, &b1, &p2, &b2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 17, &p1, &b1, &p2, &b2, 0), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(ManualDevice, RefusesFormatsItCannotMixAndASecondDevice)
{
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_STATIC, 64, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_BADFORMAT);
    format = {WAVE_FORMAT_PCM, 1, 44100, 44100, 1, 8, 0};
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_BADFORMAT);
    format = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    desc.dwBufferBytes = DSBSIZE_MAX + 1u;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer, nullptr);
    IDirectSound8* second = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &second, nullptr), DSERR_ALLOCATED);
}

TEST_F(ManualDevice, PausedOutputIsSilentAndHoldsTheCursor)
{
    IDirectSoundBuffer8* b = make(1, {5, 6, 7});
    b->Play(0, 0, 0);
    dsound_pause_output(1);
    EXPECT_EQ(pull(2), (std::vector<int16_t>{0, 0, 0, 0}));
    dsound_pause_output(0);
    EXPECT_EQ(pull(1), (std::vector<int16_t>{5, 5}));
    b->Release();
}

BOOL CALLBACK count_entries(GUID* guid, LPCSTR, LPCSTR, LPVOID context)
{
    static_cast<std::vector<bool>*>(context)->push_back(guid != nullptr);
    return TRUE;
}

TEST(DirectSoundEnumerate, PrimaryDriverComesFirstWithoutGuid)
{
    dsound_set_manual_output(1);
    std::vector<bool> entries;
    EXPECT_EQ(DirectSoundEnumerateA(count_entries, &entries), DS_OK);
    dsound_set_manual_output(0);
    EXPECT_EQ(entries, (std::vector<bool>{false, true}));
}

} // namespace
