#pragma once

#include "app/display/GraphicalControl.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/Messenger.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/support/GraphicFixture.h"
#include "tests/support/MemoryDataFolder.h"
#include "tests/support/TestDisplayServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A control for the tests of the drawing tree: it fills its rectangle with its colour (a
// transparent one only the upper half of it, so that what lies behind shows below), is hit
// wherever it lies, and logs every hook it receives as "<name>:<hook>" into the shared log,
// and every Draw as "<name>:Draw(l,t,r,b)" with the local clip rectangle.
class SolidControl : public GraphicalControl {
public:
    SolidControl(char const* name, Messenger* parent, Script* script, std::uint32_t colour,
        std::vector<std::string>& log)
        : GraphicalControl(Ravo::Omk::String(name), parent, script)
        , colour(colour)
        , m_log(log)
    {
    }

    // The area that Draw fills, in local coordinates.
    Ravo::Omk::Rect Ink() const
    {
        Ravo::Omk::Point const size = GetSize();
        return Ravo::Omk::Rect(0, 0, size.x, IsTransparent() ? size.y / 2 : size.y);
    }

    void Draw(Ravo::Omk::Rect const& clip) override
    {
        m_log.push_back(Name() + ":Draw(" + std::to_string(clip.left) + "," + std::to_string(clip.top) + ","
            + std::to_string(clip.right) + "," + std::to_string(clip.bottom) + ")");
        Ravo::Omk::Rect const area = clip.Intersection(Ink());
        if (area.HasArea())
            FillRect(area, colour, true, Ravo::Omk::kRasterOpCopy);
    }
    bool HitTest(Ravo::Omk::Point const&) override { return true; }
    void OnShown() override { Log("Shown"); }
    void OnHidden() override { Log("Hidden"); }
    void OnEnabled() override { Log("Enabled"); }
    void OnDisabled() override { Log("Disabled"); }
    void OnChanged() override { Log("Changed"); }
    void OnMouseDown(Ravo::Omk::Point const& point, std::uint32_t button) override
    {
        Log("Down" + At(point) + std::to_string(button));
    }
    void OnMouseUp(Ravo::Omk::Point const& point, std::uint32_t button) override
    {
        Log("Up" + At(point) + std::to_string(button));
    }
    void OnMouseEnter(Ravo::Omk::Point const& point) override { Log("Enter" + At(point)); }
    void OnMouseExit(Ravo::Omk::Point const& point) override { Log("Exit" + At(point)); }
    void OnKeyDown(std::uint32_t key, bool) override { Log("KeyDown" + std::to_string(key)); }
    void OnKeyUp(std::uint32_t key) override { Log("KeyUp" + std::to_string(key)); }
    void OnChar(std::uint32_t character, bool) override { Log("Char" + std::to_string(character)); }
    void OnFocusGained(bool byMouse) override { Log(byMouse ? "FocusGained(mouse)" : "FocusGained"); }
    void OnFocusLost() override { Log("FocusLost"); }

    std::uint32_t colour;

private:
    std::string Name() const { return GetName().CStr(); }
    void Log(std::string const& hook) { m_log.push_back(Name() + ":" + hook); }
    static std::string At(Ravo::Omk::Point const& point)
    {
        return "(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")";
    }

    std::vector<std::string>& m_log;
};

// A manager whose root covers a 64 by 48 viewport, a 32-bit memory picture to paint into, and
// a screen Messenger that owns the controls and records the messages they send it.
// Its members are public, for the tables of steps that tests run on it.
class ControlTreeTest : public Ravo::Omk::GraphicTest {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    ControlTreeTest()
    {
        m_display.SetFolder("", Ravo::Omk::MemoryDataFolder::kFolder);
        EXPECT_TRUE(m_manager->Init());
        m_manager->GetRootControl()->SetRectangle(Ravo::Omk::Rect(0, 0, kWidth, kHeight));
        EXPECT_TRUE(m_screen->Init());
        m_target = CreateMemory(m_picture, kWidth, kHeight, Ravo::Omk::PixelFormat::kXRGB8888);
        EXPECT_NE(m_target, nullptr);
    }

