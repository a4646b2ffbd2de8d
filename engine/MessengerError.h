#pragma once

#include "framework/core/Error.h"
#include "framework/core/ErrorFacilities.h"

// The codes of the Messenger facility: the object tree, message delivery, the
// commands and the two stores. Numbers 10, 14 and 19 are not used.
namespace MessengerError {

// A child may not be named "Parent".
inline constexpr Ravo::Omk::ErrorId kNameIsParent = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 1);
// A name may not hold a comma or a double quote.
inline constexpr Ravo::Omk::ErrorId kNameHasSeparator = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 2);
// An object under a parent needs a name.
inline constexpr Ravo::Omk::ErrorId kEmptyName = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 3);
// A sibling has the name already.
inline constexpr Ravo::Omk::ErrorId kDuplicateName = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 4);
// The target of a send, or an object's own entry among its parent's children, is missing.
inline constexpr Ravo::Omk::ErrorId kNotFound = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 5);
// A creator's Init refused the object.
inline constexpr Ravo::Omk::ErrorId kCreationFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 6);
inline constexpr Ravo::Omk::ErrorId kSendingFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 7);
inline constexpr Ravo::Omk::ErrorId kHandlingFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 8);
inline constexpr Ravo::Omk::ErrorId kListHandlingFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 9);
inline constexpr Ravo::Omk::ErrorId kEmptyUserSettingKey = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 11);
inline constexpr Ravo::Omk::ErrorId kUserSettingMissing = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 12);
inline constexpr Ravo::Omk::ErrorId kUserSettingRefused = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 13);
inline constexpr Ravo::Omk::ErrorId kStoringUserSettingFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 15);
// An empty variable key, or an empty key of the user setting that "GetUserSetting" reads.
inline constexpr Ravo::Omk::ErrorId kEmptyVariableKey = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 16);
inline constexpr Ravo::Omk::ErrorId kVariableMissing = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 17);
inline constexpr Ravo::Omk::ErrorId kVariableRefused = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 18);
inline constexpr Ravo::Omk::ErrorId kStoringVariableFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 20);
// A state or sub-graph that a script names could not be created.
inline constexpr Ravo::Omk::ErrorId kStateCreationFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 21);
// A message text did not parse; the context is the text.
inline constexpr Ravo::Omk::ErrorId kMessageDoesNotParse = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 22);
inline constexpr Ravo::Omk::ErrorId kStateWithoutParent = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 23);
inline constexpr Ravo::Omk::ErrorId kStateParentNotAGraph = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 24);
// The general failure, without context: among others, no user settings are open.
inline constexpr Ravo::Omk::ErrorId kGeneralFailure = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 25);
// Messages handed on from object to object nested deeper than delivery follows; the
// context is the sender and the target of the send that was refused.
inline constexpr Ravo::Omk::ErrorId kDeliveryTooDeep = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerFacility, 26);

// Reports kGeneralFailure without a context and returns false: how a script object's
// failing key, message or operation ends.
inline bool Fail()
{
    return Ravo::Omk::ReportFailure(kGeneralFailure);
}

}
