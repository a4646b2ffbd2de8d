#pragma once

#include "framework/core/BasicSet.h"
#include "framework/core/BasicVector.h"
#include "framework/core/String.h"

class Messenger;
class Script;

// Makes an object of one registered class with the given name, parent (not owned; may be
// null) and defining script (not owned), and runs its Init. Null when Init refuses it; the
// creator has then deleted it. The caller owns the object until its parent does.
using MessengerCreator = Messenger* (*)(Ravo::Omk::String const& name, Messenger* parent, Script* script);

// The table from script class names to creators, and the creation of objects from script
// sections by the class their "Class" key names. Class names compare without regard to the
// case of A to Z. The table is made by the first registration and deleted with the last
// entry, so that classes may register from static objects in any order.
class MessengerFactory {
public:
    // One entry of the table.
    struct CreationSpec {
        Ravo::Omk::String className;
        MessengerCreator creator;
    };
    // Orders entries by class name without regard to case; also compares with a bare name.
    struct CreationSpecLess {
        using is_transparent = void;
        bool operator()(CreationSpec const& a, CreationSpec const& b) const noexcept;
        bool operator()(CreationSpec const& a, Ravo::Omk::String const& b) const noexcept;
        bool operator()(Ravo::Omk::String const& a, CreationSpec const& b) const noexcept;
    };

    MessengerFactory() = delete;

    // Adds the class. False after MessengerFactoryError::kEmptyClassName (empty name),
    // MessengerFactoryError::kNoCreatorGiven (no creator) or
    // MessengerFactoryError::kAlreadyRegistered (the name is registered already; that entry
    // stays).
    static bool Register(Ravo::Omk::String const& className, MessengerCreator creator);
    // Removes the class; the table goes with its last entry. False after
    // MessengerFactoryError::kEmptyClassName (empty name),
    // MessengerFactoryError::kRegistryEmpty (no table) or
    // MessengerFactoryError::kNotRegistered (not registered).
    static bool Unregister(Ravo::Omk::String const& className);
    // The creator of the class; null after MessengerFactoryError::kEmptyClassName,
    // MessengerFactoryError::kRegistryEmpty or MessengerFactoryError::kNotRegistered, as
    // Unregister.
    static MessengerCreator FindCreator(Ravo::Omk::String const& className);
    // The registered class names in order.
    static Ravo::Omk::BasicVector<Ravo::Omk::String> ClassNames();

    // The object that the section of the script defines, named like the section and made
    // under the parent (not owned). The section's "Defined" key names another script whose
    // section of the same name defines the object instead, and so on; the section that holds
    // "Class" is handed to the creator, and the sections passed on the way are not read
    // further. The scripts come from the application's GetScript. Null after a report
    // (MessengerFactoryError::kEmptyClassName and MessengerFactoryError::kNotRegistered to
    // MessengerFactoryError::kNoCreatorForClass) when no object was made. The caller owns
    // the object until its parent does.
    static Messenger* CreateFromScript(Ravo::Omk::String const& section, Messenger* parent, Script* script);

private:
    using Registry = Ravo::Omk::BasicSet<CreationSpec, CreationSpecLess>;

    // Null until the first registration; constant-initialised, so usable from any static
    // initialiser.
    static Registry* s_registry;
};
