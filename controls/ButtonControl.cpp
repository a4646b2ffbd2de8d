/*
 * Runs a push button with four looks (up, pressed, rollover, disabled), each with its own picture
 * and font, one shared text and an optional mask that decides which points hit. Attach reads the
 * script section into descriptions; mask and pictures are built from these while the button is
 * active and dropped on deactivation, and the descriptions stay for the next load. Mouse and
 * enable changes meet in OnChanged, whose visual state tells Draw which record to use, unless a
 * flash timer is running. Messages change the same fields later, and a click goes out as a
 * "Clicked" message.
 */
#include "controls/ButtonControl.h"

#include "app/display/Cursor.h"
#include "app/display/DisplayServices.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/TextLocale.h"
#include "framework/core/Error.h"
#include "framework/core/TimerSystem.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"

using Ravo::Omk::BasicVector;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;
using Ravo::Omk::Timer;
using Ravo::Omk::TimerSystem;

namespace {

// A function-local static, so that the name already exists when s_registrar asks for it during
// static initialization, whatever order the globals are built in.
String const& ButtonControlClassName()
{
    static String const name("ButtonControl");
    return name;
}

ClassRegistrar const s_registrar(ButtonControlClassName(), &CreateButtonControl);


// UpBitmap to DisabledBitmap must stay consecutive: Attach subtracts UpBitmap from the key to get
// the Record, so DownBitmap (2) gives record 1.
enum class PictureKey : int { SelectionMask = 0, UpBitmap = 1, DownBitmap = 2, RolloverBitmap = 3, DisabledBitmap = 4,
    Other = -1 };

KeywordIds<PictureKey> const& PictureKeys()
{
    static KeywordIds<PictureKey> const table = [] {
        KeywordIds<PictureKey> keys;
        keys.Add("SelectionMask", PictureKey::SelectionMask);
        keys.Add("UpBitmap", PictureKey::UpBitmap);
        keys.Add("DownBitmap", PictureKey::DownBitmap);
        keys.Add("RolloverBitmap", PictureKey::RolloverBitmap);
        keys.Add("DisabledBitmap", PictureKey::DisabledBitmap);
        keys.SetDefaultId(PictureKey::Other);
        return keys;
    }();
    return table;
}

// The ids are indices into m_cursors. An unknown word gives -1, which ParseCursorState must reject
// before it indexes the array.
KeywordIds<std::int32_t> const& CursorStates()
{
    static KeywordIds<std::int32_t> const table = [] {
        KeywordIds<std::int32_t> states;
        states.Add("Rollover", ButtonControl::RolloverCursor);
        states.Add("Pressed", ButtonControl::PressedCursor);
        states.Add("Clicked", ButtonControl::ClickedCursor);
        states.Add("Disabled", ButtonControl::DisabledCursor);
        states.Add("Exit", ButtonControl::ExitCursor);
        states.SetDefaultId(-1);
        return states;
    }();
    return table;
}

// Other marks a word that is not the button's own, which HandleMessage passes to the base class.
enum class Message : int { Text = 0, Vertical = 1, Horizontal = 2, SelectionMask = 3, UpBitmap = 4, DownBitmap = 5,
    RolloverBitmap = 6, DisabledBitmap = 7, Flash = 8, StopFlash = 9, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Text", Message::Text);
        messages.Add("Vertical", Message::Vertical);
        messages.Add("Horizontal", Message::Horizontal);
        messages.Add("SelectionMask", Message::SelectionMask);
        messages.Add("UpBitmap", Message::UpBitmap);
        messages.Add("DownBitmap", Message::DownBitmap);
        messages.Add("RolloverBitmap", Message::RolloverBitmap);
        messages.Add("DisabledBitmap", Message::DisabledBitmap);
        messages.Add("Flash", Message::Flash);
        messages.Add("StopFlash", Message::StopFlash);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

// The picture keys of a section in file order, with their values.
class PictureKeyCollector : public Script::KeyEnumerator {
public:
    struct Entry {
        PictureKey key;
        // Points at the fragments handed to OnKey and does not copy them, so an entry is valid
        // only as long as the script keeps those fragments.
        BasicVector<Fragment> const* value;
    };
    bool OnKey(Script::Key& key, String const&, BasicVector<Fragment>& fragments) override
    {
        PictureKey const id = PictureKeys().Find(SubString(key.Name()));
        if (id != PictureKey::Other)
            entries.push_back({id, &fragments});
        return true;
    }
    BasicVector<Entry> entries;
};

// The first value's text of the key, or empty.
String FirstText(Script& script, String const& section, char const* key)
{
    BasicVector<Fragment>* value = nullptr;
    if (!script.GetFragments(section, String(key), value) || value->empty())
        return String();
    return value->front().Text().ToString();
}

}

// Keeps the description in every case, but builds the picture only when load is set and a format
// is known; otherwise LoadBitmaps builds it later. After a failed load the new description stays
// and the record has no picture.
bool ButtonControl::StateRecord::SetBitmap(FragmentStream const& description, PixelFormat const* format, bool load)
{
    // The parameter hides the member of the same name, hence this->. Reading goes through a copy
    // of the stream, as the caller's one is const.
    this->description.clear();
    FragmentStream(description).ReadAll(this->description);
    if (load) {
        picture.reset();
        if (format != nullptr && !CreateBitmap(format))
            return MessengerError::Fail();
    }
    return true;
}

bool ButtonControl::StateRecord::CreateBitmap(PixelFormat const* format)
{
    // Loaded into a local first, so that a failed load leaves the record's picture as it was.
    auto bitmap = std::make_unique<ButtonBitmap>();
    if (!bitmap->Load(FragmentStream(description), format, GraphicSystem::NoMemory, nullptr, nullptr))
        return MessengerError::Fail();
    picture = std::move(bitmap);
    return true;
}

bool ButtonControl::StateRecord::SetFont(String const& name, PixelFormat const* format)
{
    // The same name in another case keeps the open font. A record whose font is not open goes on
    // and tries again, even under the same name.
    if (font != nullptr && SubString(fontName).CompareNoCase(SubString(name)) == 0)
        return true;
    font.reset();
    // The name is stored before the font is opened, so it remains when there is no format yet or
    // the opening fails. An empty name just removes the font.
    fontName = name;
    if (name.IsEmpty() || format == nullptr)
        return true;
    auto opened = std::make_unique<Font>();
    if (!opened->Open(name, format, GraphicSystem::NoMemory))
        return MessengerError::Fail();
    font = std::move(opened);
    return true;
}

// Gives each cursor state a default; a "Cursor" key in the script replaces only the states it
// names with a value.
ButtonControl::ButtonControl(String const& name, Messenger* parent, Script* script)
    : GraphicalControl(name, parent, script)
{
    m_cursors[RolloverCursor] = {Cursor::Clickable, false};
    m_cursors[PressedCursor] = {Cursor::Clicked, false};
    m_cursors[ClickedCursor] = {Cursor::Clickable, false};
    m_cursors[ExitCursor] = {Cursor::Pointer, false};
    m_cursors[DisabledCursor] = {Cursor::Pointer, false};
}

ButtonControl::~ButtonControl()
{
    ReleaseResources();
}

String const& ButtonControl::GetClassName() const
{
    return ButtonControlClassName();
}

bool ButtonControl::Init()
{
    return GraphicalControl::Init() || MessengerError::Fail();
}

// Applies the script section in a fixed order: pictures and mask first, then cursors, then fonts,
// text and alignment. Without a defining script the button keeps its defaults and still attaches.
bool ButtonControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr) {
        SetTransparent(true);
        return true;
    }

    PictureKeyCollector pictures;
    if (!script->EnumerateKeys(GetName(), pictures))
        return MessengerError::Fail();
    for (PictureKeyCollector::Entry const& entry : pictures.entries) {
        FragmentStream description(*entry.value);
        bool set = false;
        switch (entry.key) {
        case PictureKey::SelectionMask:
            if (m_mask != nullptr)
                return MessengerError::Fail();
            // A button without a size is marked with (-1, -1), which CreateSelectionMask later
            // replaces with the size of the mask. This has to happen before SetSelectionMask,
            // which may build the mask at once.
            if (GetSize() == Point(0, 0))
                SetSize(Point(-1, -1));
            set = SetSelectionMask(description);
            break;
        case PictureKey::UpBitmap:
        case PictureKey::DownBitmap:
        case PictureKey::RolloverBitmap:
        case PictureKey::DisabledBitmap: {
            // Needs the Record values to run Up, Down, Rollover, Disabled from 0: RolloverBitmap
            // is 3, less UpBitmap 1, gives 2.
            Record const record = Record(int(entry.key) - int(PictureKey::UpBitmap));
            if (m_records[record].picture != nullptr)
                return MessengerError::Fail();
            set = SetBitmap(record, description);
            break;
        }
        case PictureKey::Other:
            set = true;
            break;
        }
        if (!set)
            return MessengerError::Fail();
    }

    if (!ReadCursorKey(*script) || !ReadFontAndTextKeys(*script))
        return false;
    SetTransparent(true);
    return true;
}

