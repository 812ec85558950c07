// DirectSound 8 as the sound code calls it: device enumeration and creation,
// cooperative level, static and looping buffers with Lock/Unlock, Play/Stop,
// the play cursor and Restore. Our own declarations with DirectSound's names,
// values and semantics; the buffers are mixed in software into one SDL2 audio
// device (44,100 Hz, stereo, 16-bit).
#pragma once

#include "platform/win32/win_types.h"

#define DS_OK S_OK
#define DSERR_GENERIC E_FAIL
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_NOINTERFACE E_NOINTERFACE
#define DSERR_ALLOCATED ((HRESULT)0x8878000Au)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032u)
#define DSERR_BADFORMAT ((HRESULT)0x88780064u)
#define DSERR_NODRIVER ((HRESULT)0x88780078u)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096u)

#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000

#define DSBPLAY_LOOPING 0x00000001

#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004

#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
typedef WAVEFORMATEX* LPWAVEFORMATEX;

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

extern const GUID IID_IDirectSoundBuffer;
extern const GUID IID_IDirectSoundBuffer8;

struct DirectSoundVoice;

// A sound buffer. IDirectSoundBuffer8 is the same object seen through its
// newer interface: QueryInterface hands out the same record with one more
// reference, and the record goes away with its last Release.
struct IDirectSoundBuffer {
    ULONG AddRef();
    ULONG Release();
    HRESULT QueryInterface(REFIID iid, LPVOID* object);
    HRESULT GetCurrentPosition(DWORD* play_cursor, DWORD* write_cursor);
    HRESULT GetStatus(DWORD* status);
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                 DWORD flags);
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2);
    // Plays from the current position; a buffer already playing only takes
    // the new looping flag.
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT SetCurrentPosition(DWORD position);
    // Stops where it stands: the next Play goes on from there. A buffer that
    // plays to its end without looping stops and returns to 0.
    HRESULT Stop();
    HRESULT Restore();

    DirectSoundVoice* voice = nullptr;

protected:
    IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSoundBuffer8 : IDirectSoundBuffer {
    IDirectSoundBuffer8() = default;
};
typedef IDirectSoundBuffer8* LPDIRECTSOUNDBUFFER8;

struct IDirectSound8 {
    ULONG AddRef();
    ULONG Release();
    // PCM, 1 or 2 channels, 16-bit, 44,100 Hz; other formats give
    // DSERR_BADFORMAT, a primary buffer DSERR_INVALIDCALL.
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer);
    HRESULT SetCooperativeLevel(HWND window, DWORD level);

    ULONG refs = 1;
};
typedef IDirectSound8* LPDIRECTSOUND8;

typedef BOOL(CALLBACK* LPDSENUMCALLBACKA)(GUID* guid, LPCSTR description, LPCSTR module, LPVOID context);

// Calls back first for the primary driver (null GUID), then once per output
// device, until the callback returns FALSE.
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context);

// Opens the default output (device null). One device at a time:
// DSERR_ALLOCATED while another is open; DSERR_NODRIVER without audio.
HRESULT DirectSoundCreate8(const GUID* device, LPDIRECTSOUND8* sound, void* outer);
