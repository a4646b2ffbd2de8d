#include "engine/Messenger.h"

#include "engine/Config.h"
#include "engine/ErrorString.h"
#include "engine/FragmentParser.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerApplication.h"
#include "engine/MessengerError.h"
#include "engine/SettingReference.h"
#include "framework/core/Application.h"
#include "framework/core/Error.h"
#include "framework/core/TextHelpers.h"

#include <utility>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::String;

namespace {

std::uint32_t s_lastId = 0;

// Deliveries in progress, and whether the depth bound has cut them off.
unsigned s_deliveryDepth = 0;
bool s_deliveryCut = false;

// Reports and returns false. While a delivery that went too deep unwinds, every send
// of it fails; those failures are not reported again, so that the report of the
// bound stays the cause of the chain and a message loop does not flood the reports.
bool Fail(ErrorId code, String const& context)
{
    if (s_deliveryCut)
        return false;
    return Ravo::Omk::ReportFailure(code, context);
}

bool Fail(ErrorId code)
{
    if (s_deliveryCut)
        return false;
    return Ravo::Omk::ReportFailure(code);
}

// One level of message delivery from one object to another.
class DeliveryLevel {
public:
    DeliveryLevel() = default;
    DeliveryLevel(DeliveryLevel const&) = delete;
    DeliveryLevel& operator=(DeliveryLevel const&) = delete;
    ~DeliveryLevel()
    {
        if (m_entered && --s_deliveryDepth == 0)
            s_deliveryCut = false;
    }