// Having no manager, no cursor object or no "Cursor" key is no failure: the defaults from the
// constructor stay. An unknown state word does fail and stops Attach.
bool ButtonControl::ReadCursorKey(Script& script)
{
    GraphicalControlManager* const manager = GetManager();
    BasicVector<Fragment>* value = nullptr;
    if (manager == nullptr || manager->GetCursor() == nullptr
        || !script.GetFragments(GetName(), String("Cursor"), value))
        return true;
    for (Fragment const& element : *value)
        if (!ParseCursorState(element))
            return false;
    return true;
}

bool ButtonControl::ReadFontAndTextKeys(Script& script)
{
    String const& section = GetName();
    // A missing key yields an empty name, which leaves the record without a font name; the loop
    // below relies on that to see which records still need the common font.
    if (!SetUpFont(FirstText(script, section, "UpFont")) || !SetRolloverFont(FirstText(script, section, "RolloverFont"))
        || !SetDownFont(FirstText(script, section, "DownFont"))
        || !SetDisabledFont(FirstText(script, section, "DisabledFont")))
        return MessengerError::Fail();
    // The common font fills only the records without a font of their own. With "UpFont" and "Font"
    // given, Up keeps its own and the other three get the common one. If "Font" is missing too,
    // they have no font and Draw leaves their text out.
    String const common = FirstText(script, section, "Font");
    for (Record const record : {UpRecord, DownRecord, RolloverRecord, DisabledRecord})
        if (m_records[record].fontName.IsEmpty() && !SetFont(record, common))
            return MessengerError::Fail();

    BasicVector<Fragment>* value = nullptr;
    // Passes false so that a text the locale cannot supply does not stop the button from
    // attaching; an empty "Text" value still does.
    if (script.GetFragments(section, String("Text"), value) && !SetTextFrom(*value, false))
        return MessengerError::Fail();

    // A missing key keeps the alignment the button has; a word the table does not hold gives
    // Left or Top.
    if (script.GetFragments(section, String("Horizontal"), value)) {
        Font::HorizontalAlignment horizontal = Font::HorizontalAlignment::Left;
        if (!value->empty())
            Font::ParseHorizontal(value->front().Text(), horizontal);
        m_horizontal = horizontal;
    }
    if (script.GetFragments(section, String("Vertical"), value)) {
        Font::VerticalAlignment vertical = Font::VerticalAlignment::Top;
        if (!value->empty())
            Font::ParseVertical(value->front().Text(), vertical);
        m_vertical = vertical;
    }
    return true;
}

