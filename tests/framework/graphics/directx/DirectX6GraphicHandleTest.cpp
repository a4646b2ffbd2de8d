/*
 * Runs pictures kept in DirectDraw surfaces through blits, locks, losses, display changes,
 * palettes, fills and colour mapping, and judges them by return values, error reports, pixels read
 * back and the call log of the test layer. The blit test multiplies out its cases with the route
 * each must take, draws each one on freshly scrambled pictures and, where a second route can draw
 * the same blit, demands identical pixels from it. The log is shared by all calls, so a test
 * clears it right before the operation whose route it wants to know and asks for the route before
 * it reads pixels.
 */
#include "framework/graphics/directx/DirectX6GraphicHandle.h"

#include "framework/graphics/GraphicErrors.h"
#include "framework/graphics/GraphicEvent.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectX6ViewportGraphicHandle.h"
#include "framework/graphics/directx/DirectX6ViewportHandle.h"

#include "tests/support/DirectXFixture.h"

#include <directx/ddraw.h>
#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace Ravo::Omk;

namespace {

enum class Route { DirectDraw, Gdi, Software };

// The return after the switch covers a value outside the enumeration; there is no default label,
// so a compiler can still warn about a route added without a name.
char const* RouteName(Route route)
{
    switch (route) {
    case Route::DirectDraw: return "DirectDraw";
    case Route::Gdi: return "GDI";
    case Route::Software: return "software";
    }
    return "?";
}

// The route the layer's call log shows: a Blt that drew, else a device context, else
// neither.
Route RouteTaken()
{
    // Only remembered, not returned at once: a successful Blt later in the log still wins over a
    // device context. A Blt that failed counts for nothing, so a refused Blt followed by GetDC is
    // GDI, and an empty log is software.
    bool gdi = false;
    for (plat::test::DirectDrawCall const& call : plat::test::DirectDrawCalls()) {
        if (call.operation == "Blt" && call.result == DD_OK)
            return Route::DirectDraw;
        if (call.operation == "GetDC")
            gdi = true;
    }
    return gdi ? Route::Gdi : Route::Software;
}

// One blit with the outcome it must have. The pen width belongs to the case because it steers
// stretching: between equal formats, unkeyed and with op 3, a stretch goes to DirectDraw with pen
// 1, to GDI with pen 2 and is refused with pen 3.
struct BlitCase {
    // True when the source is RGB565 like the destination, false when it is XRGB8888.
    bool sameFormat;
    bool keyed;
    std::uint32_t op;
    std::int32_t penWidth;
    bool stretched;
    // For a blit that is refused this is Software, since the log then shows neither a drawn Blt
    // nor a device context.
    Route expected;
    // Whether the blit draws at all (the software has no stretching).
    bool draws;
};

// GoogleTest finds this overload by its name and argument type, so PrintToString can name the
// failing case in the trace instead of dumping its bytes.
void PrintTo(BlitCase const& c, std::ostream* out)
{
    *out << (c.sameFormat ? "same format" : "other format") << (c.keyed ? ", keyed" : "") << ", op " << c.op
         << ", pen " << c.penWidth << (c.stretched ? ", stretched" : "") << " -> " << RouteName(c.expected);
}

// Every combination with the route it must take.
std::vector<BlitCase> BlitCases()
{
    // The loops give 2 * 2 * 3 * 3 * 2 = 72 cases.
    std::vector<BlitCase> cases;
    for (bool same : { true, false })
        for (bool keyed : { false, true })
            // Copy and exclusive or have GDI codes; op 4 (source and not destination) has none.
            for (std::uint32_t op : { 3u, 6u, 4u })
                for (std::int32_t pen : { 1, 2, 3 })
                    for (bool stretched : { false, true }) {
                        // Software is what remains when neither faster route applies. Example:
                        // same format, keyed, op 3, pen 2, stretched. The pen rules out DirectDraw
                        // and the key rules out GDI, so the route stays Software, and because of
                        // the stretch nothing is drawn.
                        Route route = Route::Software;
                        bool const gdiCode = op != 4;
                        if (gdiCode && (!stretched || pen <= 2)) {
                            // Without a stretch the pen width plays no part, so an unstretched
                            // copy with pen 3 still goes to DirectDraw. GDI takes what DirectDraw
                            // can't, provided no colour key is on.
                            if (same && (!stretched || pen == 1))
                                route = Route::DirectDraw;
                            else if (!keyed)
                                route = Route::Gdi;
                        }
                        // The software stretches nothing; op 4 between formats has no routine.
                        bool const draws = route != Route::Software || (!stretched && (same || op == 3));
                        // Unstretched cases left to the software differ by format and op: a keyed
                        // op 3 between formats draws, a keyed op 6 between formats does not.
                        cases.push_back({ same, keyed, op, pen, stretched, route, draws });
                    }
    return cases;
}

// One step of a linear congruential generator. The unsigned product wraps, which is well defined,
// and the seed is updated in place for the next call. The lowest eight bits are dropped because
// they repeat after very short periods in such a generator.
std::uint32_t Scrambled(unsigned& seed)
{
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// Fills the picture with noise that depends only on the seed, so two pictures of the same size and
// format filled with the same arguments are equal. That is what lets results of separate blits be
// compared.
void Scramble(Graphic& graphic, unsigned seed, std::uint32_t mask, std::uint32_t often)
{
    for (std::int32_t y = 0; y < std::int32_t(graphic.GetHeight()); ++y)
        for (std::int32_t x = 0; x < std::int32_t(graphic.GetWidth()); ++x) {
            std::uint32_t const value = Scrambled(seed);
            Point const at(x, y);
            // About one pixel in four gets the value of `often`. Pure noise would hardly ever hit
            // the colour key, and a keyed blit would then look just like an unkeyed one.
            graphic.Pixel(value % 4 == 0 ? often : value & mask, &at);
        }
}

// Reads row by row from the top, so the pixel at (x, y) lands at index y * width + x.
std::vector<std::uint32_t> PixelsOf(Graphic& graphic)
{
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < std::int32_t(graphic.GetHeight()); ++y)
        for (std::int32_t x = 0; x < std::int32_t(graphic.GetWidth()); ++x) {
            Point const at(x, y);
            pixels.push_back(graphic.Pixel(&at));
        }
    return pixels;
}

// Adds to the DirectX fixture a pair of pictures and the two blits, stretched and unstretched,
// that the route test repeats for its cases.
class DirectX6GraphicHandleTest : public DirectXTest {
protected:
    // A destination and a source of the case, filled the same way each time.
    struct Pictures {
        Graphic destination;
        Graphic source;
    };