    // True when the delivery may go one level deeper. At the bound it reports and cuts
    // off the whole delivery; once cut off, it refuses without a report.
    bool Enter(String const& sender, String const& target)
    {
        if (s_deliveryCut)
            return false;
        if (s_deliveryDepth >= Messenger::kMaxDeliveryDepth) {
            Fail(MessengerError::kDeliveryTooDeep, ErrorString().Append(sender).Append(target));
            s_deliveryCut = true;
            return false;
        }
        ++s_deliveryDepth;
        m_entered = true;
        return true;
    }

private:
    bool m_entered = false;
};

String const& ParentName()
{
    static String const name("Parent");
    return name;
}

bool IsParentName(String const& name)
{
    return name.Length() == ParentName().Length() && Ravo::Omk::CompareNoCase(name.CStr(), ParentName().CStr()) == 0;
}

// (the parent's name, or "" without a parent; the name).
ErrorString LinkContext(Messenger const* parent, String const& name)
{
    ErrorString context;
    context.Append(parent ? parent->GetName() : String());
    return context.Append(name);
}

enum class Command : unsigned {
    Message,
    Tag,
    If,
    SetUserSetting,
    GetUserSetting,
    RemUserSetting,
    CopyUserToVar,
    CopyVarToUser,
    SetVar,
    GetVar,
    RemVar,
    Terminate,
};

KeywordIds<Command> const& Commands()
{
    static KeywordIds<Command> const table = [] {
        KeywordIds<Command> commands;
        commands.Add("Message", Command::Message);
        commands.Add("Tag", Command::Tag);
        commands.Add("If", Command::If);
        commands.Add("SetUserSetting", Command::SetUserSetting);
        commands.Add("GetUserSetting", Command::GetUserSetting);
        commands.Add("RemUserSetting", Command::RemUserSetting);
        commands.Add("CopyUserToVar", Command::CopyUserToVar);
        commands.Add("CopyVarToUser", Command::CopyVarToUser);
        commands.Add("SetVar", Command::SetVar);
        commands.Add("GetVar", Command::GetVar);
        commands.Add("RemVar", Command::RemVar);
        commands.Add("Terminate", Command::Terminate);
        return commands;
    }();
    return table;
}

// The value argument at index: its text, children ignored; empty when it is missing.
String ValueArgument(BasicVector<Fragment> const& arguments, std::size_t index)
{
    return index < arguments.size() ? arguments[index].Text().ToString() : String();
}

// A value that a settings file keeps in double quotes (it begins or ends with a blank)
// without them, as a quoted text in a message gives it.
String WithoutEnclosingQuotes(String const& value)
{
    unsigned const length = value.Length();
    if (length >= 2 && value.CStr()[0] == '"' && value.CStr()[length - 1] == '"')
        return value.Substr(1, length - 2);
    return value;
}

Config* Variables()
{
    MessengerApplication* const application = MessengerApplication::GetApplication();
    return application ? &application->GetVariables() : nullptr;
}

Config* UserSettings()
{
    MessengerApplication* const application = MessengerApplication::GetApplication();
    return application ? application->GetUserSettings() : nullptr;
}

// The store operations on one of the application's stores (null without an
// application or without open user settings).
bool GetValueFrom(Config* store, ErrorId missing, String const& owner, String const& section, String const& key,
                  String& value)
{
    value = String();
    if (store == nullptr)
        return Fail(MessengerError::kGeneralFailure);
    if (!store->GetValue(section, key, value))
        return Fail(missing, ErrorString().Append(owner).Append(section).Append(key));
    return true;
}

bool SetValueIn(Config* store, ErrorId refused, String const& owner, String const& section, String const& key,
                String const& value)
{
    if (store == nullptr)
        return Fail(MessengerError::kGeneralFailure);
    if (!store->SetValue(section, key, value))
        return Fail(refused, ErrorString().Append(owner).Append(section).Append(key).Append(value));
    return true;
}

bool RemoveValueFrom(Config* store, String const& section, String const& key)
{
    if (store == nullptr)
        return Fail(MessengerError::kGeneralFailure);
    store->RemoveValue(section, key);
    return true;
}


// "Message"(Target(messages...), ...): every argument is sent, even after a failure.
bool RunMessage(Messenger& self, BasicVector<Fragment> const& arguments)
{
    bool sent = true;
    for (Fragment const& argument : arguments) {
        if (!self.SendMessages(argument.Children(), argument.Text().ToString()))
            sent = false;
    }
    if (!sent)
        return Fail(MessengerError::kSendingFailed, ErrorString().Append(self.GetName()));
    return true;
}

// "SetUserSetting" and "SetVar"(Key(Section), value).
bool RunSet(Messenger& self, BasicVector<Fragment> const& arguments, bool userSetting)
{
    SettingReference const setting(arguments[0]);
    String const value = ValueArgument(arguments, 1);
    if (setting.key.IsEmpty()) {
        return Fail(userSetting ? MessengerError::kEmptyUserSettingKey : MessengerError::kEmptyVariableKey,
                    ErrorString().Append(self.GetName()).Append(setting.section).Append(setting.key).Append(value));
    }
    bool const stored = userSetting ? self.SetUserSetting(setting.section, setting.key, value)
                                    : self.SetVar(setting.section, setting.key, value);
    if (!stored) {
        return Fail(userSetting ? MessengerError::kStoringUserSettingFailed : MessengerError::kStoringVariableFailed,
                    ErrorString().Append(self.GetName()));
    }
    return true;
}

// "GetUserSetting" and "GetVar"(reply, Key(Section)): the reply goes to the parent once
// the key is there, with an empty value when the value is missing (which the getter has
// reported).
bool RunGet(Messenger& self, BasicVector<Fragment> const& arguments, bool userSetting)
{
    if (arguments.size() < 2)
        return true;
    SettingReference const setting(arguments[1]);
    if (setting.key.IsEmpty())
        return Fail(MessengerError::kEmptyVariableKey, ErrorString().Append(self.GetName()).Append(String()).Append(String()));
    String value;
    if (userSetting)
        self.GetUserSetting(setting.section, setting.key, value);
    else
        self.GetVar(setting.section, setting.key, value);

    // The reply is made as a message whose one argument is the value, so that no
    // character of the value is read as message syntax.
    Fragment reply;
    reply.Text() = arguments[0].Text();
    Fragment answer;
    answer.Text() = SubString(WithoutEnclosingQuotes(value));
    reply.Children().push_back(std::move(answer));
    self.SendFragment(reply, String());
    return true;
}

// "CopyUserToVar" and "CopyVarToUser"(Key(Section) of the user setting, Key(Section) of
// the variable): both write the variable store directly.
bool RunCopy(Messenger& self, BasicVector<Fragment> const& arguments, bool toVariable)
{
    SettingReference const user(arguments[0]);
    if (user.key.IsEmpty())
        return Fail(MessengerError::kEmptyUserSettingKey, ErrorString().Append(self.GetName()).Append(user.section).Append(user.key));
    if (arguments.size() < 2)
        return true;
    SettingReference const variable(arguments[1]);
    ErrorString variableContext;
    variableContext.Append(self.GetName()).Append(variable.section).Append(variable.key);
    if (variable.key.IsEmpty())
        return Fail(MessengerError::kEmptyVariableKey, variableContext);
    Config* const variables = Variables();
    if (variables == nullptr)
        return Fail(MessengerError::kGeneralFailure);

    String value;
    if (toVariable) {
        // A missing setting has been reported and copies as an empty value.
        self.GetUserSetting(user.section, user.key, value);
        if (!variables->SetValue(variable.section, variable.key, value))
            return Fail(MessengerError::kVariableRefused, variableContext);
        return true;
    }
    // A missing variable copies as an empty value, without a report.
    variables->GetValue(variable.section, variable.key, value);
    if (!self.SetUserSetting(user.section, user.key, value))
        return Fail(MessengerError::kStoringUserSettingFailed, ErrorString().Append(self.GetName()));
    return true;
}

}

