/*
 * Fades picture A into picture B at a level from 0 to 256, writes the mix to a third picture, and
 * compares it with a model or with hand-worked values. Make has to come before Fade, since it
 * creates the three pictures that Fade and the checks share through the fixture. The tests cover
 * rounding at half steps, bits outside the colour channels, formats that are refused, clipping,
 * and the release of locks after a failure.
 */
#include "framework/graphics/CrossFadeEffect.h"
#include "framework/graphics/GraphicHandle.h"

#include "tests/support/GraphicFixture.h"
#include "tests/support/GraphicModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace Ravo::Omk;

namespace {

// Each picture is kept twice: the Graphic is what the effect takes, the raw handle pointer is what
// the tests use to set and read pixels. Make replaces both together.
class CrossFadeTest : public GraphicTest {
protected:
    // Creates the three pictures of the format, A and B with random pixels.
    void Make(std::uint32_t formatId, std::uint32_t width = 37, std::uint32_t height = 5)
    {
        m_destinationGraphic = std::make_unique<Graphic>();
        m_aGraphic = std::make_unique<Graphic>();
        m_bGraphic = std::make_unique<Graphic>();
        m_destination = CreateMemory(*m_destinationGraphic, width, height, formatId);
        m_a = CreateMemory(*m_aGraphic, width, height, formatId);
        m_b = CreateMemory(*m_bGraphic, width, height, formatId);
        // ASSERT_TRUE needs a function that returns void, which is why Make hands its pictures
        // over through members.
        ASSERT_TRUE(m_destination && m_a && m_b);
        std::uint32_t const mask = ModelPixelMask(m_a->Format().depthCode);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                m_a->SetPixelAt(std::int32_t(x), std::int32_t(y), m_random() & mask);
                m_b->SetPixelAt(std::int32_t(x), std::int32_t(y), m_random() & mask);
                // The destination gets random pixels too, so a pixel that the fade leaves out is
                // very unlikely to match the expected mix.
                m_destination->SetPixelAt(std::int32_t(x), std::int32_t(y), m_random() & mask);
            }
        }
    }

    bool Fade(std::uint32_t level, Point destination, Point inA, Point inB, Point size, std::uint8_t limit = 1)
    {
        CrossFadeEffect effect(m_destinationGraphic.get(), m_aGraphic.get(), m_bGraphic.get());
        // Draw runs only if Init accepted the pictures and the area, so a false answer does not
        // tell which of the two refused.
        return effect.Init(level, destination, inA, inB, size, limit) && effect.Draw();
    }

    std::unique_ptr<Graphic> m_destinationGraphic;
    std::unique_ptr<Graphic> m_aGraphic;
    std::unique_ptr<Graphic> m_bGraphic;
    MemoryGraphicHandle* m_destination = nullptr;
    MemoryGraphicHandle* m_a = nullptr;
    MemoryGraphicHandle* m_b = nullptr;
    std::mt19937 m_random { 11 };
};