    // Returns void because GoogleTest's ASSERT macros demand it; a failed assertion leaves this
    // method only, not the test that called it.
    void Prepare(Pictures& pictures, BlitCase const& c)
    {
        ASSERT_NE(Create(pictures.destination, 24, 20, PixelFormat::kRGB565), nullptr);
        std::uint32_t const sourceFormat = c.sameFormat ? PixelFormat::kRGB565 : PixelFormat::kXRGB8888;
        ASSERT_NE(Create(pictures.source, 16, 12, sourceFormat), nullptr);
        Scramble(pictures.destination, 7, 0xFFFF, 0x1234);
        // Magenta in either layout: full red and full blue are 0xF800 | 0x001F = 0xF81F in RGB565
        // and 0xFF00FF in XRGB8888.
        std::uint32_t const key = c.sameFormat ? 0xF81F : 0xFF00FF;
        Scramble(pictures.source, 11, c.sameFormat ? 0xFFFF : 0xFFFFFF, key);
        // The key pixel is set in unkeyed cases too, so that just the enabling differs and a route
        // which ignores the switch shows up in the pixels.
        pictures.source.ColourKeyPixel(key);
        pictures.source.ColourKeyEnabled(c.keyed);
        pictures.destination.PenWidth(c.penWidth);
    }

