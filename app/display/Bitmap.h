#pragma once

#include "app/display/BitmapCache.h"
#include "framework/core/Rect.h"
#include "framework/graphics/Colour.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicSystem.h"

class Fragment;
class FragmentStream;

// The picture of a script-named image: a graphic that shares a picture decoded by the
// application's bitmap cache, described in a script by a file name followed by load
// parameters, as «Buttons.bmp(CD), Rect(0, 0, 40, 20), TransparentColor(255, 0, 255)»:
// "Rect" picks the part of the picture that the bitmap stands for, "TransparentColor" the
// colour key of its drawing, "Memory" (Hardware, Accelerated or System) the memory asked of
// the graphic system. The cache record it holds is released when it goes.
class Bitmap : public Ravo::Omk::Graphic {
public:
    // What the first pass over the parameters gathers for the cache.
    struct LoadParameters {
        Ravo::Omk::GraphicSystem::Memory memory = Ravo::Omk::GraphicSystem::NoMemory;
        bool flag = false;
        Ravo::Omk::Colour colourKey;
        bool hasColourKey = false;
    };

    // Not loaded: no picture, an empty source rectangle, no colour key.
    Bitmap();
    // Releases the cache record, then the picture.
    ~Bitmap() override;

    // Shares the other graphic's picture; of another bitmap also its cache record, source
    // rectangle and colour key. MessengerError::kGeneralFailure and false after the
    // graphic's report when it cannot share.
    bool OpenShared(Ravo::Omk::Graphic const* other) override;

    // Loads the picture that the stream describes (its next fragment the file name, every
    // further one a load parameter) through the application's bitmap cache: in the display
    // format when one is given (else the file's own), of the memory kind (0: no preference),
    // with the decode flag and the colour key when given (the caller's key beats the
    // script's). An unknown parameter fails before any file is opened. False after a report
    // ending in MessengerError::kGeneralFailure; the bitmap is then not loaded.
    virtual bool Load(FragmentStream const& stream, Ravo::Omk::PixelFormat const* format,
        Ravo::Omk::GraphicSystem::Memory memory, bool const* flag, Ravo::Omk::Colour const* colourKey);
    // One parameter before the picture is loaded; false after a report for a name that the
    // class does not know.
    virtual bool ParseLoadParameter(Fragment const& parameter, LoadParameters& parameters);
    // One parameter once the picture is loaded; false after a report when it does not fit the
    // picture or its name is unknown.
    virtual bool ApplyParameter(Fragment const& parameter);

    // The part of the picture that the bitmap stands for: all zero until loaded.
    Ravo::Omk::Rect const& SourceRect() const { return m_sourceRect; }
    // Whether drawing keys out a colour, and that colour.
    bool HasDrawingColourKey() const { return m_hasColourKey; }
    Ravo::Omk::Colour const& DrawingColourKey() const { return m_colourKey; }
    // Drawing keys out no colour from now on: the picture is drawn opaque.
    void ClearDrawingColourKey() { m_hasColourKey = false; }
    // While it lives, blits from the bitmap key out its drawing colour exactly when it has
    // one; the picture's own colour-key setting is put back when it goes.
    class DrawingKey {
    public:
        explicit DrawingKey(Bitmap& bitmap);
        ~DrawingKey();
        DrawingKey(DrawingKey const&) = delete;
        DrawingKey& operator=(DrawingKey const&) = delete;

    private:
        Bitmap& m_bitmap;
        bool m_wasOn;
        Ravo::Omk::Colour m_previous;
    };

    // Copies the rectangle of the picture (in the whole picture's coordinates) to the
    // destination of the target, keying out the drawing colour exactly when the bitmap has
    // one; the picture's own colour-key setting is put back afterwards. The result of the blit.
    bool BlitOnto(Ravo::Omk::Graphic& target, Ravo::Omk::Rect const& destination, Ravo::Omk::Rect const& from,
        std::uint32_t op);
    // The cache record held (not owned), or null while not loaded.
    BitmapCache::Record* GetRecord() const { return m_record; }

private:
    friend class BitmapCache;

    // Gives the record back to its cache, if one is held.
    void ReleaseRecord();

    Ravo::Omk::Rect m_sourceRect;
    bool m_hasColourKey = false;
    Ravo::Omk::Colour m_colourKey;
    BitmapCache* m_cache = nullptr;
    BitmapCache::Record* m_record = nullptr;
};