    ~ControlTreeTest() override
    {
        m_screen.reset();
        m_manager.reset();
    }

    // A control without a script, attached under the parent (the root for null) in front of
    // `after` as Attach takes it.
    SolidControl* Add(char const* name, Ravo::Omk::Rect const& rect, std::uint32_t colour,
        GraphicalControl* parent = nullptr, GraphicalControl* after = nullptr)
    {
        auto* const control = new SolidControl(name, m_screen.get(), nullptr, colour, log);
        EXPECT_TRUE(control->Init()) << name;
        EXPECT_TRUE(control->Attach(parent != nullptr ? parent : Root(), after)) << name;
        control->SetRectangle(rect);
        m_controls[name] = control;
        return control;
    }

    GraphicalControl* Root() { return m_manager->GetRootControl(); }
    SolidControl* operator[](std::string const& name) { return m_controls.at(name); }

    // Paints the dirty region into the picture and returns the bounds Paint reported.
    Ravo::Omk::Rect Paint()
    {
        Ravo::Omk::Rect bounds;
        m_manager->Paint(&m_picture, bounds);
        return bounds;
    }

    std::uint32_t PixelAt(int x, int y) const { return m_target->PixelAt(x, y) & 0xFFFFFF; }

    // What the picture must show: every shown control painted back to front, each clipped to
    // its ancestors, over `background` where none lies.
    std::vector<std::uint32_t> ExpectedPicture(std::uint32_t background) const
    {
        std::vector<std::uint32_t> pixels(std::size_t(kWidth * kHeight), background);
        PaintModel(m_manager->GetRootControl(), Ravo::Omk::Rect(0, 0, kWidth, kHeight), pixels);
        return pixels;
    }

    std::vector<std::uint32_t> ActualPicture() const
    {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(PixelAt(x, y));
        return pixels;
    }

    // The pixels differ nowhere: the first difference otherwise.
    ::testing::AssertionResult PictureIsTheModel(std::uint32_t background) const
    {
        std::vector<std::uint32_t> const expected = ExpectedPicture(background);
        std::vector<std::uint32_t> const actual = ActualPicture();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::size_t const at = std::size_t(y * kWidth + x);
                if (actual[at] != expected[at])
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                         << actual[at] << ", the model has " << expected[at];
            }
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;
    MessageLog m_messages;
    Ravo::Omk::MemoryDataFolder m_files{m_services};
    TestDisplayServices m_display;
    std::unique_ptr<GraphicalControlManager> m_manager =
        std::make_unique<GraphicalControlManager>(Ravo::Omk::String("Viewport"), nullptr, nullptr);
    std::unique_ptr<RecordingMessenger> m_screen = std::make_unique<RecordingMessenger>("Screen", nullptr, m_messages);
    Ravo::Omk::Graphic m_picture;
    Ravo::Omk::MemoryGraphicHandle* m_target = nullptr;
    std::map<std::string, SolidControl*> m_controls;

private:
    static void PaintModel(GraphicalControl const* control, Ravo::Omk::Rect const& clip, std::vector<std::uint32_t>& pixels)
    {
        Ravo::Omk::Rect const area = control->GetScreenRect().Intersection(clip);
        if (!control->IsShown() || !area.HasArea())
            return;
        if (auto const* const solid = dynamic_cast<SolidControl const*>(control)) {
            Ravo::Omk::Rect const& screen = control->GetScreenRect();
            Ravo::Omk::Rect const ink = solid->Ink();
            Ravo::Omk::Rect const onScreen(ink.left + screen.left, ink.top + screen.top, ink.right + screen.left,
                ink.bottom + screen.top);
            Ravo::Omk::Rect const filled = onScreen.Intersection(area);
            for (int y = filled.top; y < filled.bottom; ++y)
                for (int x = filled.left; x < filled.right; ++x)
                    pixels[std::size_t(y * kWidth + x)] = solid->colour;
        }
        for (GraphicalControl const* child = control->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            PaintModel(child, area, pixels);
    }
};
