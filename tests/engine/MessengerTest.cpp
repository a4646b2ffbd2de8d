/*
 * Drives real trees of messengers through naming, lookup, ownership and message delivery. Most
 * tests hang recording children below a shared root; these write what they handle and when they
 * are destroyed into one log. Errors go to the services of the base fixture, and TakeReports
 * compares the reports collected so far with an expected list, so an empty list asserts that
 * nothing was reported. A linked child belongs to its parent, which is why tests keep plain
 * pointers to objects made with new.
 */
#include "engine/Messenger.h"

#include "engine/MessengerError.h"
#include "engine/ScriptError.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::ReportingTest;
using Ravo::Omk::String;

namespace {

class MessengerTest : public ReportingTest {
protected:
    // The check is a non-fatal one because a constructor cannot use the fatal assertions, which
    // return from the function.
    MessengerTest() { EXPECT_TRUE(m_root.Init()); }

    // Declared before the root so that it is destroyed after it: children deleted along with the
    // root still write to this log.
    MessageLog m_log;
    Messenger m_root { String("Root"), nullptr, nullptr };
};

struct NameRow {
    char const* name;
    bool underParent;
    ErrorId refusal; // 0 when Init succeeds
};

// Init decides whether the object gets linked; the constructor merely takes the wanted parent.
// Each row therefore checks the parent's child list as well as the result.
TEST_F(MessengerTest, InitAppliesTheNameRulesInOrderAndAFailureLeavesNoLink)
{
    // Gives the rows "BUTTON" and "button" a sibling to collide with.
    RecordingMessenger::Under(m_root, "Button", m_log);
    // "Parent" is refused in any case and even for a root, while an empty name is refused only
    // below a parent. "Parents" passes because whole names are compared, not beginnings.
    NameRow const rows[] = {
        { "parent", true, MessengerError::kNameIsParent },
        { "PARENT", true, MessengerError::kNameIsParent },
        { "Parent", false, MessengerError::kNameIsParent },
        { "a,b", true, MessengerError::kNameHasSeparator },
        { "say \"hi\"", true, MessengerError::kNameHasSeparator },
        { "a,b", false, MessengerError::kNameHasSeparator },
        { "", true, MessengerError::kEmptyName },
        { "BUTTON", true, MessengerError::kDuplicateName },
        { "button", true, MessengerError::kDuplicateName },
        { "", false, 0 },
        { "Parents", true, 0 },
        { "Button 2", true, 0 },
    };
    for (NameRow const& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.underParent ? " under a parent" : " as a root"));
        std::size_t const before = m_root.GetChildren().size();
        // The test owns the object even while it is linked. It is deleted while the root still
        // lives, and so leaves the child list before the root could delete it a second time.
        auto messenger = std::make_unique<Messenger>(String(row.name), row.underParent ? &m_root : nullptr, nullptr);
        bool const linked = messenger->Init();
        EXPECT_EQ(linked, row.refusal == 0);
        if (row.refusal == 0) {
            EXPECT_TRUE(m_services.TakeReports({}));
            if (row.underParent) {
                EXPECT_EQ(m_root.GetChildren().size(), before + 1);
                EXPECT_EQ(m_root.FindMessenger(String(row.name)), messenger.get());
                messenger.reset();
                EXPECT_EQ(m_root.GetChildren().size(), before);
            }
            continue;
        }
        // Expected context: the quoted parent name, a comma, the quoted own name, with "" as the
        // parent of a root. Quotes inside a name are not escaped, so the row say "hi" gives
        // "Root","say "hi"".
        std::string const context = std::string(row.underParent ? "\"Root\"," : "\"\",") + "\"" + row.name + "\"";
        EXPECT_TRUE(m_services.TakeReports({ { row.refusal, context } }));
        // The object was constructed with the root as its parent, yet after a refused Init it must
        // not point there.
        EXPECT_EQ(messenger->GetParent(), nullptr);
        EXPECT_EQ(m_root.GetChildren().size(), before);
        // Deleting an object that was never linked must be silent too.
        messenger.reset();
        EXPECT_TRUE(m_services.TakeReports({}));
    }
}

