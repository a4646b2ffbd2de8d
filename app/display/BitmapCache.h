#pragma once

#include "framework/core/BasicMultiset.h"
#include "framework/core/BasicVector.h"
#include "framework/core/String.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/images/ImageContainer.h"

#include <cstdint>
#include <memory>

class Bitmap;
class BitmapCacheTimer;
class Fragment;

namespace Ravo::Omk {
class Path;
}

// The application's store of decoded pictures: each picture file is decoded once per memory
// kind and pixel format, and every bitmap that shows it shares the one container. A picture
// that no bitmap shows any more is kept for four to five seconds, so that the next screen,
// which often shows the same pictures, finds it decoded.
class BitmapCache {
public:
    // One decoded picture.
    struct Record {
        // The bitmaps that share the container.
        std::uint32_t count = 0;
        // The full text of the file's path, directory included.
        Ravo::Omk::String pathText;
        Ravo::Omk::ImageContainer container;
        // What the picture really got.
        Ravo::Omk::GraphicSystem::Memory memory = Ravo::Omk::GraphicSystem::NoMemory;
        Ravo::Omk::PixelFormat format;
        // Whole seconds an unused record still lives; 0 while in use.
        std::int32_t age = 0;
    };
    // Orders records by path text without regard to case.
    struct RecordLess {
        // True when a's text comes before b's.
        bool operator()(Record const* a, Record const* b) const;
    };
    using Records = Ravo::Omk::BasicMultiset<Record*, RecordLess>;

    BitmapCache();
    // Deletes the timer, then every record whatever its count: the bitmaps must be gone.
    virtual ~BitmapCache();
    BitmapCache(BitmapCache const&) = delete;
    BitmapCache& operator=(BitmapCache const&) = delete;

    // Opens the ageing timer (once a second, on any timer engine). False after
    // MessengerError::kGeneralFailure when it does not open.
    virtual bool Init();
    // Opens the bitmap on the picture of the file at the path: a record of the same path
    // text (without regard to case), of the memory kind unless 0 and of the format's id when
    // one is given, is shared; otherwise the file is decoded into a new record (in the format
    // when given) with the decode flag and colour key. False after a report ending in
    // MessengerError::kGeneralFailure; no record is then held.
    virtual bool LoadPath(Ravo::Omk::Path const& path, Bitmap& bitmap, Ravo::Omk::PixelFormat const* format,
        Ravo::Omk::GraphicSystem::Memory memory, bool const* flag, Ravo::Omk::Colour const* colourKey);
    // The same for the file that the application's file finder finds for the name fragment.
    virtual bool Load(Fragment const& name, Bitmap& bitmap, Ravo::Omk::PixelFormat const* format,
        Ravo::Omk::GraphicSystem::Memory memory, bool const* flag, Ravo::Omk::Colour const* colourKey);

    // A bitmap takes one more share of the record.
    void Share(Record& record);
    // A bitmap gives its share back: a record that nobody shares starts ageing. The timer
    // runs from then on.
    void Release(Record& record);
    // The timer's tick: the unused records age by the seconds; those that reach 0 are
    // deleted. The timer stops once none is left unused.
    void AgeIdleRecords(std::uint32_t seconds);

    // The records, and those unused in the order they became so.
    Records const& GetRecords() const { return m_records; }
    Ravo::Omk::BasicVector<Record*> const& GetIdleRecords() const { return m_idle; }
    // Whether the ageing timer runs.
    bool IsAgeing() const;

private:
    Records m_records;
    Ravo::Omk::BasicVector<Record*> m_idle;
    std::unique_ptr<BitmapCacheTimer> m_timer;
};