// One value is the text itself; two or more are a locale name and a key, and further values are
// ignored. localeFailureFails decides whether a failed lookup counts as failure: the script reader
// passes false, the "Text" message true.
bool ButtonControl::SetTextFrom(BasicVector<Fragment> const& values, bool localeFailureFails)
{
    if (values.empty())
        return false;
    if (values.size() == 1) {
        SetText(values.front().Text().ToString());
        return true;
    }
    return SetLocalizedText(values[0], values[1].Text().ToString()) || !localeFailureFails;
}

// The message's own text selects the action and its children are the arguments. A known message
// that cannot be carried out ends in MessengerError::Fail.
bool ButtonControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    BasicVector<Fragment> const& arguments = message.Children();
    bool done = false;
    switch (Messages().Find(message.Text())) {
    case Message::Text:
        done = SetTextFrom(arguments, true);
        break;
    case Message::Vertical:
        done = !arguments.empty() && SetVerticalAlignment(arguments.front().Text());
        break;
    case Message::Horizontal:
        done = !arguments.empty() && SetHorizontalAlignment(arguments.front().Text());
        break;
    case Message::SelectionMask:
        done = SetSelectionMask(FragmentStream(arguments));
        break;
    case Message::UpBitmap:
        done = SetUpBitmap(FragmentStream(arguments));
        break;
    case Message::DownBitmap:
        done = SetDownBitmap(FragmentStream(arguments));
        break;
    case Message::RolloverBitmap:
        done = SetRolloverBitmap(FragmentStream(arguments));
        break;
    case Message::DisabledBitmap:
        done = SetDisabledBitmap(FragmentStream(arguments));
        break;
    case Message::Flash: {
        // The values used where the arguments do not supply others: 4 changes of picture, 500 ms
        // apart.
        unsigned period = 500;
        unsigned count = 4;
        FragmentStream(arguments).ReadUnsigned(period).ReadUnsigned(count);
        // The signed casts reject 0 and also values above 2147483647, which turn negative:
        // 4294967295 becomes -1. Flash itself does not test the count.
        done = std::int32_t(period) >= 1 && std::int32_t(count) >= 1 && Flash(period, std::int32_t(count));
        break;
    }
    case Message::StopFlash:
        StopFlash();
        done = true;
        break;
    case Message::Other:
        return GraphicalControl::HandleMessage(message, sender);
    }
    return done || MessengerError::Fail();
}

