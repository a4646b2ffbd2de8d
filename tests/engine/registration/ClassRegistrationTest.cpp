// The script classes register themselves from static objects in sources that nothing else
// in a program needs to refer to. This program refers to the factory alone, so it finds the
// classes only when the build links the engine whole.

#include "engine/MessengerFactory.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassRegistrationTest, TheEngineClassesAreRegisteredBeforeTheProgramStarts)
{
    for (char const* name :
         {"Messenger", "State", "StateGraph", "NavigationState", "NavigationStateGraph", "RecursiveState"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(MessengerFactory::FindCreator(Ravo::Omk::String(name)), nullptr);
    }
}

}
