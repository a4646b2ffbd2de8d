/*
 * Keeps one process-wide table from class names to creator functions and uses it to turn script
 * sections into objects. The table pointer is null exactly while no class is registered, which the
 * lookups use as their test for an empty table. CreateFromScript follows the "Defined" keys from
 * script to script, reads "Class" where that chain ends, and calls the creator that FindCreator
 * returns. Failures are reported where they are found and come back as null or false.
 */
#include "engine/MessengerFactory.h"

#include "engine/ClassRegistrar.h"
#include "engine/ErrorString.h"
#include "engine/Messenger.h"
#include "engine/MessengerApplication.h"
#include "engine/MessengerFactoryError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"
#include "framework/core/TextHelpers.h"

#include <algorithm>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::String;

MessengerFactory::Registry* MessengerFactory::s_registry = nullptr;

namespace {

// The base class of every script object registers beside the table.
ClassRegistrar const s_messengerRegistrar(String("Messenger"), &CreateMessenger);

String const& DefinedKey()
{
    static String const key("Defined");
    return key;
}

String const& ClassKey()
{
    static String const key("Class");
    return key;
}

Messenger* Fail(ErrorId code, String const& context)
{
    return ReportFailureNull(code, context);
}

// (the script's full path, the section).
ErrorString SectionContext(Script const* script, String const& section)
{
    ErrorString context;
    context.AppendScriptPath(script);
    return context.Append(section);
}

// A null script counts as one without the key. CreateFromScript relies on this: given a null
// script, it skips its loop and ends with the kNoClassKey report instead of calling through the
// pointer.
bool HasKey(Script const* script, String const& section, String const& key)
{
    String value;
    return script && script->GetValue(section, key, value);
}

}

// The three overloads must order alike, or a search by bare name would miss entries placed by this
// one. Of "door" and "Door" neither is less, so they count as one class.
bool MessengerFactory::CreationSpecLess::operator()(CreationSpec const& a, CreationSpec const& b) const noexcept
{
    return Ravo::Omk::StringLessNoCase(a.className, b.className);
}

bool MessengerFactory::CreationSpecLess::operator()(CreationSpec const& a, String const& b) const noexcept
{
    return Ravo::Omk::StringLessNoCase(a.className, b);
}

bool MessengerFactory::CreationSpecLess::operator()(String const& a, CreationSpec const& b) const noexcept
{
    return Ravo::Omk::StringLessNoCase(a, b.className);
}

bool MessengerFactory::Register(String const& className, MessengerCreator creator)
{
    if (className.IsEmpty())
        return ReportFailure(MessengerFactoryError::kEmptyClassName);
    if (creator == nullptr)
        return ReportFailure(MessengerFactoryError::kNoCreatorGiven, ErrorString().Append(className));
    if (s_registry != nullptr && s_registry->contains(className))
        return ReportFailure(MessengerFactoryError::kAlreadyRegistered, ErrorString().Append(className));
    // Made after the checks, so a refused first registration leaves no empty table behind.
    if (s_registry == nullptr)
        s_registry = new Registry;
    s_registry->insert(CreationSpec{className, creator});
    return true;
}

bool MessengerFactory::Unregister(String const& className)
{
    if (className.IsEmpty())
        return ReportFailure(MessengerFactoryError::kEmptyClassName);
    if (s_registry == nullptr)
        return ReportFailure(MessengerFactoryError::kRegistryEmpty);
    auto const found = s_registry->find(className);
    if (found == s_registry->end())
        return ReportFailure(MessengerFactoryError::kNotRegistered, ErrorString().Append(className));
    s_registry->erase(found);
    // The pointer must be cleared with the table: Register makes a new one only when it is null,
    // and the lookups take a non-null pointer as a live table.
    if (s_registry->empty()) {
        delete s_registry;
        s_registry = nullptr;
    }
    return true;
}

MessengerCreator MessengerFactory::FindCreator(String const& className)
{
    ErrorId failure = 0;
    if (className.IsEmpty())
        failure = MessengerFactoryError::kEmptyClassName;
    else if (s_registry == nullptr)
        failure = MessengerFactoryError::kRegistryEmpty;
    if (failure != 0)
        return ReportFailureNull(failure);
    auto const found = s_registry->find(className);
    if (found == s_registry->end())
        return ReportFailureNull(MessengerFactoryError::kNotRegistered, ErrorString().Append(className));
    return found->creator;
}

BasicVector<String> MessengerFactory::ClassNames()
{
    BasicVector<String> names;
    if (s_registry != nullptr) {
        for (CreationSpec const& spec : *s_registry)
            names.push_back(spec.className);
    }
    return names;
}

Messenger* MessengerFactory::CreateFromScript(String const& section, Messenger* parent, Script* script)
{
    if (s_registry == nullptr)
        return ReportFailureNull(MessengerFactoryError::kRegistryEmpty);

    // Every script is visited at most once: the application gives the same object for the
    // same file, so a chain that comes back to a script is a cycle and ends here.
    Script* current = script;
    BasicVector<Script*> visited;
    // "Defined" is tested before "Class", so a section with both is redirected and its "Class" is
    // not read. Example: section Door in A has Defined = B, and Door in B has only "Class"; one
    // round puts A in visited and makes B current, and the loop ends.
    while (HasKey(current, section, DefinedKey())) {
        visited.push_back(current);
        // A value that does not parse has been reported by the parser.
        BasicVector<Fragment>* fragments = nullptr;
        // The order of the tests matters: fragments may be used only after GetFragments has
        // succeeded. Past this check front() is valid.
        if (!current->GetFragments(section, DefinedKey(), fragments) || fragments->size() != 1)
            return Fail(MessengerFactoryError::kDefinedNotOneFragment, SectionContext(current, section));
        Fragment const& name = fragments->front();
        MessengerApplication* const application = MessengerApplication::GetApplication();
        Script* const next = application ? application->GetScript(name, false) : nullptr;
        if (next == nullptr) {
            ErrorString context;
            context.AppendScriptPath(current).Append(name.Text().ToString()).Append(section);
            return Fail(MessengerFactoryError::kDefinedScriptUnavailable, context);
        }
        // current is already in visited, so a script that names itself is caught in the first
        // round. This test is what bounds the loop.
        if (std::find(visited.begin(), visited.end(), next) != visited.end()) {
            ErrorString context;
            for (Script const* visitedScript : visited)
                context.AppendScriptPath(visitedScript);
            return Fail(MessengerFactoryError::kDefinedCycle, context);
        }
        current = next;
    }

    if (!HasKey(current, section, ClassKey()))
        return Fail(MessengerFactoryError::kNoClassKey, SectionContext(current, section));
    // A value without fragments, or one that does not parse, names no class.
    String className;
    BasicVector<Fragment>* fragments = nullptr;
    // Just the first fragment counts. After a failure className stays empty, and the next test
    // reports it.
    if (current->GetFragments(section, ClassKey(), fragments) && !fragments->empty())
        className = fragments->front().Text().ToString();
    if (className.IsEmpty())
        return Fail(MessengerFactoryError::kEmptyClassName, SectionContext(current, section));
    MessengerCreator const creator = FindCreator(className);
    if (creator == nullptr)
        return Fail(MessengerFactoryError::kNoCreatorForClass, SectionContext(current, section));
    // The object gets current, not script: its defining script is the one at the end of the chain.
    // On null there is nothing to delete here, as the creator has done that.
    Messenger* const object = creator(section, parent, current);
    if (object == nullptr)
        return Fail(MessengerFactoryError::kCreatorFailed, SectionContext(current, section));
    return object;
}