// Moves the flashing on by the ticks taken from the timer. Several ticks at once are replayed one
// by one: with 4 changes left, 3 ticks flip the phase three times and leave 1.
void ButtonControl::Tick()
{
    if (m_flashTimer == nullptr)
        return;
    std::uint32_t const ticks = m_flashTimer->TakeTicks();
    if (ticks == 0)
        return;
    Invalidate();
    for (std::uint32_t tick = 0; tick < ticks; ++tick) {
        m_flashPhase = !m_flashPhase;
        // StopFlash destroys the timer, so the method must return here, even with ticks left over.
        if (--m_flashesLeft == 0) {
            StopFlash();
            return;
        }
    }
}

bool ButtonControl::OnActivate()
{
    return LoadBitmaps();
}

void ButtonControl::OnDeactivate()
{
    UnloadBitmaps();
}

// Without a mask every point hits. With one, the point is scaled from the button's size to the
// mask's, moved by the mask's offset and compared by pixel with the selection pixel.
bool ButtonControl::HitTest(Point const& point)
{
    if (m_mask == nullptr)
        return true;
    Point const source = m_mask->SourceRect().Size();
    Point const size = GetSize();
    // Multiplies in 64 bits so that large sizes do not overflow, and before dividing, to keep
    // precision: a mask 200 wide on a button 50 wide maps x = 10 to 40. A zero size maps to 0 to
    // avoid dividing by it.
    std::int64_t x = size.x != 0 ? std::int64_t(source.x) * point.x / size.x : 0;
    std::int64_t y = size.y != 0 ? std::int64_t(source.y) * point.y / size.y : 0;
    x -= m_mask->Offset().x;
    y -= m_mask->Offset().y;
    if (x < 0 || x >= source.x || y < 0 || y >= source.y)
        return false;
    // x and y count from the corner of the source rectangle, which need not be at (0, 0) in the
    // bitmap.
    Point const at(m_mask->SourceRect().left + std::int32_t(x), m_mask->SourceRect().top + std::int32_t(y));
    return m_mask->Pixel(&at) == m_mask->SelectionPixel();
}