TEST_F(MessengerTest, FindsItsParentAndItsDirectChildrenOnly)
{
    RecordingMessenger* const button = RecordingMessenger::Under(m_root, "Button", m_log);
    RecordingMessenger* const label = RecordingMessenger::Under(*button, "Label", m_log);
    struct Row {
        // An empty name and "Parent" in any case both mean the parent. An object does not find
        // itself, hence null for "button", and a part of a name or a longer one does not match.
        char const* name;
        Messenger* found;
    } const rows[] = {
        { "", &m_root }, { "Parent", &m_root }, { "pArEnT", &m_root }, { "button", nullptr },
        { "Label", label }, { "LABEL", label }, { "Lab", nullptr }, { "Labels", nullptr },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(button->FindMessenger(String(row.name)), row.found);
    }
    EXPECT_EQ(m_root.FindMessenger(String("button")), button);
    // Label is a grandchild of the root, and the search does not go down more than one level.
    EXPECT_EQ(m_root.FindMessenger(String("Label")), nullptr);
    // The root has no parent, so the two ways of naming one yield null here.
    EXPECT_EQ(m_root.FindMessenger(String()), nullptr);
    EXPECT_EQ(m_root.FindMessenger(String("Parent")), nullptr);
}

TEST_F(MessengerTest, KeepsNameScriptTagAndANewIdPerObject)
{
    // Just a recognisable address to compare with; no Script lives there, so nothing in this test
    // may dereference it.
    auto* const script = reinterpret_cast<Script*>(0x1000);
    Messenger first(String("First"), nullptr, script);
    Messenger second(String("Second"), nullptr, nullptr);
    // Holds only while no other messenger is constructed between these two.
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    EXPECT_EQ(first.GetDefiningScript(), script);
    EXPECT_STREQ(first.GetName().CStr(), "First");
    EXPECT_STREQ(first.GetClassName().CStr(), "Messenger");
    EXPECT_TRUE(first.GetTag().IsEmpty());
    first.SetTag(String("Blue"));
    EXPECT_STREQ(first.GetTag().CStr(), "Blue");
}

// The children are added unsorted and in mixed case. Plain byte order would put "Banana" and
// "Date" before "apple"; the expected order shows that case is ignored.
TEST_F(MessengerTest, DeletingAParentDeletesItsChildrenInNameOrderIgnoringCase)
{
    {
        Messenger parent(String("Parent Object"), nullptr, nullptr);
        ASSERT_TRUE(parent.Init());
        for (char const* name : { "cherry", "Banana", "apple", "Date" })
            RecordingMessenger::Under(parent, name, m_log);
        RecordingMessenger::Under(*parent.FindMessenger(String("banana")), "seed", m_log);
    }
    // "seed" stands right after "Banana", its parent, and before the sibling "cherry": each
    // subtree is finished before the next child is deleted.
    EXPECT_EQ(m_log.destroyed, (std::vector<std::string> { "apple", "Banana", "seed", "cherry", "Date" }));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerTest, DeletingAChildUnlinksIt)
{
    RecordingMessenger* const child = RecordingMessenger::Under(m_root, "Child", m_log);
    RecordingMessenger::Under(m_root, "Other", m_log);
    // Deleting a child directly is allowed. It must take itself out of the root's list, or the
    // root would delete it again when the fixture ends.
    delete child;
    EXPECT_EQ(m_root.GetChildren().size(), 1u);
    EXPECT_EQ(m_root.FindMessenger(String("Child")), nullptr);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerTest, CreateMessengerLinksOrReportsAndDeletes)
{
    Messenger* const made = CreateMessenger(String("Made"), &m_root, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(m_root.FindMessenger(String("made")), made);
    // Differs from "Made" only in case. The refused object is already deleted when null comes
    // back, so the caller has nothing to free; the cause is reported first, then the failed
    // creation with the same context.
    EXPECT_EQ(CreateMessenger(String("MADE"), &m_root, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kDuplicateName, "\"Root\",\"MADE\"" },
                                         { MessengerError::kCreationFailed, "\"Root\",\"MADE\"" } }));
    EXPECT_EQ(CreateMessenger(String("a,b"), nullptr, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kNameHasSeparator, "\"\",\"a,b\"" },
                                         { MessengerError::kCreationFailed, "\"\",\"a,b\"" } }));
    EXPECT_EQ(m_root.GetChildren().size(), 1u);
}

