#pragma once
// The clocks: the performance counter and the multimedia library's millisecond time.
// Every clock of the layer reads one source, the monotonic clock or, in tests, a
// virtual clock that only the test advances.

#include <win32/base.h>

using MMRESULT = UINT;

inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

// The performance counter: counts since the clock's start at QueryPerformanceFrequency
// counts per second (10,000,000). FALSE, with 0 stored, when there is no counter.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
// The counts per second of QueryPerformanceCounter; FALSE, with 0 stored, without a counter.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Milliseconds since the clock's start plus the configured start offset, modulo 2^32.
DWORD WINAPI timeGetTime();
// Asks for a timer resolution of the given milliseconds (1 to 1000); TIMERR_NOCANDO
// for another period. The layer only counts the requests.
MMRESULT WINAPI timeBeginPeriod(UINT period);
// Ends a request of timeBeginPeriod; TIMERR_NOCANDO when none with the period is open.
MMRESULT WINAPI timeEndPeriod(UINT period);

// Plays a sound: with SND_MEMORY the name points at a RIFF WAVE image in memory (PCM of
// 8 or 16 bits, one or two channels, 1 Hz to 384 kHz), played through the layer's mixer;
// the layer plays no sound files by name. A null name stops the sound that plays.
// SND_ASYNC returns at once, SND_SYNC when the sound has played; SND_NOSTOP refuses
// (FALSE) while another sound of sndPlaySoundA plays. FALSE for a malformed image.
inline constexpr UINT SND_SYNC = 0x0000;
inline constexpr UINT SND_ASYNC = 0x0001;
inline constexpr UINT SND_NODEFAULT = 0x0002;
inline constexpr UINT SND_MEMORY = 0x0004;
inline constexpr UINT SND_NOSTOP = 0x0010;
// TRUE when the sound plays (or, with a null name, stopped); FALSE as said above.
BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags);