// Returns a pointer into the given array, which InvalidateIfShowing compares by address. Hidden
// has no record and gives null, so Draw paints nothing for it.
ButtonControl::StateRecord* ButtonControl::RecordOf(VisualState state, std::array<StateRecord, 4>& records)
{
    switch (state) {
    case VisualState::Up:
        return &records[UpRecord];
    case VisualState::Pressed:
        return &records[DownRecord];
    case VisualState::Rollover:
        return &records[RolloverRecord];
    case VisualState::Disabled:
        return &records[DisabledRecord];
    case VisualState::Hidden:
        break;
    }
    return nullptr;
}

void ButtonControl::Draw(Rect const& clip)
{
    // While the timer exists the phase alone picks the record, Rollover or Up, whatever the visual
    // state is.
    StateRecord* const record = m_flashTimer != nullptr ? &m_records[m_flashPhase ? RolloverRecord : UpRecord]
                                                        : RecordOf(m_visualState, m_records);
    if (record == nullptr)
        return;
    if (ButtonBitmap* const picture = record->picture.get()) {
        Point const offset = picture->Offset();
        Point const size = picture->SourceRect().Size();
        // The picture is placed at its offset and cut to the clip; subtracting the offset again
        // gives the matching part of the picture. Offset (10, 5), size 100 by 20 and clip (30, 0,
        // 60, 50) give area (30, 5, 60, 25) and source (20, 0, 50, 20).
        Rect const area = Rect(offset.x, offset.y, offset.x + size.x, offset.y + size.y).Intersection(clip);
        if (area.HasArea())
            DrawGraphic(area, picture,
                Rect(area.left - offset.x, area.top - offset.y, area.right - offset.x, area.bottom - offset.y),
                Ravo::Omk::kRasterOpCopy);
    }
    // Text comes after the picture so that it lies on top, and is laid out in the whole screen
    // rectangle of the button, not in the clip.
    if (!m_text.IsEmpty() && record->font != nullptr)
        if (Ravo::Omk::Graphic* const target = GetViewport())
            record->font->DrawText(*target, GetScreenRect(), m_text, m_vertical, m_horizontal);
}

void ButtonControl::OnEnabled()
{
    // Without this test, enabling a button elsewhere on the screen would change the cursor under
    // the mouse.
    if (IsMouseInside())
        ApplyCursorInfo(m_cursors[RolloverCursor]);
}

void ButtonControl::OnDisabled()
{
    if (IsMouseInside())
        ApplyCursorInfo(m_cursors[DisabledCursor]);
}

// Rebuilds mask and pictures from the kept descriptions, in the manager's present display format.
// Without a manager they are only dropped; an inactive button waits for OnActivate.
bool ButtonControl::ReloadGraphics()
{
    if (GetManager() == nullptr) {
        UnloadBitmaps();
        return true;
    }
    if (!IsActive())
        return true;
    UnloadBitmaps();
    return LoadBitmaps();
}