bool Messenger::ChildrenLess::operator()(Messenger const* a, Messenger const* b) const noexcept
{
    return Ravo::Omk::CompareNoCase(a->m_name.CStr(), b->m_name.CStr()) < 0;
}

bool Messenger::ChildrenLess::operator()(Messenger const* a, String const& b) const noexcept
{
    return Ravo::Omk::CompareNoCase(a->m_name.CStr(), b.CStr()) < 0;
}

bool Messenger::ChildrenLess::operator()(String const& a, Messenger const* b) const noexcept
{
    return Ravo::Omk::CompareNoCase(a.CStr(), b->m_name.CStr()) < 0;
}

Messenger::Messenger(String const& name, Messenger* parent, Script* script)
    : m_name(name)
    , m_id(++s_lastId)
    , m_script(script)
    , m_parent(parent)
{
}

Messenger::~Messenger()
{
    // Each child takes itself out of the set as it goes, so the first one is taken
    // until none is left.
    while (!m_children.empty())
        delete *m_children.begin();

    if (m_parent == nullptr)
        return;
    Children& siblings = m_parent->m_children;
    auto found = siblings.find(m_name);
    if (found == siblings.end() || *found != this) {
        found = siblings.begin();
        while (found != siblings.end() && *found != this)
            ++found;
    }
    if (found == siblings.end()) {
        Fail(MessengerError::kNotFound, LinkContext(m_parent, m_name));
        return;
    }
    siblings.erase(found);
}

String const& Messenger::GetClassName() const
{
    static String const name("Messenger");
    return name;
}

bool Messenger::Init()
{
    Messenger* const parent = m_parent;
    ErrorId failure = 0;
    if (IsParentName(m_name))
        failure = MessengerError::kNameIsParent;
    else if (m_name.FindFirstOf(",\"") != String::kNotFound)
        failure = MessengerError::kNameHasSeparator;
    else if (parent == nullptr)
        return true;
    else if (m_name.IsEmpty())
        failure = MessengerError::kEmptyName;
    else if (!parent->m_children.insert(this).second)
        failure = MessengerError::kDuplicateName;
    else
        return true;
    m_parent = nullptr;
    return Fail(failure, LinkContext(parent, m_name));
}

bool Messenger::SendMessage(String const& text, String const& target)
{
    BasicVector<Fragment> messages;
    if (!ParseFragments(text, messages))
        return Fail(MessengerError::kMessageDoesNotParse, ErrorString().Append(text));
    if (!SendMessages(messages, target))
        return Fail(MessengerError::kSendingFailed, ErrorString().Append(m_name));
    return true;
}

bool Messenger::SendFragment(Fragment const& message, String const& target)
{
    Messenger* const receiver = FindMessenger(target);
    if (receiver == nullptr)
        return Fail(MessengerError::kNotFound, ErrorString().Append(m_name).Append(target));
    if (message.Text().IsEmpty())
        return true;
    bool handled = false;
    {
        DeliveryLevel level;
        if (!level.Enter(m_name, receiver->m_name))
            return false;
        handled = receiver->HandleMessage(message, this);
    }
    if (!handled)
        return Fail(MessengerError::kHandlingFailed, ErrorString().Append(receiver->m_name));
    return true;
}

