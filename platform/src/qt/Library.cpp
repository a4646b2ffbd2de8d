// The library routines: start-up and version, the last error, memory handles and
// the test levers of the movie services.

#include "qt/Model.h"

#include "clock/Clock.h"
#include "core/Settings.h"

#include <plat/test.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

namespace plat::qt {

namespace {

constexpr long kVersion = 0x04108000;
// Handles larger than this are refused as a failed allocation.
constexpr QT::Size kMaxHandleSize = QT::Size(1) << 30;

struct Failure {
    QT::OSErr error = 0;
    int count = 0;
    // Calls that still succeed before the failures.
    int after = 0;
};

struct State {
    QT::OSErr lastError = QT::noErr;
    std::string refusal;
    QT::OSErr memError = QT::noErr;
    bool initialised = false;
    bool entered = false;
    long version = kVersion;
    std::map<std::string, Failure> failures;
    std::vector<QT::Movie> movies;
    std::vector<QT::MovieController> controllers;
    std::vector<QT::GWorldPtr> worlds;
};

State& Current()
{
    // Never destroyed (core/Process.h).
    static State& state = *new State;
    return state;
}

void Reset()
{
    auto& state = Current();
    // What a test left is disposed of.
    state.failures.clear();
    // The failures are cleared first so that none can hit the disposal below. Each loop ends only
    // because disposing of an object takes it off its list. Controllers go before the movies they
    // point to, and movies before the worlds they draw into.
    while (!state.controllers.empty())
        QT::DisposeMovieController(state.controllers.back());
    while (!state.movies.empty())
        QT::DisposeMovie(state.movies.back());
    while (!state.worlds.empty())
        QT::DisposeGWorld(state.worlds.back());
    // Also puts back the version and wipes errors set during the disposal.
    state = State {};
}

bool const s_registered = (RegisterReset(Reset), true);

// A handle's block: the pointer the handle points at comes first.
struct HandleBlock {
    char* data = nullptr;
    QT::Size size = 0;
    int locks = 0;
};

// NewHandle gives out the address of the data member. As the first member it shares the block's
// address, so the cast leads back to the whole block; null stays null.
HandleBlock* BlockOf(QT::Handle handle)
{
    return reinterpret_cast<HandleBlock*>(handle);
}

}

// Halves round away from zero: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4. Integer division
// truncates towards zero, so a negative product is negated before half is added. The 128-bit
// product keeps two large 64-bit factors from overflowing before the division.
std::int64_t Rescale(std::int64_t value, std::int64_t to, std::int64_t from)
{
    if (from <= 0)
        return 0;
    Int128 const product = static_cast<Int128>(value) * to;
    Int128 const half = from / 2;
    Int128 const result = product >= 0 ? (product + half) / from : -((-product + half) / from);
    return static_cast<std::int64_t>(result);
}

QT::OSErr SetError(QT::OSErr error)
{
    Current().lastError = error;
    return error;
}

QT::OSErr Refuse(QT::OSErr error, std::string why)
{
    Current().refusal = std::move(why);
    return SetError(error);
}

void ClearRefusal()
{
    Current().refusal.clear();
}

// Asking uses up one step of the plan, so a routine should ask once per call. With count 2 and
// after 1, the first call passes, the next two fail, and later ones pass again. The last error is
// touched only when a failure is due.
bool Injected(char const* routine)
{
    auto& failures = Current().failures;
    auto const found = failures.find(routine);
    if (found == failures.end() || found->second.count <= 0)
        return false;
    if (found->second.after > 0) {
        --found->second.after;
        return false;
    }
    --found->second.count;
    SetError(found->second.error);
    return true;
}

std::uint64_t ClockNow()
{
    return clock::Now();
}

std::vector<QT::Movie>& Movies()
{
    return Current().movies;
}

std::vector<QT::MovieController>& Controllers()
{
    return Current().controllers;
}

std::vector<QT::GWorldPtr>& Worlds()
{
    return Current().worlds;
}

bool IsMovie(QT::Movie movie)
{
    auto const& movies = Current().movies;
    return movie && std::find(movies.begin(), movies.end(), movie) != movies.end();
}

// Overwrites the last error on success too, so an earlier error is gone after this call.
bool CheckMovie(QT::Movie movie)
{
    bool const valid = IsMovie(movie);
    SetError(valid ? QT::noErr : QT::invalidMovie);
    return valid;
}

// The track must be owned by a movie that is still listed; its address is compared with those the
// movie holds.
bool IsTrack(QT::Track track)
{
    if (!track || !IsMovie(track->movie))
        return false;
    auto const& tracks = track->movie->tracks;
    return std::any_of(tracks.begin(), tracks.end(), [track](auto const& own) { return own.get() == track; });
}

}