void ButtonControl::OnChanged()
{
    // The tests run from strongest to weakest: hidden beats disabled, disabled beats the mouse. A
    // disabled button with the mouse pressed inside it is therefore Disabled, not Pressed.
    VisualState state = VisualState::Up;
    if (!IsShown())
        state = VisualState::Hidden;
    else if (!IsEnabled())
        state = VisualState::Disabled;
    else if (IsMouseInside())
        state = (GetPressedButtons() & 1) != 0 ? VisualState::Pressed : VisualState::Rollover;
    // Callers may call this after any event; an unchanged state costs no redraw.
    if (state == m_visualState)
        return;
    m_visualState = state;
    if (GetManager() != nullptr && IsShown())
        Invalidate();
}

void ButtonControl::OnMouseDown(Point const& point, std::uint32_t button)
{
    if (button == 0) {
        // Ends the flashing first, as Draw would otherwise go on showing the flash phase instead
        // of the pressed look.
        StopFlash();
        ApplyCursorInfo(m_cursors[PressedCursor]);
        OnChanged();
    }
    GraphicalControl::OnMouseDown(point, button);
}

void ButtonControl::OnMouseUp(Point const& point, std::uint32_t button)
{
    if (button == 0) {
        // A release outside the button sends no click, but OnChanged below still runs to update
        // the look.
        if (IsMouseInside()) {
            CursorInfo const& clicked = m_cursors[ClickedCursor];
            CursorInfo const& rollover = m_cursors[RolloverCursor];
            // Once the clicked cursor has been applied, the rollover cursor follows it, set at
            // once or queued as its own setNow says.
            if (ApplyCursorInfo(clicked))
                rollover.setNow ? SetCursor(rollover.id) : QueueCursor(rollover.id, false);
            SendClicked(point, false);
        }
        OnChanged();
    }
    GraphicalControl::OnMouseUp(point, button);
}

void ButtonControl::OnMouseEnter(Point const& point)
{
    // Bit 0 stands for button 0, so this is the case of the mouse entering with that button held
    // down; it gets the pressed cursor and ends the flashing as a press does.
    if ((GetPressedButtons() & 1) != 0) {
        StopFlash();
        ApplyCursorInfo(m_cursors[PressedCursor]);
    } else {
        ApplyCursorInfo(m_cursors[IsEnabled() ? RolloverCursor : DisabledCursor]);
    }
    OnChanged();
    GraphicalControl::OnMouseEnter(point);
}

void ButtonControl::OnMouseExit(Point const& point)
{
    ApplyCursorInfo(m_cursors[ExitCursor]);
    OnChanged();
    GraphicalControl::OnMouseExit(point);
}

// Null without a manager. Callers take that as "cannot load yet" and keep the description or font
// name without failing.
PixelFormat const* ButtonControl::DisplayFormat() const
{
    GraphicalControlManager* const manager = GetManager();
    return manager != nullptr ? &manager->GetDisplayFormat() : nullptr;
}

// Builds the mask in a local and stores it only when complete, so a failure leaves m_mask
// unchanged. It needs no display format, unlike the pictures.
bool ButtonControl::CreateSelectionMask()
{
    auto mask = std::make_unique<SelectionMask>();
    if (!mask->Load(FragmentStream(m_maskDescription), nullptr, GraphicSystem::System, nullptr, nullptr))
        return MessengerError::Fail();
    Rect const& source = mask->SourceRect();
    Point const hotSpot = mask->HotSpot();
    // (-1, -1) means that no hot spot is given, and the selection pixel stays as loaded. Otherwise
    // the pixel under the hot spot becomes the one HitTest accepts: hot spot (30, 20) with offset
    // (10, 5) reads the pixel at (20, 15) of the source rectangle, and a spot outside it fails.
    if (hotSpot != Point(-1, -1)) {
        Point const d(hotSpot.x - mask->Offset().x, hotSpot.y - mask->Offset().y);
        Point const size = source.Size();
        if (d.x < 0 || d.x >= size.x || d.y < 0 || d.y >= size.y)
            return MessengerError::Fail();
        Point const at(source.left + d.x, source.top + d.y);
        mask->SetSelectionPixel(mask->Pixel(&at));
    }
    m_mask = std::move(mask);
    // Completes the mark set in Attach; a button with a real size keeps it.
    if (GetSize() == Point(-1, -1))
        SetSize(source.Size());
    return true;
}