TEST_F(CrossFadeTest, EveryFormatBlendsAsTheModelAtAnyLevel)
{
    // Levels reach past 256 on purpose, to cover the range where the result stays at B. The
    // standard does not fix how this distribution maps random numbers, so the levels may differ
    // between standard libraries despite the fixed seed.
    std::uniform_int_distribution<std::uint32_t> levels(0, 300);
    for (std::uint32_t formatId = PixelFormat::kXRGB1555; formatId <= PixelFormat::kBGRA8888; ++formatId) {
        for (int round = 0; round < 12; ++round) {
            // The first four rounds use both ends and the two levels around the middle; the other
            // eight are random.
            std::uint32_t const level = round < 4 ? std::uint32_t(std::initializer_list<int> { 0, 256, 127, 128 }.begin()[round])
                                                  : levels(m_random);
            for (std::uint8_t const limit : { std::uint8_t(1), std::uint8_t(40) }) {
                // Without the conversion to int the limit would be printed as a character.
                SCOPED_TRACE(testing::Message() << "format " << formatId << " level " << level << " limit " << int(limit));
                Make(formatId);
                ASSERT_TRUE(Fade(level, Point(0, 0), Point(0, 0), Point(0, 0), Point(37, 5), limit));
                std::uint32_t const cut = std::min<std::uint32_t>(level, 256);
                // For formats 7 and 8, a limit up to 32 turns the two middle levels into a plain
                // average that rounds down. The limits 1 and 40 lie on either side of that
                // threshold, so both ways of blending are compared.
                bool const averages = (formatId == 7 || formatId == 8) && limit <= 32 && (cut == 127 || cut == 128);
                for (std::int32_t y = 0; y < 5; ++y) {
                    for (std::int32_t x = 0; x < 37; ++x) {
                        std::uint32_t const expected
                            = ModelCrossFadePixel(formatId, m_a->PixelAt(x, y), m_b->PixelAt(x, y), cut, averages);
                        ASSERT_EQ(m_destination->PixelAt(x, y), expected) << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST_F(CrossFadeTest, TheEndsGiveTheSourcesChannelsExactly)
{
    struct Row {
        std::uint32_t formatId;
        std::uint32_t a;
        std::uint32_t b;
        std::uint32_t level;
        std::uint8_t limit;
        std::uint32_t result;
    };
    // The two 5-6-5 rows at level 128 show the effect of the limit. Averaging gives channels 31 /
    // 2 = 15 and 63 / 2 = 31, packed as 0x7BEF; blending gives 16 and 32, packed as 0x8410. In the
    // last two rows A and B have equal colours and differ in alpha, so the level cannot matter and
    // the alpha byte still has to come out as 0.
    Row const rows[] = {
        { 9, 0x123456, 0xABCDEF, 0, 1, 0x123456 },
        { 9, 0x123456, 0xABCDEF, 256, 1, 0xABCDEF },
        { 9, 0x123456, 0xABCDEF, 300, 1, 0xABCDEF },
        // A half step moves a whole one towards B.
        { 9, 0x000000, 0x010101, 128, 1, 0x010101 },
        { 9, 0x010101, 0x000000, 128, 1, 0x000000 },
        { 8, 0x0000, 0xFFFF, 128, 1, 0x7BEF },
        { 8, 0x0000, 0xFFFF, 128, 40, 0x8410 },
        { 7, 0x0000, 0x7FFF, 127, 1, 0x3DEF },
        { 7, 0x0000, 0x7FFF, 129, 1, 0x4210 },
        // Bits outside the channels become 0: bit 15, the alpha bytes.
        { 7, 0x8000, 0x8000, 0, 1, 0x0000 },
        { 13, 0x80102030, 0xFF102030, 100, 1, 0x00102030 },
        { 15, 0x102030FF, 0x10203080, 100, 1, 0x10203000 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "format " << row.formatId << " level " << row.level);
        Make(row.formatId, 1, 1);
        m_a->SetPixelAt(0, 0, row.a);
        m_b->SetPixelAt(0, 0, row.b);
        ASSERT_TRUE(Fade(row.level, Point(0, 0), Point(0, 0), Point(0, 0), Point(1, 1), row.limit));
        EXPECT_EQ(m_destination->PixelAt(0, 0), row.result);
    }
}

TEST_F(CrossFadeTest, OnlyThreePicturesOfOneDirectColourFormatFade)
{
    struct Row {
        char const* name;
        std::uint32_t destination;
        std::uint32_t a;
        std::uint32_t b;
    };
    // The first row fails because the destination's format differs from the sources'. The others
    // use one format throughout and fail because of the format itself.
    Row const rows[] = {
        { "5-6-5 from 5-5-5", 8, 7, 7 },
        { "indexed", 4, 4, 4 },
        { "4-4-4-4", 5, 5, 5 },
        { "5-5-5 with a 1-bit alpha", 6, 6, 6 },
        { "Z bits", 17, 17, 17 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Graphic destination, a, b;
        ASSERT_TRUE(CreateMemory(destination, 4, 4, row.destination));
        ASSERT_TRUE(CreateMemory(a, 4, 4, row.a));
        ASSERT_TRUE(CreateMemory(b, 4, 4, row.b));
        CrossFadeEffect effect(&destination, &a, &b);
        EXPECT_FALSE(effect.Init(128, Point(0, 0), Point(0, 0), Point(0, 0), Point(4, 4), 1));
        EXPECT_FALSE(effect.Draw());
    }
    Make(PixelFormat::kRGB565);
    Graphic unopened;
    CrossFadeEffect missing(m_destinationGraphic.get(), &unopened, m_bGraphic.get());
    EXPECT_FALSE(missing.Init(128, Point(0, 0), Point(0, 0), Point(0, 0), Point(4, 4), 1));
    // One flagged picture is enough to refuse the fade. A blit would fall back to its generic copy
    // here, but the fade has no such fallback.
    m_b->SetGenericOnly(1);
    EXPECT_FALSE(Fade(128, Point(0, 0), Point(0, 0), Point(0, 0), Point(4, 4)));
}

TEST_F(CrossFadeTest, ClippingMovesTheOtherPoints)
{
    Make(PixelFormat::kXRGB8888, 40, 4);
    std::vector<std::uint32_t> before;
    for (std::int32_t x = 0; x < 40; ++x)
        before.push_back(m_destination->PixelAt(x, 1));
    // A starts 10 columns left of its picture: 20 columns blend, shifted by 10 in the
    // destination and in B.
    ASSERT_TRUE(Fade(256, Point(5, 0), Point(-10, 0), Point(2, 0), Point(30, 4)));
    for (std::int32_t x = 0; x < 40; ++x) {
        bool const blended = x >= 15 && x < 35;
        // Level 256 shows B alone, and destination column 15 comes from B's column 12, hence x -
        // 3. The mask drops the top byte, which the fade writes as 0.
        std::uint32_t const expected = blended ? m_b->PixelAt(x - 3, 1) & 0xFFFFFF : before[std::size_t(x)];
        EXPECT_EQ(m_destination->PixelAt(x, 1), expected) << x;
    }
    // Far above A, or outside the destination's clip: nothing, and no lock.
    std::uint32_t const locks = m_destination->LockCount();
    // An area that is clipped away entirely counts as success, so callers need not test for it
    // beforehand.
    EXPECT_TRUE(Fade(128, Point(0, 0), Point(0, -10), Point(0, 0), Point(8, 4)));
    Rect const clip(0, 0, 10, 4);
    m_destination->SetClipRect(&clip);
    EXPECT_TRUE(Fade(128, Point(20, 0), Point(0, 0), Point(0, 0), Point(8, 4)));
    EXPECT_EQ(m_destination->LockCount(), locks);
    // A picture that cannot be locked fails the fade and leaves none locked.
    m_b->FailLocks(true);
    // The clip set above still applies. Columns 0 to 7 lie inside it, so this fade has pixels to
    // draw and does reach the locks.
    EXPECT_FALSE(Fade(128, Point(0, 0), Point(0, 0), Point(0, 0), Point(8, 4)));
    EXPECT_EQ(m_destination->LockDepth(), 0u);
    EXPECT_EQ(m_a->LockDepth(), 0u);
}

}
