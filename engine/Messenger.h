#pragma once

#include "engine/Fragment.h"
#include "framework/core/BasicSet.h"
#include "framework/core/BasicVector.h"
#include "framework/core/String.h"

#include <cstdint>

class Script;

// The base of every script object: a named node of the tree of objects under the
// application, which sends messages to its parent and its direct children and
// interprets the command set that every script object inherits. Names compare
// without regard to the case of A to Z. Delivery is synchronous and re-entrant; a
// handler must not delete the object that is sending to it.
class Messenger {
public:
    // Orders children by name without regard to case; also compares a child with a bare
    // name, so that the children are searched by name.
    struct ChildrenLess {
        using is_transparent = void;
        bool operator()(Messenger const* a, Messenger const* b) const noexcept;
        bool operator()(Messenger const* a, Ravo::Omk::String const& b) const noexcept;
        bool operator()(Ravo::Omk::String const& a, Messenger const* b) const noexcept;
    };
    using Children = Ravo::Omk::BasicSet<Messenger*, ChildrenLess>;

    // Messages handed on from object to object nest at most this deep. The send that
    // would go deeper is refused and reported, and every send then refuses, unreported,
    // until the outermost delivery has returned.
    static constexpr unsigned kMaxDeliveryDepth = 128;

    // Keeps the name, the parent (not owned; null for a root) and the defining script (not
    // owned; may be null) and takes the next id. Init links the object under its parent.
    Messenger(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    Messenger(Messenger const&) = delete;
    Messenger& operator=(Messenger const&) = delete;
    // Deletes the children in name order, then unlinks from the parent
    // (MessengerError::kNotFound when the object is not among its children).
    virtual ~Messenger();

    // The name under which the class is registered with the factory: "Messenger".
    virtual Ravo::Omk::String const& GetClassName() const;
    // Checks the name and links the object under its parent. False after a report
    // (MessengerError::kNameIsParent to MessengerError::kDuplicateName); the object then
    // has no parent.
    virtual bool Init();

    // Parses the text and sends the messages to the target. False after the parser's report
    // and MessengerError::kMessageDoesNotParse, or after the delivery's reports and
    // MessengerError::kSendingFailed.
    virtual bool SendMessage(Ravo::Omk::String const& text, Ravo::Omk::String const& target);
    // Hands one message to the target's HandleMessage; a message with an empty text is not
    // delivered. False after MessengerError::kNotFound (no such target),
    // MessengerError::kHandlingFailed or MessengerError::kDeliveryTooDeep.
    virtual bool SendFragment(Fragment const& message, Ravo::Omk::String const& target);
    // Hands the messages to the target's HandleMessages. False after
    // MessengerError::kNotFound, MessengerError::kListHandlingFailed or
    // MessengerError::kDeliveryTooDeep.
    virtual bool SendMessages(Ravo::Omk::BasicVector<Fragment> const& messages, Ravo::Omk::String const& target);
    // Stores the tag.
    virtual void SetTag(Ravo::Omk::String const& tag);
    // The command interpreter; a message that is no command is accepted and ignored. False
    // after the failing command's reports.
    virtual bool HandleMessage(Fragment const& message, Messenger* sender);
    // Handles every message with a text, in order, even after a failure. False after
    // MessengerError::kHandlingFailed when any of them failed.
    virtual bool HandleMessages(Ravo::Omk::BasicVector<Fragment> const& messages, Messenger* sender);
    // The parent for an empty name or "Parent", else the direct child of that name; null
    // when there is none.
    virtual Messenger* FindMessenger(Ravo::Omk::String const& name);

    // The stores of the application, by section and key. The getters empty the value when
    // they fail. Without open user settings the user-setting operations report
    // MessengerError::kGeneralFailure and return false; a missing value gives
    // MessengerError::kUserSettingMissing or MessengerError::kVariableMissing, a refused
    // store MessengerError::kUserSettingRefused or MessengerError::kVariableRefused.
    // Removing a missing value succeeds.
    virtual bool GetUserSetting(Ravo::Omk::String const& section, Ravo::Omk::String const& key, Ravo::Omk::String& value);
    virtual bool SetUserSetting(Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                                Ravo::Omk::String const& value);
    virtual bool RemUserSetting(Ravo::Omk::String const& section, Ravo::Omk::String const& key);
    virtual bool GetVar(Ravo::Omk::String const& section, Ravo::Omk::String const& key, Ravo::Omk::String& value);
    virtual bool SetVar(Ravo::Omk::String const& section, Ravo::Omk::String const& key, Ravo::Omk::String const& value);
    virtual bool RemVar(Ravo::Omk::String const& section, Ravo::Omk::String const& key);

    // The name given at construction.
    Ravo::Omk::String const& GetName() const { return m_name; }
    // The tag that "Tag" set; empty at first.
    Ravo::Omk::String const& GetTag() const { return m_tag; }
    // The process-wide number of the object; the first object made has 1.
    std::uint32_t GetId() const { return m_id; }
    // The script that defined the object (not owned), or null.
    Script* GetDefiningScript() const { return m_script; }
    // The parent (not owned), or null for a root and after a failed Init.
    Messenger* GetParent() const { return m_parent; }
    // The children, owned by this object.
    Children const& GetChildren() const { return m_children; }

private:
    Ravo::Omk::String m_name;
    Ravo::Omk::String m_tag;
    std::uint32_t m_id;
    Script* m_script;
    Messenger* m_parent;
    Children m_children;
};

// The creator of the class "Messenger": a plain Messenger after its Init, or null after
// MessengerError::kCreationFailed (context: the parent's name, the name). The caller owns
// the object; its parent owns it once it is linked.
Messenger* CreateMessenger(Ravo::Omk::String const& name, Messenger* parent, Script* script);
