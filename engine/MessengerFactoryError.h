#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the MessengerFactory facility: the class registry and the creation of
// objects from script sections.
namespace MessengerFactoryError {

// An empty class name; in CreateFromScript the context is the script path and the section.
inline constexpr Ravo::Omk::ErrorId kEmptyClassName = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 1);
// The class name is registered already, without regard to case; the first registration stays.
inline constexpr Ravo::Omk::ErrorId kAlreadyRegistered = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 2);
// Register was given no creator.
inline constexpr Ravo::Omk::ErrorId kNoCreatorGiven = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 3);
// The class name is not registered.
inline constexpr Ravo::Omk::ErrorId kNotRegistered = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 4);
// No class is registered at all; no context.
inline constexpr Ravo::Omk::ErrorId kRegistryEmpty = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 5);
// The section has no "Class" key.
inline constexpr Ravo::Omk::ErrorId kNoClassKey = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 6);
// The class's creator returned nothing.
inline constexpr Ravo::Omk::ErrorId kCreatorFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 7);
// A "Defined" value is not exactly one fragment.
inline constexpr Ravo::Omk::ErrorId kDefinedNotOneFragment = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 8);
// The script that "Defined" names is not available; the context adds its name.
inline constexpr Ravo::Omk::ErrorId kDefinedScriptUnavailable = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 9);
// The "Defined" keys lead back to a script already visited; the context is the path of every
// visited script, in the order visited.
inline constexpr Ravo::Omk::ErrorId kDefinedCycle = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 10);
// No creator is registered for the section's class.
inline constexpr Ravo::Omk::ErrorId kNoCreatorForClass = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFactoryFacility, 11);

}
