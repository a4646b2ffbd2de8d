/*
 * Holds references to decoded frames in a list ordered by use, with a map from owner and media
 * time to list positions. Find moves a hit to the front; Keep adds at the front, then calls Fit,
 * which drops entries from the back while the total exceeds the limit. Drop undoes what Keep
 * recorded in the list, the map and the byte total.
 */
#include "qt/FrameCache.h"

#include "core/Settings.h"

#include <plat/test.h>

#include <limits>

extern "C" {
#include <libavutil/buffer.h>
}

namespace plat::qt {

namespace {

// The bytes of the buffers a frame refers to.
std::size_t BytesOf(AVFrame const* frame)
{
    std::size_t bytes = 0;
    for (auto const* buffer : frame->buf) {
        if (buffer)
            bytes += buffer->size;
    }
    for (int i = 0; i < frame->nb_extended_buf; ++i)
        bytes += frame->extended_buf[i]->size;
    return bytes;
}

bool const s_registered = (RegisterReset([] { FrameCache::Current().SetLimit(FrameCache::kDefaultLimit); }), true);

}

FrameCache& FrameCache::Current()
{
    // Never destroyed: players that are statics themselves forget their frames at exit.
    static FrameCache& cache = *new FrameCache;
    return cache;
}

FrameCache::~FrameCache()
{
    for (auto& entry : m_entries)
        av_frame_free(&entry.frame);
}

AVFrame* FrameCache::Find(void const* owner, std::int64_t time)
{
    auto const found = m_index.find(Key { owner, time });
    if (found == m_index.end())
        return nullptr;
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->frame;
}

bool FrameCache::Contains(void const* owner, std::int64_t time) const
{
    return m_index.contains(Key { owner, time });
}

void FrameCache::Keep(void const* owner, std::int64_t time, AVFrame const* frame)
{
    if (Find(owner, time))
        return;
    AVFrame* kept = av_frame_clone(frame);
    if (!kept)
        return;
    m_entries.push_front({ owner, time, kept, BytesOf(kept) });
    m_index[Key { owner, time }] = m_entries.begin();
    m_bytes += m_entries.front().bytes;
    Fit();
}

void FrameCache::Forget(void const* owner)
{
    auto entry = m_index.lower_bound(Key { owner, std::numeric_limits<std::int64_t>::min() });
    // The iterator steps on before Drop erases the map node it pointed at.
    while (entry != m_index.end() && entry->first.first == owner)
        Drop((entry++)->second);
}

void FrameCache::SetLimit(std::size_t bytes)
{
    m_limit = bytes;
    Fit();
}

void FrameCache::Drop(std::list<Entry>::iterator entry)
{
    m_index.erase(Key { entry->owner, entry->time });
    m_bytes -= entry->bytes;
    av_frame_free(&entry->frame);
    m_entries.erase(entry);
}

void FrameCache::Fit()
{
    // The newest entry stays even when it alone exceeds the limit, so a limit of 0 still leaves
    // one frame.
    while (m_bytes > m_limit && m_entries.size() > 1)
        Drop(std::prev(m_entries.end()));
}

}

namespace plat::test {

std::size_t MovieFrameCacheBytes()
{
    return qt::FrameCache::Current().Bytes();
}

void SetMovieFrameCacheLimit(std::size_t bytes)
{
    qt::FrameCache::Current().SetLimit(bytes);
}

}