// An inactive button only stores the description. An active one drops the old mask first, so if
// the new one fails there is no mask and HitTest accepts every point.
bool ButtonControl::SetSelectionMask(FragmentStream const& description)
{
    m_maskDescription.clear();
    FragmentStream(description).ReadAll(m_maskDescription);
    if (IsActive()) {
        m_mask.reset();
        if (GetManager() != nullptr) {
            if (!CreateSelectionMask())
                return false;
            Invalidate();
        }
    }
    return true;
}

// Spares a redraw when the changed record is not the one of the present visual state.
void ButtonControl::InvalidateIfShowing(Record record)
{
    StateRecord const* const shown = RecordOf(m_visualState, m_records);
    if (shown == &m_records[record])
        Invalidate();
}

bool ButtonControl::SetBitmap(Record record, FragmentStream const& description)
{
    if (!m_records[record].SetBitmap(description, DisplayFormat(), IsActive()))
        return MessengerError::Fail();
    if (IsActive())
        InvalidateIfShowing(record);
    return true;
}

bool ButtonControl::SetUpBitmap(FragmentStream const& description)
{
    return SetBitmap(UpRecord, description);
}

bool ButtonControl::SetDownBitmap(FragmentStream const& description)
{
    return SetBitmap(DownRecord, description);
}

bool ButtonControl::SetRolloverBitmap(FragmentStream const& description)
{
    return SetBitmap(RolloverRecord, description);
}

bool ButtonControl::SetDisabledBitmap(FragmentStream const& description)
{
    return SetBitmap(DisabledRecord, description);
}

void ButtonControl::SetText(String const& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Invalidate();
}

// Fetches into a local, so a missing key leaves the present text alone.
bool ButtonControl::SetTextFromLocale(TextLocale& locale, String const& key)
{
    String text;
    if (!locale.GetText(key, text))
        return MessengerError::Fail();
    SetText(text);
    return true;
}

// Looks the text up once and stores only the result; the locale and key are not remembered, so a
// later change of locale does not alter the button by itself.
bool ButtonControl::SetLocalizedText(Fragment const& localeName, String const& key)
{
    DisplayServices* const services = DisplayServices::Current();
    TextLocale* const locale = services != nullptr ? services->GetTextLocale(localeName) : nullptr;
    if (locale == nullptr)
        return MessengerError::Fail();
    return SetTextFromLocale(*locale, key);
}

bool ButtonControl::SetFont(Record record, String const& name)
{
    if (!m_records[record].SetFont(name, DisplayFormat()))
        return MessengerError::Fail();
    InvalidateIfShowing(record);
    return true;
}

bool ButtonControl::SetUpFont(String const& name)
{
    return SetFont(UpRecord, name);
}

bool ButtonControl::SetRolloverFont(String const& name)
{
    return SetFont(RolloverRecord, name);
}

bool ButtonControl::SetDownFont(String const& name)
{
    return SetFont(DownRecord, name);
}

bool ButtonControl::SetDisabledFont(String const& name)
{
    return SetFont(DisabledRecord, name);
}

// A word that cannot be parsed fails and leaves the alignment as it is, whereas the script reader
// falls back to Left.
bool ButtonControl::SetHorizontalAlignment(SubString const& word)
{
    Font::HorizontalAlignment alignment = m_horizontal;
    return Font::ParseHorizontal(word, alignment) && SetHorizontalAlignment(alignment);
}

bool ButtonControl::SetHorizontalAlignment(Font::HorizontalAlignment alignment)
{
    if (alignment != m_horizontal) {
        m_horizontal = alignment;
        Invalidate();
    }
    return true;
}