    // Both forms read a 10 by 8 area that lies inside the 16 by 12 source and write inside the 24
    // by 20 destination, so clipping has no influence on the route or the result.
    static bool Blit(Pictures& pictures, BlitCase const& c)
    {
        if (c.stretched) {
            // 20 by 16 pixels, exactly twice the source area in both directions. No fractional
            // steps arise that two routes might round differently.
            Rect const to(1, 1, 21, 17);
            Rect const from(0, 0, 10, 8);
            return pictures.destination.Blit(&to, &pictures.source, &from, c.op);
        }
        Point const at(3, 4);
        Rect const from(2, 2, 12, 10);
        return pictures.destination.Blit(&at, &pictures.source, &from, c.op);
    }
};

TEST_F(DirectX6GraphicHandleTest, EachBlitTakesItsRouteAndTheRoutesAgree)
{
    for (BlitCase const& c : BlitCases()) {
        SCOPED_TRACE(testing::PrintToString(c));
        // Stays empty when the expected route is the software, as there is then no second route to
        // compare with.
        std::optional<std::vector<std::uint32_t>> accelerated;
        {
            Pictures pictures;
            Prepare(pictures, c);
            // Must come after Prepare, so that calls made while creating and filling the pictures
            // are not taken for the blit's own.
            plat::test::ClearDirectDrawCalls();
            EXPECT_EQ(Blit(pictures, c), c.draws);
            EXPECT_EQ(RouteTaken(), c.expected);
            if (c.expected != Route::Software)
                accelerated = PixelsOf(pictures.destination);
        }
        if (!accelerated)
            continue;
        // The same blit by the other route: software while the caller holds the lock, or
        // GDI for a stretch with pen width 2. The software copies between two formats only.
        if (!c.stretched && !c.sameFormat && c.op != 3)
            continue;
        // New pictures with the same seeds: the destination starts out exactly as it did before
        // the first blit.
        Pictures pictures;
        Prepare(pictures, c);
        if (c.stretched) {
            // A stretch that went to GDI has no further route to be checked against.
            if (c.expected != Route::DirectDraw)
                continue;
            // Pen width 2 takes a stretch between equal formats away from DirectDraw and gives it
            // to GDI. With a colour key on, GDI is ruled out as well and nothing would be drawn,
            // hence the skip that follows.
            pictures.destination.PenWidth(2);
            if (c.keyed)
                continue;
            EXPECT_TRUE(Blit(pictures, c));
        } else {
            // Holding the lock forces the software route for the unstretched blit. It is released
            // before the pixels are compared.
            ASSERT_TRUE(pictures.destination.Lock());
            EXPECT_TRUE(Blit(pictures, c));
            pictures.destination.Unlock();
        }
        EXPECT_EQ(PixelsOf(pictures.destination), *accelerated);
    }
    // This covers the refused cases too: they answer false without leaving an error report.
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Guards against comparing formats by id alone. Both pictures have 16 bits and the id kOther, so a
// check of the id would let DirectDraw copy the bits unconverted and turn red into something else.
TEST_F(DirectX6GraphicHandleTest, TwoPicturesOfOtherLayoutsAreNotCopiedRaw)
{
    // Two 16-bit layouts without an id of their own: the same id, other masks.
    ASSERT_TRUE(Activate());
    GraphicDescription blueFirst;
    blueFirst.width = 4;
    blueFirst.height = 4;
    blueFirst.bitsPerPixel = 16;
    blueFirst.redMask = 0x1F;
    blueFirst.greenMask = 0x7E0;
    blueFirst.blueMask = 0xF800;
    blueFirst.colourModel = kRGBColourModel;
    blueFirst.memory = GraphicSystem::Hardware;
    GraphicDescription fourBits = blueFirst;
    // With the masks at zero the layout has to come from alphaInfo. The handle then reports red as
    // 0xF00, four bits wide, where the destination keeps red in the five bits 0x1F.
    fourBits.redMask = 0;
    fourBits.greenMask = 0;
    fourBits.blueMask = 0;
    fourBits.alphaInfo = PixelFormat::AlphaInfo(PixelFormat::AlphaInfo::kDepthBits);
    DirectX6GraphicHandle* destination = m_engine->CreateGraphicHandle(blueFirst);
    DirectX6GraphicHandle* source = m_engine->CreateGraphicHandle(fourBits);
    ASSERT_NE(destination, nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(destination->Format().Id(), PixelFormat::kOther);
    ASSERT_EQ(source->Format().Id(), PixelFormat::kOther);
    EXPECT_EQ(source->Format().redMask, 0xF00u);

    Point const at(0, 0);
    // All four red bits set and nothing else: full red in the source's layout.
    source->SetPixel(0x0F00, &at);
    plat::test::ClearDirectDrawCalls();
    Point const to(1, 1);
    Rect const from(0, 0, 1, 1);
    EXPECT_TRUE(destination->Blit(&to, source, &from, 3));
    EXPECT_NE(RouteTaken(), Route::DirectDraw);
    // Full red, in the low bits of the destination's layout (a raw copy gives 0x0F00).
    std::uint32_t const pixel = destination->GetPixel(&to);
    // No bit may fall outside the red mask 0x1F. Unconverted, 0x0F00 & ~0x1F would leave 0x0F00.
    EXPECT_EQ(pixel & ~0x1Fu, 0u) << pixel;
    // Widening four bits to five gives 0x1E when 15 is shifted and 0x1F when it is scaled or its
    // bits are repeated; both are accepted.
    EXPECT_GE(pixel, 0x1Eu);
    // These handles were made directly by the engine and no Graphic owns them, so the test has to
    // delete them.
    EXPECT_TRUE(m_engine->DeleteHandle(destination, nullptr));
    EXPECT_TRUE(m_engine->DeleteHandle(source, nullptr));
}

// The lock nests for its owner and blocks others. Two Locks here need two Unlocks before the
// waiting thread gets in, and an Unlock by a thread that isn't the owner is refused and leaves the
// count alone.
TEST_F(DirectX6GraphicHandleTest, TheLockBelongsToTheThreadThatTookIt)
{
    Graphic graphic;
    DirectX6GraphicHandle* handle = Create(graphic, 8, 8);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->Lock());
    ASSERT_TRUE(handle->Lock());
    EXPECT_EQ(handle->OwnerThread(), GetCurrentThreadId());

    // Starts with the opposite of the expected answer, so that a false seen below can only have
    // come from the other thread's Unlock.
    std::atomic<bool> unlockedElsewhere { true };
    std::atomic<bool> lockedElsewhere { false };
    std::atomic<bool> release { false };
    std::thread other([&] {
        unlockedElsewhere = handle->Unlock();
        // Waits until this thread has left the lock.
        lockedElsewhere = handle->Lock();
        while (!release)
            std::this_thread::yield();
        handle->Unlock();
    });
    // Gives the other thread time to be refused its Unlock and to reach the blocking Lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(unlockedElsewhere);
    EXPECT_FALSE(lockedElsewhere);
    EXPECT_EQ(handle->LockCount(), 2u);
    // Lowers the count from 2 to 1. The picture still belongs to this thread, so the other one
    // must go on waiting.
    EXPECT_TRUE(handle->Unlock());
    EXPECT_FALSE(lockedElsewhere);
    EXPECT_TRUE(handle->Unlock());
    // The hand-over takes an unknown time, so the test polls for it, for ten seconds at most.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!lockedElsewhere && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(lockedElsewhere);
    // Locked by the other thread: this one may neither unlock it nor draw through
    // DirectDraw into it.
    EXPECT_FALSE(handle->Unlock());
    EXPECT_EQ(handle->OwnerThread() == GetCurrentThreadId(), false);
    // Has to precede the join: the other thread holds the lock and spins until it sees this flag.
    release = true;
    other.join();
    EXPECT_EQ(handle->LockCount(), 0u);
    EXPECT_EQ(handle->OwnerThread(), 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// A Graphic that counts the restore notices and redraws when told to.
class RestoredGraphic : public Graphic {
public:
    void OnRestored(bool* handled) override
    {
        ++restored;
        *handled = redraws;
    }

    int restored = 0;
    // The answer given to the notice. With false the handle clears the picture after restoring it.
    bool redraws = false;
};

// The loss alone changes nothing but IsLost. The restore happens in the system's update once the
// engine's pending flag is set, and the update takes the flag back.
TEST_F(DirectX6GraphicHandleTest, ALostSurfaceIsRestoredAtTheNextUpdateAndCleared)
{
    RestoredGraphic cleared;
    RestoredGraphic redrawn;
    redrawn.redraws = true;
    ASSERT_NE(Create(cleared, 8, 8), nullptr);
    ASSERT_NE(Create(redrawn, 8, 8), nullptr);
    Point const at(2, 3);
    Rect const clip(1, 1, 6, 6);
    cleared.ClipRect(&clip);
    cleared.Pixel(0x7777, &at);
    redrawn.Pixel(0x7777, &at);
    plat::test::SimulateSurfaceLoss();
    EXPECT_TRUE(cleared.IsLost());
    // Nothing happens until a loss is flagged.
    m_system->Update();
    EXPECT_EQ(cleared.restored, 0);
    m_engine->SetRestorePending(true);
    m_system->Update();
    EXPECT_FALSE(m_engine->IsRestorePending());
    EXPECT_EQ(cleared.restored, 1);
    EXPECT_EQ(redrawn.restored, 1);
    EXPECT_FALSE(cleared.IsLost());
    // The clip rectangle outlives the restore while the picture's content does not: the pixel at
    // (2, 3) goes from 0x7777 to 0.
    EXPECT_EQ(*cleared.ClipRect(), clip);
    EXPECT_EQ(cleared.Pixel(&at), 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// After a change of display mode the restore has to create a surface, not just revive the old one,
// which the log shows as a successful CreateSurface. The graphic still gets one restore notice.
TEST_F(DirectX6GraphicHandleTest, ADisplayChangeMakesTheSurfaceAnew)
{
    RestoredGraphic graphic;
    DirectX6GraphicHandle* handle = Create(graphic, 8, 8);
    ASSERT_NE(handle, nullptr);
    plat::test::SimulateDisplayChange(16);
    EXPECT_TRUE(graphic.IsLost());
    plat::test::ClearDirectDrawCalls();
    EXPECT_TRUE(graphic.Restore());
    EXPECT_EQ(graphic.restored, 1);
    bool created = false;
    for (auto const& call : plat::test::DirectDrawCalls())
        created = created || (call.operation == "CreateSurface" && call.result == DD_OK);
    EXPECT_TRUE(created);
    // The picture keeps its own format.
    EXPECT_EQ(graphic.GetPixelFormat()->Id(), PixelFormat::kRGB565);
    EXPECT_FALSE(graphic.IsLost());
}

TEST_F(DirectX6GraphicHandleTest, WithoutASurfaceEverythingIsRefused)
{
    ASSERT_TRUE(Activate());
    // Built directly and never given a surface, unlike the handles that Create returns.
    DirectX6GraphicHandle handle(m_engine);
    EXPECT_TRUE(handle.IsLost());
    EXPECT_FALSE(handle.Lock());
    EXPECT_FALSE(handle.Restore());
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kNoSurface }, { GraphicSystemError::kNoSurface },
        { GraphicSystemError::kNoSurface } }));
    // An unlocked picture has no owner to unlock it.
    EXPECT_FALSE(handle.Unlock());

    Graphic source;
    ASSERT_NE(Create(source, 4, 4), nullptr);
    Point const at(0, 0);
    Rect const from(0, 0, 2, 2);
    // Size and format are now filled in and match the source, so the missing surface is the one
    // reason left for refusing the blit. The report names the side that lacks it.
    handle.Describe(4, 4, kRGBColourModel, GraphicSystem::Hardware, source.GetGraphicHandle()->Format());
    EXPECT_FALSE(handle.Blit(&at, source.GetGraphicHandle(), &from, 3));
    EXPECT_TRUE(m_services.TakeReports({ { GraphicSystemError::kNoSurface, "Destination" } }));
}

// Four-bit indices address 16 entries, so 15 is the last one that can be set. Entry 16 is refused
// and reads as 0, as does entry 3, which was never set.
TEST_F(DirectX6GraphicHandleTest, PaletteIndicesPastThePaletteAreBlack)
{
    Graphic graphic;
    DirectX6GraphicHandle* handle = Create(graphic, 8, 8, PixelFormat::kIndexed4, GraphicSystem::System);
    ASSERT_NE(handle, nullptr);
    std::uint32_t const red = 0x0000FF;
    EXPECT_TRUE(handle->SetPaletteEntry(&red, 15));
    EXPECT_EQ(handle->GetPaletteEntry(15), red);
    EXPECT_FALSE(handle->SetPaletteEntry(&red, 16));
    EXPECT_EQ(handle->GetPaletteEntry(16), 0u);
    EXPECT_EQ(handle->GetPaletteEntry(3), 0u);
}

TEST_F(DirectX6GraphicHandleTest, ClearsAndFillsGoThroughDirectDraw)
{
    Graphic graphic;
    ASSERT_NE(Create(graphic, 8, 8), nullptr);
    Scramble(graphic, 3, 0xFFFF, 0x1111);
    plat::test::ClearDirectDrawCalls();
    EXPECT_TRUE(graphic.Clear());
    EXPECT_EQ(RouteTaken(), Route::DirectDraw);
    EXPECT_EQ(PixelsOf(graphic), std::vector<std::uint32_t>(64, 0));

    // Right and bottom are exclusive: the area covers x from 2 to 4 and y from 2 to 3, so (4, 3)
    // is its last pixel and (5, 3) the first one beside it.
    Rect const area(2, 2, 5, 4);
    plat::test::ClearDirectDrawCalls();
    EXPECT_TRUE(graphic.DrawRectangle(&area, 0x07E0u, true, 3));
    EXPECT_EQ(RouteTaken(), Route::DirectDraw);
    Point const inside(4, 3);
    Point const outside(5, 3);
    EXPECT_EQ(graphic.Pixel(&inside), 0x07E0u);
    EXPECT_EQ(graphic.Pixel(&outside), 0u);

    // While the caller holds the lock the software draws.
    ASSERT_TRUE(graphic.Lock());
    plat::test::ClearDirectDrawCalls();
    EXPECT_TRUE(graphic.Clear());
    EXPECT_EQ(RouteTaken(), Route::Software);
    graphic.Unlock();
    // The pixel was green before, so the software clear really reached the surface.
    EXPECT_EQ(graphic.Pixel(&inside), 0u);
}

TEST_F(DirectX6GraphicHandleTest, AViewportGraphicMapsItsColoursWithTheNewDisplayFormat)
{
    ASSERT_TRUE(Activate());
    // Borrows a surface from a temporary graphic. The graphic goes at the end of the lambda, so
    // the extra reference is what keeps the surface alive for the caller.
    auto surfaceOf = [&](std::uint32_t formatId) {
        Graphic owner;
        IDirectDrawSurface4* surface = nullptr;
        if (DirectX6GraphicHandle* handle = Create(owner, 8, 8, formatId)) {
            surface = handle->GetSurface();
            surface->AddRef();
        }
        return surface;
    };
    DirectX6ViewportHandle viewport(m_engine);
    DirectX6ViewportGraphicHandle graphic(m_engine, &viewport);
    // Starts with an empty pixel format; the real one is read from the surface.
    graphic.Describe(8, 8, kRGBColourModel, GraphicSystem::Hardware, PixelFormat());
    graphic.TakeSurface(surfaceOf(PixelFormat::kRGB565));
    ASSERT_TRUE(graphic.ReadSurfaceDescription());
    Colour const red(0x0000FF);
    Colour const magenta(0xFF00FF);
    EXPECT_TRUE(graphic.SetPenColour(&red));
    EXPECT_TRUE(graphic.SetColourKey(&magenta));
    // Colours keep red in the low byte, pixels keep it in the high bits: 0x0000FF becomes 0xF800
    // here and 0xFF0000 in the 32-bit layout further down. The handle has to remember the colour
    // itself, as a pixel value means nothing in another layout.
    EXPECT_EQ(graphic.PenPixel(), 0xF800u);
    EXPECT_EQ(graphic.ColourKeyPixel(), 0xF81Fu);

    // The display now has 32 bits: the same colours, as pixels of the new layout.
    graphic.TakeSurface(surfaceOf(PixelFormat::kXRGB8888));
    ASSERT_TRUE(graphic.ReadSurfaceDescription());
    EXPECT_EQ(graphic.Format().Id(), PixelFormat::kXRGB8888);
    EXPECT_EQ(graphic.PenPixel(), 0xFF0000u);
    EXPECT_EQ(graphic.ColourKeyPixel(), 0xFF00FFu);
    EXPECT_EQ(graphic.GetPenColour(), red);
    EXPECT_EQ(graphic.GetColourKey(), magenta);
    // A colour of another model counts as black.
    Colour const foreign(0xFFFFFF, 2);
    EXPECT_TRUE(graphic.SetPenColour(&foreign));
    EXPECT_EQ(graphic.PenPixel(), 0u);
    EXPECT_EQ(graphic.GetPenColour(), Colour(0, kRGBColourModel));
    // Lets go of the last surface before the two handles leave scope.
    graphic.TakeSurface(nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}