TEST_F(MessengerTest, SendsMessageTextsToChildrenAndToTheParent)
{
    RecordingMessenger* const movie = RecordingMessenger::Under(m_root, "Movie", m_log);
    RecordingMessenger* const button = RecordingMessenger::Under(*movie, "Button", m_log);
    // One text may hold several messages, delivered in order. A log entry reads receiver, message,
    // sender; the space after the comma in Seek is dropped on writing, while the one inside the
    // quotes stays.
    EXPECT_TRUE(m_root.SendMessage(String("Play, Seek(10, \" a b\")"), String("movie")));
    // An empty target means the parent, just as "Parent" does on the next line.
    EXPECT_TRUE(button->SendMessage(String("Pressed(1)"), String()));
    EXPECT_TRUE(button->SendMessage(String("Clicked"), String("Parent")));
    EXPECT_EQ(m_log.handled, (std::vector<std::string> { "Movie Play Root", "Movie Seek(10,\" a b\") Root",
                                                         "Movie Pressed(1) Button", "Movie Clicked Button" }));
    EXPECT_TRUE(m_services.TakeReports({}));
}

struct SendRow {
    char const* name;
    char const* text;
    char const* target;
    std::vector<RecordedReport> reports;
};

TEST_F(MessengerTest, FailedSendsLeaveTheirReportChains)
{
    RecordingMessenger* const child = RecordingMessenger::Under(m_root, "Child", m_log);
    // Makes the child's handling of B fail; the log at the end shows that B is still recorded.
    child->Fail("B");
    // Reports run from the cause outwards. A text that does not parse ends its chain with
    // kMessageDoesNotParse and lacks the kSendingFailed that closes the other two.
    SendRow const rows[] = {
        { "missing target", "Play", "Movie",
          { { MessengerError::kNotFound, "\"Root\",\"Movie\"" }, { MessengerError::kSendingFailed, "\"Root\"" } } },
        { "text that does not parse", "Play(", "Child",
          { { ScriptError::kArgumentListAtEnd }, { MessengerError::kMessageDoesNotParse, "\"Play(\"" } } },
        { "a failing message in a list", "A, B, C", "Child",
          { { MessengerError::kHandlingFailed, "\"Child\"" },
            { MessengerError::kListHandlingFailed, "\"Child\"" },
            { MessengerError::kSendingFailed, "\"Root\"" } } },
    };
    for (SendRow const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(m_root.SendMessage(String(row.text), String(row.target)));
        EXPECT_TRUE(m_services.TakeReports(row.reports));
    }
    // The failing B did not stop C.
    EXPECT_EQ(m_log.handled, (std::vector<std::string> { "Child A Root", "Child B Root", "Child C Root" }));
}

TEST_F(MessengerTest, EmptyMessagesAreNotDeliveredAndCountAsSuccess)
{
    RecordingMessenger* const child = RecordingMessenger::Under(m_root, "Child", m_log);
    EXPECT_TRUE(m_root.SendMessage(String(","), String("Child")));
    EXPECT_TRUE(m_root.SendMessage(String(), String("Child")));
    EXPECT_TRUE(m_root.SendFragment(Fragment(), String("Child")));
    EXPECT_TRUE(m_root.SendMessages(BasicVector<Fragment>(), String("Child")));
    EXPECT_TRUE(m_log.handled.empty());
    EXPECT_TRUE(m_services.TakeReports({}));

    // The target is looked for first.
    EXPECT_FALSE(m_root.SendFragment(Fragment(), String("Nobody")));
    // Unlike SendMessage with a text, these two calls add no kSendingFailed after the cause.
    EXPECT_FALSE(m_root.SendMessages(BasicVector<Fragment>(), String("Nobody")));
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kNotFound, "\"Root\",\"Nobody\"" },
                                         { MessengerError::kNotFound, "\"Root\",\"Nobody\"" } }));

    child->Fail("Bad");
    EXPECT_FALSE(m_root.SendFragment(MessageOf("Bad(1)"), String("child")));
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kHandlingFailed, "\"Child\"" } }));
}

TEST_F(MessengerTest, AMessageThatNoClassKnowsIsAcceptedAndIgnored)
{
    RecordingMessenger* const child = RecordingMessenger::Under(m_root, "Child", m_log);
    // The last text carries a well-formed Message command as an argument. The empty log shows that
    // arguments of an unknown message are not carried out.
    for (char const* text : { "Foo(1)", "Foo", "Clicked(Message(Child(X)))" }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(m_root.HandleMessage(MessageOf(text), child));
    }
    EXPECT_TRUE(m_log.handled.empty());
    EXPECT_TRUE(m_services.TakeReports({}));
}

// Answers every "Ping" by sending "Ping" on to its target, as many times as told.
class Bouncer : public Messenger {
public:
    Bouncer(char const* name, Messenger* parent, char const* target, int sends = 1)
        : Messenger(String(name), parent, nullptr)
        , m_target(target)
        , m_sends(sends)
    {
    }

