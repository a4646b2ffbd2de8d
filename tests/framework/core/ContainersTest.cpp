/*
 * Checks what the framework's containers add to or fix about the standard ones: virtual
 * destructors, the default and name orders, the Size method, and that containers of pointers do
 * not own what they point to. The ordered containers are tested by their iteration order, which
 * Contents copies into a plain vector for comparison.
 */
#include "framework/core/BasicDeque.h"
#include "framework/core/BasicList.h"
#include "framework/core/BasicMap.h"
#include "framework/core/BasicMultiset.h"
#include "framework/core/BasicSet.h"
#include "framework/core/BasicVector.h"
#include "framework/core/Less.h"
#include "framework/core/NameLess.h"
#include "framework/core/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Ravo::Omk;

// A virtual destructor allows deletion through a pointer to the container type when the object is
// of a class derived from it.
static_assert(std::has_virtual_destructor_v<BasicList<int>>);
static_assert(std::has_virtual_destructor_v<BasicVector<int>>);
static_assert(std::has_virtual_destructor_v<BasicDeque<int>>);
static_assert(std::has_virtual_destructor_v<BasicSet<int>>);
static_assert(std::has_virtual_destructor_v<BasicMultiset<int>>);
static_assert(std::has_virtual_destructor_v<BasicMap<int, int>>);
// A growing std::vector moves its elements only if the move cannot throw; otherwise it copies
// those that can be copied. This keeps nested vectors cheap to grow.
static_assert(std::is_nothrow_move_constructible_v<BasicVector<String>>);

namespace {

// An order of names as the classes that keep names declare theirs.
struct KeyLess : NameLess {};

// Counts the live objects of its kind.
struct Counted {
    Counted() { ++s_alive; }
    ~Counted() { --s_alive; }
    static int s_alive;
};
int Counted::s_alive = 0;

template <class Container>
std::vector<String> Contents(Container const& container)
{
    return std::vector<String>(container.begin(), container.end());
}

}

TEST(ContainersTest, StringOrderIsByteWise)
{
    Less<String> const less;
    // B is 42 hex and a is 61 hex, so capitals sort before small letters.
    EXPECT_TRUE(less("B", "a"));
    EXPECT_FALSE(less("a", "B"));
    // A string sorts before a longer one that it begins.
    EXPECT_TRUE(less("ab", "abc"));
    EXPECT_FALSE(less("abc", "ab"));
    // An order that put a string before itself would break the sets and maps built on it.
    EXPECT_FALSE(less("abc", "abc"));

    BasicSet<String> const set{"abc", "a", "ab", "B"};
    EXPECT_EQ(Contents(set), (std::vector<String>{"B", "a", "ab", "abc"}));
}

TEST(ContainersTest, DefaultOrderOfPointersAndNumbers)
{
    // Elements of one array have rising addresses, which gives the pointers a known order.
    int values[3] = {};
    BasicSet<int*> const pointers{&values[2], &values[0], &values[1]};
    EXPECT_EQ(std::vector<int*>(pointers.begin(), pointers.end()), (std::vector<int*>{&values[0], &values[1], &values[2]}));

    // Guards against a narrower or signed comparison: cut to 32 bits, 0x100000000 would be 0, and
    // as a signed number the largest value would be -1. Either would come before 10.
    BasicSet<std::uint64_t> const numbers{0xFFFFFFFFFFFFFFFF, 10, 0x100000000};
    EXPECT_EQ(std::vector<std::uint64_t>(numbers.begin(), numbers.end()),
              (std::vector<std::uint64_t>{10, 0x100000000, 0xFFFFFFFFFFFFFFFF}));
}

TEST(ContainersTest, NameOrdersIgnoreTheCaseOfAToZOnly)
{
    BasicSet<String, KeyLess> keys;
    EXPECT_TRUE(keys.insert("key").second);
    EXPECT_FALSE(keys.insert("KEY").second);
    EXPECT_EQ(keys.size(), 1u);
    // The refused insertion leaves the first spelling in place.
    EXPECT_STREQ(keys.find("Key")->CStr(), "key");
    // Bytes from 0x80 up are not folded.
    EXPECT_TRUE(keys.insert("\xC4").second);
    // C4 and E4 differ by 20 hex, just as A and a do, so a fold that went beyond A to Z would
    // merge them.
    EXPECT_TRUE(keys.insert("\xE4").second);
    EXPECT_EQ(keys.size(), 3u);

    BasicMap<String, String, NameLess> sections;
    sections["Section"] = "first";
    // Finds the entry made under the other spelling and replaces its value, so the map keeps one
    // entry.
    sections["SECTION"] = "second";
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_STREQ(sections.find("section")->second.CStr(), "second");

    BasicMultiset<String, NameLess> const repeated{"b", "A", "a", "B"};
    EXPECT_EQ(repeated.count("a"), 2u);
    // Equal names keep the order they were inserted in: A before a, and b before B.
    EXPECT_EQ(Contents(repeated), (std::vector<String>{"A", "a", "b", "B"}));
}

TEST(ContainersTest, VectorSizeCountsTheElements)
{
    BasicVector<String> vector;
    EXPECT_EQ(vector.Size(), 0u);
    vector.push_back("one");
    vector.push_back("two");
    EXPECT_EQ(vector.Size(), 2u);

    // Round brackets make five elements of value 7; braces would make the two elements 5 and 7.
    BasicVector<int> const filled(5, 7);
    EXPECT_EQ(filled.Size(), 5u);
    // Copied first because a const vector cannot be moved from.
    BasicVector<int> copy = filled;
    BasicVector<int> moved = std::move(copy);
    EXPECT_EQ(moved.Size(), 5u);
}

TEST(ContainersTest, DestroyingAListOfPointersLeavesTheObjects)
{
    Counted* first = new Counted;
    Counted* second = new Counted;
    {
        BasicList<Counted*> list{first, second};
        BasicDeque<Counted*> deque{first, second};
        EXPECT_EQ(list.size(), 2u);
    }
    // The list and the deque are gone, and both objects are still alive: only the pointers were
    // destroyed, so the caller has to delete the objects.
    EXPECT_EQ(Counted::s_alive, 2);
    delete first;
    delete second;
    EXPECT_EQ(Counted::s_alive, 0);
}