bool ButtonControl::SetVerticalAlignment(SubString const& word)
{
    Font::VerticalAlignment alignment = m_vertical;
    return Font::ParseVertical(word, alignment) && SetVerticalAlignment(alignment);
}

bool ButtonControl::SetVerticalAlignment(Font::VerticalAlignment alignment)
{
    if (alignment != m_vertical) {
        m_vertical = alignment;
        Invalidate();
    }
    return true;
}

// Goes further than UnloadBitmaps: the descriptions and font names go too, so a later LoadBitmaps
// finds nothing to rebuild. Text, alignment and cursors stay.
void ButtonControl::ReleaseResources()
{
    m_mask.reset();
    m_maskDescription.clear();
    for (StateRecord& record : m_records) {
        record.picture.reset();
        record.font.reset();
        record.description.clear();
        record.fontName = String();
    }
    m_flashTimer.reset();
    if (GetManager() != nullptr && IsShown())
        Invalidate();
}

// Starts count changes of picture, period milliseconds apart, in place of any flashing under way.
// The count must be at least 1, because Tick stops only when the count reaches exactly 0. If the
// timer cannot be opened, the button is left not flashing.
bool ButtonControl::Flash(std::uint32_t period, std::int32_t count)
{
    StopFlash();
    auto timer = std::make_unique<Timer>();
    if (!timer->Open(TimerSystem::Standard, period, TimerSystem::MilliSecond, TimerSystem::kId))
        return MessengerError::Fail();
    m_flashesLeft = count;
    m_flashTimer = std::move(timer);
    m_flashTimer->Start();
    return true;
}

void ButtonControl::StopFlash()
{
    if (m_flashTimer == nullptr)
        return;
    // A null timer is the sign of not flashing for Tick and Draw, so the redraw requested next
    // shows the visual state again.
    m_flashTimer.reset();
    Invalidate();
}

// Builds only what is described and not yet there, so repeated calls do no extra work and a call
// after a failure goes on with the missing items. Without a display format the pictures are
// skipped and the call still succeeds.
bool ButtonControl::LoadBitmaps()
{
    if (m_mask == nullptr && !m_maskDescription.empty() && !CreateSelectionMask())
        return MessengerError::Fail();
    PixelFormat const* const format = DisplayFormat();
    for (Record const record : {UpRecord, RolloverRecord, DownRecord, DisabledRecord}) {
        StateRecord& state = m_records[record];
        if (format != nullptr && state.picture == nullptr && !state.description.empty() && !state.CreateBitmap(format))
            return MessengerError::Fail();
    }
    return true;
}

// Keeps the descriptions, from which LoadBitmaps can restore everything dropped here. Fonts are
// not touched.
void ButtonControl::UnloadBitmaps()
{
    m_mask.reset();
    for (Record const record : {UpRecord, RolloverRecord, DownRecord, DisabledRecord})
        m_records[record].picture.reset();
}

void ButtonControl::SendClicked(Point const&, bool suppress)
{
    if (!suppress)
        SendMessage(String("Clicked"), String());
}

// Reads one element: a state word whose first child describes the cursor. A word without children
// is accepted and keeps the cursor that state has.
bool ButtonControl::ParseCursorState(Fragment const& element)
{
    std::int32_t const state = CursorStates().Find(element.Text());
    if (state < 0)
        return false;
    if (element.Children().empty())
        return true;
    return ParseCursorInfo(element.Children().front(), m_cursors[std::size_t(state)]);
}

// The caller owns the returned button. If Init fails, the button is destroyed here and null
// returned.
Messenger* CreateButtonControl(String const& name, Messenger* parent, Script* script)
{
    auto button = std::make_unique<ButtonControl>(name, parent, script);
    if (!button->Init())
        return nullptr;
    return button.release();
}
