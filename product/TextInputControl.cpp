/*
 * Edits and draws one line of text around two indices, m_caret and m_firstVisible. Keys,
 * characters and the mouse change the text or the caret and then call ShowCaret; edits go through
 * SetText, which keeps both indices within the new text. Scrolling forward to the caret is left to
 * Draw, so m_firstVisible can lag behind until the next repaint. Attach opens the blink timer, the
 * focus handlers start and stop it, and Tick turns its ticks into blinking and also reports
 * changes of emptiness.
 */
#include "product/TextInputControl.h"

#include "app/display/GraphicalControlManager.h"
#include "app/display/MessengerFont.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/TimerSystem.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"

#include <algorithm>
#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;
using Ravo::Omk::TimerSystem;

namespace {

String const& TextInputControlClassName()
{
    static String const name("TextInputControl");
    return name;
}

ClassRegistrar const s_registrar(TextInputControlClassName(), &CreateTextInputControl);

enum class Message : int { CaretPosition = 0, Clear = 1, LimitTextToSize = 2, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("CaretPosition", Message::CaretPosition);
        messages.Add("Clear", Message::Clear);
        messages.Add("LimitTextToSize", Message::LimitTextToSize);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

constexpr std::uint32_t kBackspace = 8;
constexpr std::uint32_t kEnter = 13;
constexpr std::uint32_t kBlinkPeriod = 500;
// The text whose height is the height of a line: the tallest capitals and the descenders.
char const kLineSample[] = "XIgy";

// Half the number, rounded towards minus infinity.
std::int32_t FloorHalf(std::int32_t value)
{
    // Plain division rounds towards zero, which would shift an oversized line differently from a
    // fitting one. For -3 this gives -((1 + 3) / 2) = -2, where -3 / 2 gives -1.
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

}

TextInputControl::TextInputControl(String const& name, Messenger* parent, Script* script)
    : TextControl(name, parent, script)
{
}

TextInputControl::~TextInputControl() = default;

String const& TextInputControl::GetClassName() const
{
    return TextInputControlClassName();
}

bool TextInputControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    switch (Messages().Find(message.Text())) {
    case Message::CaretPosition: {
        // Starts from the present caret, so the read has a valid position to replace.
        unsigned position = m_caret;
        FragmentStream(message.Children()).ReadUnsigned(position);
        SetCaretPosition(position);
        return true;
    }
    case Message::Clear:
        Clear();
        return true;
    case Message::LimitTextToSize:
        FragmentStream(message.Children()).ReadBoolOrToggle(m_limitTextToSize);
        return true;
    case Message::Other:
        break;
    }
    return TextControl::HandleMessage(message, sender);
}

bool TextInputControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    // The base class goes first; the keys are looked up only once its attach has succeeded.
    if (!TextControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    BasicVector<Fragment>* value = nullptr;
    if (script->GetFragments(GetName(), String("CaretColor"), value)) {
        if (value->size() > 3)
            return MessengerError::Fail();
        // Components start at 0, so a "CaretColor" with the single value 255 gives pure red.
        unsigned char red = 0;
        unsigned char green = 0;
        unsigned char blue = 0;
        FragmentStream(*value).ReadByte(red).ReadByte(green).ReadByte(blue);
        m_caretColour = Ravo::Omk::Colour::FromRGB(red, green, blue);
    }
    if (script->GetFragments(GetName(), String("LimitTextToSize"), value)) {
        if (value->size() > 1)
            return MessengerError::Fail();
        FragmentStream(*value).ReadBoolOrToggle(m_limitTextToSize);
    }
    // A control attached again keeps the timer it already has. Opening does not start the blink;
    // OnFocusGained does that.
    if (!m_blinkTimer.HasHandle()
        && !m_blinkTimer.Open(TimerSystem::Standard, kBlinkPeriod, TimerSystem::MilliSecond, TimerSystem::kId))
        return MessengerError::Fail();
    return true;
}

void TextInputControl::Tick()
{
    TextControl::Tick();
    // The caret flips once however many periods have passed: after a delay of 1500 ms it changes
    // state once, not three times.
    if (m_blinkTimer.HasHandle() && m_blinkTimer.TakeTicks() > 0) {
        m_caretShown = !m_caretShown;
        Invalidate();
    }
    // Only the states at two ticks are compared, so text that is cleared and refilled between them
    // sends nothing. An entry that starts empty is silent too, because m_wasEmpty starts true.
    bool const empty = GetText().IsEmpty();
    if (empty == m_wasEmpty)
        return;
    // Recorded before the message goes out: if the receiver changes the text in response, the next
    // tick compares with the state just reported.
    m_wasEmpty = empty;
    SendMessage(String(empty ? "Empty" : "NotEmpty"), String());
}

void TextInputControl::Draw(Rect const&)
{
    Font* const font = GetFont();
    // The viewport is asked for only with a font, so the test on target below also covers a
    // missing font, which Width could not measure with.
    Ravo::Omk::Graphic* const target = font != nullptr ? GetViewport() : nullptr;
    std::int32_t const width = GetSize().x;
    // Without a width no character fits: scrolling to the caret would pass it.
    if (target == nullptr || width <= 0)
        return;
    String const text = GetText();
    std::int32_t offset = 0;
    if (Width(text, 0, text.Length()) > width) {
        // This must precede the loop: the count m_caret - m_firstVisible is unsigned and would
        // wrap if the caret stood left of the first visible character.
        if (m_caret < m_firstVisible)
            m_firstVisible = m_caret;
        // Equality scrolls too, so the caret's x stays inside the control. With characters 10
        // wide, a width of 50 and the caret at 8, the start moves from 0 to 4: 80, 70, 60 and 50
        // are too wide, 40 fits. At the latest the loop ends at the caret, where the width is 0.
        while (Width(text, m_firstVisible, m_caret - m_firstVisible) >= width)
            ++m_firstVisible;
    } else {
        m_firstVisible = 0;
        offset = AlignedOffset(Width(text, 0, text.Length()));
    }
    Rect const& box = GetScreenRect();
    // A fixed sample gives each line the same height, so the text does not move up or down as
    // letters with and without descenders are typed.
    std::int32_t const lineHeight = font->MeasureText(String(kLineSample), Point(0, 0)).y;
    std::int32_t y = box.top;
    if (GetVerticalAlignment() == Font::VerticalAlignment::Bottom)
        y = box.bottom - lineHeight;
    else if (GetVerticalAlignment() == Font::VerticalAlignment::Center)
        y = box.top + FloorHalf(box.bottom - box.top - lineHeight);
    Point const at(box.left + offset, y);
    font->GetFont()->DrawTextRange(*target, at, text, m_firstVisible, text.Length() - m_firstVisible);
    if (!m_caretShown)
        return;
    std::int32_t const caretX = at.x + Width(text, m_firstVisible, m_caret - m_firstVisible);
    Point const top(caretX, y);
    Point const bottom(caretX, y + lineHeight);
    target->DrawLine(&top, &bottom, &m_caretColour, Ravo::Omk::kRasterOpCopy);
}

void TextInputControl::OnMouseDown(Point const& point, std::uint32_t)
{
    // Without a font no character can be located, so the press puts the caret at the first visible
    // one.
    m_caret = m_firstVisible;
    if (GetFont() == nullptr)
        return;
    String const text = GetText();
    std::uint32_t const length = text.Length();
    std::int32_t const textWidth = Width(text, 0, length);
    std::int32_t offset = 0;
    // The same fit test and alignment as in Draw, so that the point is compared with where the
    // characters are drawn.
    if (textWidth <= GetSize().x) {
        m_firstVisible = 0;
        offset = AlignedOffset(textWidth);
    }
    // The caret passes every character that begins left of the point; it may run one past
    // the end, which is never measured, before it steps back onto the character.
    m_caret = m_firstVisible;
    // With characters 10 wide, no offset and a press at x = 25, the caret passes 0, 10 and 20,
    // stops at 3 and steps back to 2, the character that covers 20 to 30.
    while (m_caret <= length && offset + Width(text, m_firstVisible, m_caret - m_firstVisible) < point.x)
        ++m_caret;
    if (m_caret > 0)
        --m_caret;
    ShowCaret();
}

void TextInputControl::OnKeyDown(std::uint32_t key, bool)
{
    String const text = GetText();
    switch (key) {
    case kLeftKey:
        if (m_caret > 0) {
            --m_caret;
            ShowCaret();
        }
        break;
    case kRightKey:
        if (m_caret < text.Length()) {
            ++m_caret;
            ShowCaret();
        }
        break;
    case kDeleteKey:
        if (m_caret < text.Length()) {
            // The caret needs no correction: it was below the old length, so it is at most the new
            // one.
            SetText(text.Substr(0, m_caret) + text.Substr(m_caret + 1));
            ShowCaret();
        }
        break;
    default:
        break;
    }
}

void TextInputControl::OnChar(std::uint32_t character, bool)
{
    String const text = GetText();
    if (character == kBackspace) {
        if (m_caret == 0)
            return;
        // Taken before SetText, which may lower m_caret itself. With "abc" and the caret at 3,
        // SetText("ab") already makes it 2, and subtracting afterwards would give 1.
        std::uint32_t const caret = m_caret - 1;
        // Scrolls back by one, so that text to the left comes into view as characters are removed.
        if (m_firstVisible > 0)
            --m_firstVisible;
        SetText(text.Substr(0, caret) + text.Substr(caret + 1));
        m_caret = caret;
        ShowCaret();
        return;
    }
    if (character == kEnter) {
        // "Done" goes out before the focus is given up.
        SendMessage(String("Done"), String());
        if (GraphicalControlManager* const manager = GetManager())
            manager->SetFocus(nullptr);
        return;
    }
    // Backspace and Enter have been handled above, so the remaining control codes are dropped
    // here, along with codes that do not fit in one byte.
    if (character < 32 || character > 255)
        return;
    String inserted = text.Substr(0, m_caret);
    inserted += static_cast<char>(character);
    inserted += text.Substr(m_caret);
    // Without a font nothing can be measured, and the limit does not apply.
    if (m_limitTextToSize && GetFont() != nullptr && Width(inserted, 0, inserted.Length()) > GetSize().x)
        return;
    // SetText can lower the caret but never advances it, so the step past the new character is
    // made here: 'x' typed at 1 in "abc" gives "axbc" with the caret at 2.
    std::uint32_t const caret = m_caret + 1;
    SetText(inserted);
    m_caret = caret;
    ShowCaret();
}

void TextInputControl::OnFocusGained(bool)
{
    if (!m_blinkTimer.HasHandle()) {
        MessengerError::Fail();
        return;
    }
    m_blinkTimer.Start();
    m_caretShown = false;
}

void TextInputControl::OnFocusLost()
{
    if (!m_blinkTimer.HasHandle()) {
        MessengerError::Fail();
        return;
    }
    m_blinkTimer.Stop();
    // A repaint is needed only when a caret may be on the screen to remove.
    if (m_caretShown)
        Invalidate();
    m_caretShown = false;
}

void TextInputControl::SetText(String const& text)
{
    TextControl::SetText(text);
    // Measured on the stored text, not the argument. The caret is limited first because the scroll
    // start is then limited to it: caret 5 and start 3 both become 2 when the text becomes "hi".
    std::uint32_t const length = GetText().Length();
    m_caret = std::min(m_caret, length);
    m_firstVisible = std::min(m_firstVisible, m_caret);
}

std::uint32_t TextInputControl::GetCaretPosition() const
{
    return m_caret;
}

void TextInputControl::SetCaretPosition(std::uint32_t position)
{
    m_caret = std::min(position, GetText().Length());
}

void TextInputControl::Clear()
{
    // Goes through SetText, so the scroll start returns to 0 as well. "Empty" is not sent here but
    // by the next Tick.
    SetText(String());
    m_caret = 0;
    Invalidate();
}

// Needs an open font unless count is 0; the callers test for one first.
std::int32_t TextInputControl::Width(String const& text, std::uint32_t start, std::uint32_t count) const
{
    if (count == 0)
        return 0;
    return GetFont()->MeasureText(text, Point(0, 0), start, count).x;
}

// Meant for text that fits: with a width of 100 and text 60 wide, right alignment gives 40 and
// centring 20. A wider text would give a negative offset.
std::int32_t TextInputControl::AlignedOffset(std::int32_t textWidth) const
{
    std::int32_t const width = GetSize().x;
    switch (GetHorizontalAlignment()) {
    case Font::HorizontalAlignment::Right:
        return width - textWidth;
    case Font::HorizontalAlignment::Center:
        return (width - textWidth) / 2;
    default:
        return 0;
    }
}

void TextInputControl::ShowCaret()
{
    m_caretShown = true;
    Invalidate();
}

Messenger* CreateTextInputControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<TextInputControl>(name, parent, script);
    return control->Init() ? control.release() : nullptr;
}
