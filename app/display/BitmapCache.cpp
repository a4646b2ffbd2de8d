/*
 * Shares decoded pictures between bitmaps by counting the users of each record. LoadPath looks for
 * a fitting record or decodes a new one, Share and Release move the count, and a record whose
 * count falls to zero joins the idle list. The timer's ticks age that list and delete what has run
 * out. A record is in the idle list exactly while its count is zero, and Share relies on this when
 * it takes one back.
 */
#include "app/display/BitmapCache.h"

#include "app/display/Bitmap.h"
#include "app/display/DisplayServices.h"
#include "engine/MessengerError.h"
#include "framework/core/Error.h"
#include "framework/core/TextHelpers.h"
#include "framework/core/Timer.h"
#include "framework/core/TimerSystem.h"
#include "framework/storage/Path.h"

#include <algorithm>

using Ravo::Omk::Colour;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::Path;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::TimerSystem;

// Ticks once a second and ages the cache's unused records.
class BitmapCacheTimer : public Ravo::Omk::Timer {
public:
    explicit BitmapCacheTimer(BitmapCache& cache)
        : m_cache(cache)
    {
    }

    std::uint32_t OnTick(std::uint32_t ticks) override
    {
        Timer::OnTick(ticks);
        m_cache.AgeIdleRecords(ticks);
        return ticks;
    }

private:
    BitmapCache& m_cache;
};

namespace {

// An unused record lives this many ticks of the timer; since the first tick comes up to a
// second after the release, that is four to five seconds.
constexpr std::int32_t kIdleSeconds = 5;


}

bool BitmapCache::RecordLess::operator()(Record const* a, Record const* b) const
{
    return Ravo::Omk::StringLessNoCase(a->pathText, b->pathText);
}

BitmapCache::BitmapCache() = default;

BitmapCache::~BitmapCache()
{
    // The timer goes first, as its tick works on the records deleted below.
    m_timer.reset();
    for (Record* const record : m_records)
        delete record;
}

bool BitmapCache::Init()
{
    m_timer = std::make_unique<BitmapCacheTimer>(*this);
    return m_timer->Open(TimerSystem::Standard, 1, TimerSystem::Second, TimerSystem::kId) || MessengerError::Fail();
}

bool BitmapCache::LoadPath(Path const& path, Bitmap& bitmap, PixelFormat const* format, GraphicSystem::Memory memory,
    bool const* flag, Colour const* colourKey)
{
    Record key;
    key.pathText = path.FullText(true, true);
    // Several records may have the same path, differing in memory kind or format, so the whole
    // range is searched.
    auto const [first, last] = m_records.equal_range(&key);
    auto const found = std::find_if(first, last, [&](Record const* record) {
        return (memory == GraphicSystem::NoMemory || memory == record->memory)
            && (format == nullptr || format->SameId(record->format));
    });
    if (found != last) {
        Record& record = **found;
        // The share is taken only once the graphic is open, so a failure leaves the count as it
        // was.
        if (!record.container.GetGraphic(bitmap))
            return MessengerError::Fail();
        bitmap.m_cache = this;
        bitmap.m_record = &record;
        Share(record);
        return true;
    }

    auto record = std::make_unique<Record>();
    record->pathText = key.pathText;
    bool const dither = flag != nullptr && *flag;
    bool const opened = format != nullptr ? record->container.Open(path, format, memory, dither, colourKey)
                                          : record->container.Open(path, memory, dither, colourKey);
    // Until the insert below the unique_ptr owns the record, so a failure here deletes it and the
    // bitmap never points to it.
    if (!opened || !record->container.GetGraphic(bitmap))
        return MessengerError::Fail();
    record->memory = bitmap.GetMemory();
    if (PixelFormat const* const got = bitmap.GetPixelFormat())
        record->format = *got;
    // Set directly because Share would treat a count of zero as idle and look for the record in
    // the idle list, where a new one is not.
    record->count = 1;
    bitmap.m_cache = this;
    bitmap.m_record = record.get();
    m_records.insert(record.release());
    return true;
}

bool BitmapCache::Load(Fragment const& name, Bitmap& bitmap, PixelFormat const* format, GraphicSystem::Memory memory,
    bool const* flag, Colour const* colourKey)
{
    DisplayServices* const services = DisplayServices::Current();
    Path path;
    if (services == nullptr || !services->FindFile(name, path))
        return MessengerError::Fail();
    return LoadPath(path, bitmap, format, memory, flag, colourKey);
}

void BitmapCache::Share(Record& record)
{
    if (record.count++ == 0) {
        m_idle.erase(std::find(m_idle.begin(), m_idle.end(), &record));
        record.age = 0;
    }
}

void BitmapCache::Release(Record& record)
{
    if (--record.count == 0) {
        record.age = kIdleSeconds;
        m_idle.push_back(&record);
    }
    if (m_timer)
        m_timer->Start();
}

void BitmapCache::AgeIdleRecords(std::uint32_t seconds)
{
    std::int64_t const elapsed = seconds;
    // Runs backwards so that erasing an entry does not shift those still to be visited. With
    // one-second ticks an age of 5 falls to 4, 3, 2 and 1, and the fifth tick deletes the record.
    for (std::size_t i = m_idle.size(); i-- > 0;) {
        Record* const record = m_idle[i];
        if (record->age - elapsed > 0) {
            record->age -= std::int32_t(elapsed);
            continue;
        }
        m_idle.erase(m_idle.begin() + std::ptrdiff_t(i));
        // Found by pointer among records of equal path. It must leave the set before it is
        // deleted, since the ordering reads its path text.
        auto const [first, last] = m_records.equal_range(record);
        m_records.erase(std::find(first, last, record));
        delete record;
    }
    if (m_idle.empty() && m_timer)
        m_timer->Stop();
}

bool BitmapCache::IsAgeing() const
{
    return m_timer && m_timer->IsRunning();
}
