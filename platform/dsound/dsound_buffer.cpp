// The sound buffer interface over one mixer voice.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dsound/dsound_mixer.h"

const GUID IID_IDirectSoundBuffer = {0x279afa85u, 0x4981, 0x11ce, {0xa5, 0x21, 0x00, 0x20, 0xaf, 0x0b, 0xe5, 0x60}};
const GUID IID_IDirectSoundBuffer8 = {0x6825a449u, 0x7524, 0x4d82, {0x92, 0x0f, 0x50, 0xe3, 0x6a, 0xb3, 0xab, 0x1e}};

ULONG IDirectSoundBuffer::AddRef()
{
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    return ++voice->refs;
}

ULONG IDirectSoundBuffer::Release()
{
    {
        std::lock_guard<std::mutex> hold(g_dsound.lock);
        if (--voice->refs > 0)
            return voice->refs;
        std::vector<DirectSoundVoice*>& voices = g_dsound.voices;
        voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
    }
    std::free(voice->data);
    delete voice;
    delete static_cast<IDirectSoundBuffer8*>(this);
    return 0;
}

HRESULT IDirectSoundBuffer::QueryInterface(REFIID iid, LPVOID* object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (std::memcmp(&iid, &IID_IDirectSoundBuffer8, sizeof(GUID)) != 0 &&
        std::memcmp(&iid, &IID_IDirectSoundBuffer, sizeof(GUID)) != 0)
        return DSERR_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectSoundBuffer8*>(this);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* play_cursor, DWORD* write_cursor)
{
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    if (play_cursor)
        *play_cursor = voice->position;
    // The mixer reads ahead by about 10 ms.
    if (write_cursor)
        *write_cursor = (voice->position + 441 * voice->block_align) % voice->size;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    *status = (voice->playing ? DSBSTATUS_PLAYING : 0) | (voice->playing && voice->looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2,
                                 DWORD* bytes2, DWORD flags)
{
    if (!part1 || !bytes1)
        return DSERR_INVALIDPARAM;
    DWORD size = voice->size;
    if (flags & DSBLOCK_FROMWRITECURSOR)
        GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    DWORD first = std::min(bytes, size - offset);
    *part1 = voice->data + offset;
    *bytes1 = first;
    if (part2)
        *part2 = bytes > first ? voice->data : nullptr;
    if (bytes2)
        *bytes2 = bytes > first ? bytes - first : 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2)
{
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    voice->looping = (flags & DSBPLAY_LOOPING) != 0;
    voice->playing = true;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position)
{
    if (position >= voice->size)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    voice->position = position - position % voice->block_align;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop()
{
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    voice->playing = false;
    return DS_OK;
}

// Our buffers live in memory that is never taken away.
HRESULT IDirectSoundBuffer::Restore()
{
    return DS_OK;
}
