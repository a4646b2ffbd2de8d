#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the recursive-state facility. In the contexts, P is the state's script path
// and R the state's name, each in double quotes. Number 10 is not used.
namespace MessengerRecursiveStateError {

// Reading the state's keys failed. R.
inline constexpr Ravo::Omk::ErrorId kReadScriptFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 1);
// Starting the sub-graph failed. R.
inline constexpr Ravo::Omk::ErrorId kStartFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 2);
// Stopping the sub-graph failed. R.
inline constexpr Ravo::Omk::ErrorId kStopFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 3);
// No "Graph" key, or its value does not parse. P,R.
inline constexpr Ravo::Omk::ErrorId kNoGraphKey = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 4);
// The "Graph" value names no section. P,R.
inline constexpr Ravo::Omk::ErrorId kNoGraphSection = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 5);
// The object made for "Graph" is not a MessengerStateGraph. P,R,section.
inline constexpr Ravo::Omk::ErrorId kNotAGraph = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 6);
// Walking the "AutoProgress" values failed. P,R.
inline constexpr Ravo::Omk::ErrorId kAutoProgressWalkFailed = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 7);
// An "AutoProgress" names no state of the sub-graph. P,R,name.
inline constexpr Ravo::Omk::ErrorId kNoSuchState = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 8);
// Two "AutoProgress" keys name the same state. P,R,name.
inline constexpr Ravo::Omk::ErrorId kDuplicateState = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 9);
// An "AutoProgress" names a state that is no end state of the sub-graph. P,R,name.
inline constexpr Ravo::Omk::ErrorId kNotAnEndState = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 11);
// The sub-graph ended in an end state without an "AutoProgress". P,R,number (unquoted).
inline constexpr Ravo::Omk::ErrorId kUnmappedEndState = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 12);
// The state lies inside a sub-graph that it would make again: an enclosing recursive state
// of the same name and script, so its "Graph" names an enclosing graph. P,R,section.
inline constexpr Ravo::Omk::ErrorId kEnclosingGraph = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 13);
// The sub-graph would nest deeper than MessengerRecursiveState::kMaxSubGraphDepth.
// P,R,section.
inline constexpr Ravo::Omk::ErrorId kSubGraphTooDeep = Ravo::Omk::MakeErrorId(Ravo::Omk::kMessengerRecursiveStateFacility, 14);

}