bool Messenger::SendMessages(BasicVector<Fragment> const& messages, String const& target)
{
    Messenger* const receiver = FindMessenger(target);
    if (receiver == nullptr)
        return Fail(MessengerError::kNotFound, ErrorString().Append(m_name).Append(target));
    if (messages.empty())
        return true;
    bool handled = false;
    {
        DeliveryLevel level;
        if (!level.Enter(m_name, receiver->m_name))
            return false;
        handled = receiver->HandleMessages(messages, this);
    }
    if (!handled)
        return Fail(MessengerError::kListHandlingFailed, ErrorString().Append(receiver->m_name));
    return true;
}

void Messenger::SetTag(String const& tag)
{
    m_tag = tag;
}

bool Messenger::HandleMessages(BasicVector<Fragment> const& messages, Messenger* sender)
{
    bool handled = true;
    for (Fragment const& message : messages) {
        if (!message.Text().IsEmpty() && !HandleMessage(message, sender))
            handled = false;
    }
    if (!handled)
        return Fail(MessengerError::kHandlingFailed, ErrorString().Append(m_name));
    return true;
}

Messenger* Messenger::FindMessenger(String const& name)
{
    if (name.IsEmpty() || IsParentName(name))
        return m_parent;
    auto const found = m_children.find(name);
    return found == m_children.end() ? nullptr : *found;
}

bool Messenger::HandleMessage(Fragment const& message, Messenger* sender)
{
    Command const command = Commands().Find(message.Text());
    BasicVector<Fragment> const& arguments = message.Children();

    // "Tag" and "Terminate" take no first argument; every other command without one
    // does nothing.
    if (command == Command::Tag) {
        SetTag(ValueArgument(arguments, 0));
        return true;
    }
    if (command == Command::Terminate) {
        if (Ravo::Omk::Application* const application = Ravo::Omk::Application::Registered())
            application->Quit();
        return true;
    }
    if (arguments.empty())
        return true;

    switch (command) {
    case Command::Message:
        return RunMessage(*this, arguments);
    case Command::If: {
        // A false condition only picks the other branch; its own failures have been
        // reported by the commands that failed.
        std::size_t const branch = HandleMessage(arguments[0], sender) ? 1 : 2;
        if (branch < arguments.size() && !HandleMessage(arguments[branch], sender))
            return Fail(MessengerError::kHandlingFailed, ErrorString().Append(m_name));
        return true;
    }
    case Command::SetUserSetting:
    case Command::SetVar:
        return RunSet(*this, arguments, command == Command::SetUserSetting);
    case Command::GetUserSetting:
    case Command::GetVar:
        return RunGet(*this, arguments, command == Command::GetUserSetting);
    case Command::RemUserSetting: {
        SettingReference const setting(arguments[0]);
        RemUserSetting(setting.section, setting.key);
        return true;
    }
    case Command::CopyUserToVar:
    case Command::CopyVarToUser:
        return RunCopy(*this, arguments, command == Command::CopyUserToVar);
    case Command::RemVar: {
        SettingReference const setting(arguments[0]);
        return RemVar(setting.section, setting.key);
    }
    default:
        return true;
    }
}

bool Messenger::GetUserSetting(String const& section, String const& key, String& value)
{
    return GetValueFrom(UserSettings(), MessengerError::kUserSettingMissing, m_name, section, key, value);
}

bool Messenger::SetUserSetting(String const& section, String const& key, String const& value)
{
    return SetValueIn(UserSettings(), MessengerError::kUserSettingRefused, m_name, section, key, value);
}

bool Messenger::RemUserSetting(String const& section, String const& key)
{
    return RemoveValueFrom(UserSettings(), section, key);
}

bool Messenger::GetVar(String const& section, String const& key, String& value)
{
    return GetValueFrom(Variables(), MessengerError::kVariableMissing, m_name, section, key, value);
}

bool Messenger::SetVar(String const& section, String const& key, String const& value)
{
    return SetValueIn(Variables(), MessengerError::kVariableRefused, m_name, section, key, value);
}

bool Messenger::RemVar(String const& section, String const& key)
{
    return RemoveValueFrom(Variables(), section, key);
}

Messenger* CreateMessenger(String const& name, Messenger* parent, Script* script)
{
    auto* const messenger = new Messenger(name, parent, script);
    if (messenger->Init())
        return messenger;
    delete messenger;
    Fail(MessengerError::kCreationFailed, LinkContext(parent, name));
    return nullptr;
}
