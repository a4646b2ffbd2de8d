#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the script state-graph facility. In the contexts, P is the graph's script
// path, G the graph's name and S a state's name, each in double quotes; n is an event
// number in decimal without quotes. Numbers 2 and 10 are not used.
namespace MessengerStateGraphError {

// An "AutoProgress" key names no state of the sub-graph; the context is the name.
inline constexpr Ravo::Omk::ErrorId kNoSuchSubGraphState = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 1);
// Walking the graph's section failed: there is none, or a value does not parse. P,G.
inline constexpr Ravo::Omk::ErrorId kSectionWalkFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 3);
// Making or adding a state failed. P,G,S.
inline constexpr Ravo::Omk::ErrorId kStateFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 4);
// The section names no start state. P,G.
inline constexpr Ravo::Omk::ErrorId kNoStartState = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 5);
// Walking the "Action" values failed. P,G.
inline constexpr Ravo::Omk::ErrorId kActionWalkFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 6);
// An event number below 0. P,G,n.
inline constexpr Ravo::Omk::ErrorId kNegativeEvent = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 7);
// The source of an action is not a state of the graph. P,G,from.
inline constexpr Ravo::Omk::ErrorId kUnknownSource = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 8);
// The target of an action is not a state of the graph (P,G,to), or the graph refused the
// transition (P,G,n).
inline constexpr Ravo::Omk::ErrorId kUnknownTarget = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 9);
// The object made for a state is not a MessengerState. P,G,S.
inline constexpr Ravo::Omk::ErrorId kNotAState = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 11);
// StateGraph::AddState refused the state. P,G,S.
inline constexpr Ravo::Omk::ErrorId kStateRefused = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerStateGraphFacility, 12);

}
