/*
 * Drives CreateOnBase with an object that counts its living copies. Given no object, it makes one
 * from the arguments; given one, it uses that one. Either way it runs a base step on the object,
 * and a null result from that step makes the whole call return null.
 */
#include "framework/core/ResourceCreation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using Ravo::Omk::CreateOnBase;

// Counts the objects alive, so that a test sees which ones were deleted.
struct Counted {
    explicit Counted(std::string text = "default")
        : name(std::move(text))
    {
        ++s_alive;
    }
    Counted(Counted const&) = delete;
    ~Counted() { --s_alive; }

    std::string name;
    static int s_alive;
};

int Counted::s_alive = 0;

Counted* Succeed(Counted* object)
{
    return object;
}

Counted* Fail(Counted*)
{
    return nullptr;
}

TEST(ResourceCreationTest, MakesAnObjectFromTheArgumentsOnlyWithoutAGivenOne)
{
    Counted* const made = CreateOnBase(static_cast<Counted*>(nullptr), Succeed, "made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "made");

    Counted given("given");
    EXPECT_EQ(CreateOnBase(&given, Succeed, "unused"), &given);
    // The two alive are made and given. Had the argument "unused" built a further object, the
    // count would be 3.
    EXPECT_EQ(Counted::s_alive, 2);
    delete made;
}

TEST(ResourceCreationTest, AFailedBaseDeletesOnlyWhatWasMadeHere)
{
    EXPECT_EQ(CreateOnBase(static_cast<Counted*>(nullptr), Fail), nullptr);
    EXPECT_EQ(Counted::s_alive, 0);

    Counted given;
    EXPECT_EQ(CreateOnBase(&given, Fail), nullptr);
    // The given object still belongs to the caller after the failure, so the count stays at 1.
    EXPECT_EQ(Counted::s_alive, 1);
}

TEST(ResourceCreationTest, TheBaseRunsOnTheObjectAsItsBaseClass)
{
    struct Derived : Counted {
        Derived()
            : Counted("derived")
        {
        }
    };
    Counted* seen = nullptr;
    Derived* const made = CreateOnBase(static_cast<Derived*>(nullptr), [&](Counted* object) {
        seen = object;
        return true;
    });
    EXPECT_EQ(seen, made);
    delete made;
}

}