    bool HandleMessage(Fragment const& message, Messenger* sender) override
    {
        if (!message.Text().EqualsNoCase(SubString("Ping")))
            return Messenger::HandleMessage(message, sender);
        // Counted before sending on, so the total is the number of pings that reached a handler,
        // however the sends end.
        ++s_pings;
        bool sent = true;
        // The send stands left of the && so that it runs even after an earlier one failed. The
        // other way round, one failure would skip the remaining sends and the fan-out would not be
        // tested.
        for (int i = 0; i < m_sends; ++i)
            sent = SendMessage(String("Ping"), m_target) && sent;
        return sent;
    }

    // Shared by all bouncers and kept between tests, so each test that reads it sets it to zero
    // first.
    static inline int s_pings = 0;

private:
    String m_target;
    int m_sends;
};

TEST_F(MessengerTest, AMessageLoopIsCutAtTheDepthBoundWithOneReport)
{
    auto* const first = new Bouncer("First", &m_root, "Second");
    ASSERT_TRUE(first->Init());
    // First sends down to its child Second, which sends back up to its parent First, without end.
    auto* const second = new Bouncer("Second", first, "Parent");
    ASSERT_TRUE(second->Init());

    Bouncer::s_pings = 0;
    EXPECT_FALSE(m_root.SendMessage(String("Ping"), String("First")));
    // The delivery beyond the bound is refused before its handler runs. Odd deliveries go to First
    // and even ones to Second, so the context "Second","First" expected below holds for an even
    // bound.
    EXPECT_EQ(Bouncer::s_pings, static_cast<int>(Messenger::kMaxDeliveryDepth));
    // The cause, then only the outermost send's own failures.
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kDeliveryTooDeep, "\"Second\",\"First\"" },
                                         { MessengerError::kListHandlingFailed, "\"First\"" },
                                         { MessengerError::kSendingFailed, "\"Root\"" } }));

    // Delivery works and reports again afterwards.
    RecordingMessenger* const child = RecordingMessenger::Under(m_root, "Child", m_log);
    // A delivery depth or a muting of reports left over from the cut loop would show up in these
    // two sends.
    child->Fail("Bad");
    EXPECT_TRUE(m_root.SendMessage(String("Good"), String("Child")));
    EXPECT_FALSE(m_root.SendFragment(MessageOf("Bad"), String("Child")));
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kHandlingFailed, "\"Child\"" } }));
}

TEST_F(MessengerTest, ALoopThatFansOutEndsAfterTheBoundIsHit)
{
    // Two sends per ping would make 2^128 deliveries if only the depth were bounded.
    auto* const first = new Bouncer("First", &m_root, "Second", 2);
    ASSERT_TRUE(first->Init());
    auto* const second = new Bouncer("Second", first, "Parent", 2);
    ASSERT_TRUE(second->Init());

    Bouncer::s_pings = 0;
    EXPECT_FALSE(m_root.SendMessage(String("Ping"), String("First")));
    // The same count as with a single send: once the bound is hit, the second sends waiting at
    // every level reach no handler either.
    EXPECT_EQ(Bouncer::s_pings, static_cast<int>(Messenger::kMaxDeliveryDepth));
    ASSERT_FALSE(m_services.Reports().empty());
    EXPECT_EQ(m_services.Reports().front().code, MessengerError::kDeliveryTooDeep);
    EXPECT_EQ(m_services.Reports().size(), 3u);
}

TEST_F(MessengerTest, NestingBelowTheBoundIsDelivered)
{
    // A chain of objects, each handing the message to its child.
    Messenger* parent = &m_root;
    // Makes one bouncer fewer than the bound; the recorder below is the last link. With a bound of
    // 4 that is Link0 to Link2 as bouncers and Link3 as recorder, four nested deliveries, the
    // deepest nesting allowed.
    for (unsigned i = 0; i + 1 < Messenger::kMaxDeliveryDepth; ++i) {
        auto* const link = new Bouncer(("Link" + std::to_string(i)).c_str(), parent, ("Link" + std::to_string(i + 1)).c_str());
        ASSERT_TRUE(link->Init());
        parent = link;
    }
    RecordingMessenger::Under(*parent, ("Link" + std::to_string(Messenger::kMaxDeliveryDepth - 1)).c_str(), m_log);
    EXPECT_TRUE(m_root.SendMessage(String("Ping"), String("Link0")));
    EXPECT_EQ(m_log.handled.size(), 1u);
    EXPECT_TRUE(m_services.TakeReports({}));
}

}
