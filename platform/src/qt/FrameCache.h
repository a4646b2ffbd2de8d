#pragma once
// Decoded frames kept for steps and backward play, for every track of every movie
// together: within one byte bound, the frame used longest ago goes first.

extern "C" {
#include <libavutil/frame.h>
}

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <utility>

namespace plat::qt {

class FrameCache {
public:
    static constexpr std::size_t kDefaultLimit = std::size_t(64) << 20;

    static FrameCache& Current();
    ~FrameCache();

    // The frame an owner kept for a media time, now the most recently used; null when none.
    AVFrame* Find(void const* owner, std::int64_t time);
    bool Contains(void const* owner, std::int64_t time) const;
    // Keeps a reference to the frame (once per owner and time). Frames used longest ago go
    // until the bytes fit the bound; the frame just kept stays in any case.
    void Keep(void const* owner, std::int64_t time, AVFrame const* frame);
    // Lets every frame of an owner go.
    void Forget(void const* owner);

    std::size_t Bytes() const { return m_bytes; }
    void SetLimit(std::size_t bytes);

private:
    struct Entry {
        void const* owner = nullptr;
        std::int64_t time = 0;
        AVFrame* frame = nullptr;
        std::size_t bytes = 0;
    };
    using Key = std::pair<void const*, std::int64_t>;

    void Drop(std::list<Entry>::iterator entry);
    void Fit();

    // Most recently used first.
    std::list<Entry> m_entries;
    std::map<Key, std::list<Entry>::iterator> m_index;
    std::size_t m_bytes = 0;
    std::size_t m_limit = kDefaultLimit;
};

}
