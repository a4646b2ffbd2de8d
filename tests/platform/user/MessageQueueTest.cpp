/*
 * Checks in which order the message queue hands out posted messages, close requests and the quit
 * request, and what a caller gets when nothing is waiting. Each test starts from a reset layer.
 * Messages are posted to a null window and read back directly, so no window procedure takes part.
 */
#include <plat/messages.h>
#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

namespace {

class MessageQueueTest : public testing::Test {
protected:
    void SetUp() override { plat::test::Reset(); }
};

TEST_F(MessageQueueTest, PeekWithoutRemoveNeverClaimsAMessage)
{
    MSG message {};
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 1, 7, 9));
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    // Peeking twice with PM_NOREMOVE must leave the one posted message in place for GetMessageA.
    EXPECT_EQ(plat::test::PostedMessageCount(), 1u);
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, 9);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, QuitComesAfterThePostedMessagesWithItsCode)
{
    // Quit is requested before the message is posted and is still handed out after it.
    PostQuitMessage(7);
    PostMessageA(nullptr, WM_USER, 0, 0);
    MSG message {};
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER);
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    // Quit is reported once; taking it with GetMessageA uses it up.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, AWaitThatDropsMessagesKeepsQuitAndCloseRequests)
{
    PostMessageA(nullptr, WM_USER, 1, 0);
    PostMessageA(nullptr, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageA(nullptr, WM_USER, 2, 0);
    PostQuitMessage(3);
    MSG message {};
    {
        // While this object lives, peeks skip SC_CLOSE, WM_CLOSE and quit and hand out the two
        // WM_USER messages. When its scope ends, the requests held back can be read again in the
        // order they were posted.
        plat::KeepCloseRequests keep;
        // Dropped without handling, as a wait does.
        int dropped = 0;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            EXPECT_EQ(message.message, WM_USER);
            ++dropped;
        }
        EXPECT_EQ(dropped, 2);
        // A close request posted while the object is alive has to survive as well.
        PostMessageA(nullptr, WM_CLOSE, 0, 0);
    }
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_SYSCOMMAND);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_CLOSE);
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(MessageQueueTest, GetMessageWithNothingToWaitForFails)
{
    MSG message {};
    // With an empty queue and nothing that could fill it, the call returns -1 where it would
    // otherwise block for good. A loop that tests for a result above 0 ends on this.
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(MessageQueueTest, TranslatePostsControlCharacters)
{
    MSG key { nullptr, WM_KEYDOWN, 0x0D, 0, 0, { 0, 0 } };
    EXPECT_TRUE(TranslateMessage(&key));
    MSG message {};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_CHAR);
    EXPECT_EQ(message.wParam, 0x0Du);
    MSG letter { nullptr, WM_KEYDOWN, 'A', 0, 0, { 0, 0 } };
    // A letter key posts no character here, so the result is FALSE.
    EXPECT_FALSE(TranslateMessage(&letter));
}

}
