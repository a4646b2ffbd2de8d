/*
 * Runs a small hook class through install, use and uninstall, and checks the results, the reports
 * and the number of hook objects alive. The hook keeps one static instance pointer, which
 * InstallHook and UninstallHook work on, and static flags decide whether its OnInstall and
 * OnUninstall refuse. The fixture resets the refusals after each test and expects no hook object
 * to be left.
 */
#include "framework/core/ResourceEngineHook.h"

#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

using namespace Ravo::Omk;

namespace {

// A hook with its own instance pointer, the way every hook class keeps one.
class TestHook : public ResourceEngineHook {
public:
    explicit TestHook(int tag)
        : m_tag(tag)
    {
        ++s_live;
    }
    ~TestHook() override { --s_live; }

    static bool Install(int tag) { return InstallHook(s_instance, tag); }
    static bool Uninstall() { return UninstallHook(s_instance); }
    // A service of the hook: the installed instance's tag, or -1 (reported).
    static int Tag()
    {
        // The comma expression reports first and then yields -1, so callers get a value even with
        // nothing installed.
        if (!s_instance)
            return ReportNotInstalled(), -1;
        return s_instance->m_tag;
    }

    bool OnInstall() override
    {
        // Records whether the instance pointer is already set while OnInstall runs, so that a hook
        // can use its own static services there.
        s_installedDuringOnInstall = s_instance == this;
        return !s_refuseInstall;
    }
    bool OnUninstall() override { return !s_refuseUninstall; }

    static TestHook* s_instance;
    static int s_live;
    static bool s_refuseInstall;
    static bool s_refuseUninstall;
    static bool s_installedDuringOnInstall;

private:
    int m_tag;
};

TestHook* TestHook::s_instance = nullptr;
int TestHook::s_live = 0;
bool TestHook::s_refuseInstall = false;
bool TestHook::s_refuseUninstall = false;
bool TestHook::s_installedDuringOnInstall = false;

class ResourceEngineHookTest : public ReportingTest {
protected:
    ~ResourceEngineHookTest() override
    {
        // The flags are static and would carry over into the next test. They are cleared before
        // the uninstall below, which would otherwise be refused.
        TestHook::s_refuseInstall = false;
        TestHook::s_refuseUninstall = false;
        if (TestHook::s_instance)
            TestHook::Uninstall();
        EXPECT_EQ(TestHook::s_live, 0);
    }
};

}

TEST_F(ResourceEngineHookTest, InstallsOnceAndKeepsTheFirstInstance)
{
    EXPECT_TRUE(TestHook::Install(1));
    EXPECT_TRUE(TestHook::s_installedDuringOnInstall);
    EXPECT_FALSE(TestHook::Install(2));
    EXPECT_EQ(TestHook::Tag(), 1);
    // One object is alive, the one with tag 1: the refused second install leaves no object behind.
    EXPECT_EQ(TestHook::s_live, 1);
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineHookError::kAlreadyInstalled}}));

    EXPECT_TRUE(TestHook::Uninstall());
    EXPECT_EQ(TestHook::s_instance, nullptr);
    EXPECT_EQ(TestHook::s_live, 0);
    EXPECT_TRUE(TestHook::Install(3));
    EXPECT_EQ(TestHook::Tag(), 3);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ResourceEngineHookTest, RefusedInstallLeavesNothingInstalled)
{
    TestHook::s_refuseInstall = true;
    EXPECT_FALSE(TestHook::Install(1));
    EXPECT_EQ(TestHook::s_instance, nullptr);
    EXPECT_EQ(TestHook::s_live, 0);
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineHookError::kInstallRefused}}));
}

TEST_F(ResourceEngineHookTest, UninstallFailures)
{
    EXPECT_FALSE(TestHook::Uninstall());
    EXPECT_EQ(TestHook::Tag(), -1);
    // One report comes from Uninstall and one from Tag, which both need an installed instance.
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineHookError::kNotInstalled},
                                        {ResourceEngineHookError::kNotInstalled}}));

    // A refused uninstall is reported, and the instance goes all the same.
    ASSERT_TRUE(TestHook::Install(1));
    TestHook::s_refuseUninstall = true;
    EXPECT_FALSE(TestHook::Uninstall());
    EXPECT_EQ(TestHook::s_instance, nullptr);
    EXPECT_EQ(TestHook::s_live, 0);
    EXPECT_TRUE(m_services.TakeReports({{ResourceEngineHookError::kUninstallRefused}}));
}