namespace plat::test {

// A new plan replaces the one set earlier for the same routine, including what was left of its
// counts.
void FailMovieRoutine(std::string const& routine, int error, int count, int after)
{
    plat::qt::Current().failures[routine] = { static_cast<QT::OSErr>(error), count, after };
}

void SetMovieServicesVersion(long version)
{
    plat::qt::Current().version = version;
}

}

namespace QT {

using plat::qt::BlockOf;
using plat::qt::Current;
using plat::qt::HandleBlock;
using plat::qt::Injected;
using plat::qt::kMaxHandleSize;
using plat::qt::SetError;

OSErr InitializeQTML(long)
{
    // Injected has already stored the error, so reading it back returns the code the test chose.
    if (Injected("InitializeQTML"))
        return GetMoviesError();
    Current().initialised = true;
    return SetError(noErr);
}

void TerminateQTML()
{
    Current().initialised = false;
}

OSErr EnterMovies()
{
    if (Injected("EnterMovies"))
        return GetMoviesError();
    Current().entered = true;
    return SetError(noErr);
}

void ExitMovies()
{
    Current().entered = false;
}

OSErr Gestalt(OSType selector, long* response)
{
    if (Injected("Gestalt"))
        return GetMoviesError();
    if (selector != gestaltQuickTime || !response)
        return SetError(paramErr);
    *response = Current().version;
    return SetError(noErr);
}

OSErr GetMoviesError()
{
    return Current().lastError;
}

// Points into the stored string, so the text lasts only until the next refusal, ClearRefusal or
// reset.
char const* GetMovieFileRefusal()
{
    return Current().refusal.c_str();
}

OSErr QTSetDDObject(void*)
{
    return SetError(noErr);
}

OSErr QTSetDDPrimarySurface(void*, unsigned long)
{
    return SetError(noErr);
}

Handle NewHandle(Size size)
{
    auto& state = Current();
    // Injected comes last, so a size out of range does not use up a planned failure. A planned one
    // reports memFullErr through MemError, while the test's own code goes to the last error.
    if (size < 0 || size > kMaxHandleSize || Injected("NewHandle")) {
        state.memError = memFullErr;
        return nullptr;
    }
    auto* block = new (std::nothrow) HandleBlock;
    // A size of 0 still allocates one byte, so a null pointer can only mean failure; the recorded
    // size remains 0. The bytes start out zeroed.
    char* data = static_cast<char*>(std::calloc(static_cast<std::size_t>(std::max<Size>(size, 1)), 1));
    if (!block || !data) {
        // Either allocation may have succeeded alone; delete and free both accept null for the
        // other.
        delete block;
        std::free(data);
        state.memError = memFullErr;
        return nullptr;
    }
    block->data = data;
    block->size = size;
    state.memError = noErr;
    return &block->data;
}

void SetHandleSize(Handle handle, Size size)
{
    auto& state = Current();
    auto* block = BlockOf(handle);
    if (!block) {
        state.memError = nilHandleErr;
        return;
    }
    // A locked block is refused because realloc may move the data while a caller holds its
    // address. A refusal leaves the size and contents as they were.
    if (size < 0 || size > kMaxHandleSize || block->locks > 0 || Injected("SetHandleSize")) {
        state.memError = memFullErr;
        return;
    }
    char* data = static_cast<char*>(std::realloc(block->data, static_cast<std::size_t>(std::max<Size>(size, 1))));
    // A failed realloc leaves the old data allocated, and the block still points at it.
    if (!data) {
        state.memError = memFullErr;
        return;
    }
    // realloc leaves added bytes undefined, so they are cleared: growing from 10 to 16 zeroes
    // bytes 10 to 15.
    if (size > block->size)
        std::memset(data + block->size, 0, static_cast<std::size_t>(size - block->size));
    block->data = data;
    block->size = size;
    state.memError = noErr;
}

// Null and an empty handle both give 0; MemError tells them apart.
Size GetHandleSize(Handle handle)
{
    auto const* block = BlockOf(handle);
    Current().memError = block ? noErr : nilHandleErr;
    return block ? block->size : 0;
}

void HLock(Handle handle)
{
    if (auto* block = BlockOf(handle))
        ++block->locks;
    Current().memError = handle ? noErr : nilHandleErr;
}

// Locks are counted, so two HLock calls need two HUnlock calls. An extra unlock stays at 0 and
// cannot cancel a later lock.
void HUnlock(Handle handle)
{
    if (auto* block = BlockOf(handle))
        block->locks = std::max(0, block->locks - 1);
    Current().memError = handle ? noErr : nilHandleErr;
}

// The lock count is not consulted: a locked handle is freed as well.
void DisposeHandle(Handle handle)
{
    auto* block = BlockOf(handle);
    Current().memError = block ? noErr : nilHandleErr;
    if (!block)
        return;
    std::free(block->data);
    delete block;
}

OSErr MemError()
{
    return Current().memError;
}

}
