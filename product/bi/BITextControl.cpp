/*
 * Builds a step counter from text that other controls leave in "BIConfig", or shows text given
 * directly in the message. HandleMessage picks the variable, and ShowStep joins its content with
 * the total remembered in m_totalText. A new total does not redraw the control, so it should
 * arrive before the step message that is to show it.
 */
#include "product/bi/BITextControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/KeywordIds.h"
#include "product/bi/BIConfig.h"

#include <memory>

using Ravo::Omk::String;

namespace {

String const& BITextControlClassName()
{
    static String const name("BITextControl");
    return name;
}

ClassRegistrar const s_registrar(BITextControlClassName(), &CreateBITextControl);

enum class Message : int { Text = 0, FutureText = 1, TotalNumberOfSteps = 2, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Text", Message::Text);
        messages.Add("FutureText", Message::FutureText);
        messages.Add("TotalNumberOfSteps", Message::TotalNumberOfSteps);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

}

BITextControl::BITextControl(String const& name, Messenger* parent, Script* script)
    : TextControl(name, parent, script)
    , m_totalText("BITextCtrl::totalNumberOfSteps undefined")
{
}

BITextControl::~BITextControl() = default;

String const& BITextControl::GetClassName() const
{
    return BITextControlClassName();
}

bool BITextControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    switch (Messages().Find(message.Text())) {
    case Message::Text:
        return ShowStep(message, "BIPosition");
    case Message::FutureText:
        return ShowStep(message, "FutureStep");
    case Message::TotalNumberOfSteps: {
        if (!message.Children().empty()) {
            m_totalText = message.Children().front().Text().ToString();
            return true;
        }
        // Read into a local string first, so a failed read leaves the earlier total in place.
        String total;
        if (!BIConfig::Read(*this, "BILength", total))
            return false;
        m_totalText = total;
        return true;
    }
    case Message::Other:
        break;
    }
    return TextControl::HandleMessage(message, sender);
}

bool BITextControl::ShowStep(Fragment const& message, char const* variable)
{
    auto const& arguments = message.Children();
    // The number of arguments decides: two or more go to SetLocalizedText, using the first two; a
    // single one is shown as plain text; none leads to the counter.
    if (arguments.size() >= 2) {
        SetLocalizedText(arguments[0], arguments[1].Text().ToString());
        return true;
    }
    if (arguments.size() == 1) {
        SetText(arguments[0].Text().ToString());
        return true;
    }
    String step;
    if (!BIConfig::Read(*this, variable, step))
        return false;
    // The step is inserted as text without being parsed: "7" with a total of "12" gives "#7 / 12".
    String text("#");
    text += step;
    text += " / ";
    text += m_totalText;
    SetText(text);
    return true;
}

Messenger* CreateBITextControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<BITextControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}
