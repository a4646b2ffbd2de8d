/*
 * Holds the numbers by which the launcher's code and its resource tables refer to the same things,
 * and declares the calls that register and read them. RegisterLauncherResources runs once before
 * the launcher looks anything up; after that LauncherText turns an id from LauncherString into
 * text. Changing a number here is only half a change where a table spells out the id itself.
 */
#pragma once
// The launcher's resources: its string tables, the dialog 102 in three languages, the icon
// 128 and the click sound 133, all compiled into the program.

#include <mfc/afx.h>

#include <span>

// Windows language ids: the sublanguage times 1024 plus the primary language. German is 1 * 1024 +
// 7 = 1031, English ends in 9 and French in 12.
inline constexpr LANGID kLanguageGerman = 1031;
inline constexpr LANGID kLanguageEnglish = 1033;
inline constexpr LANGID kLanguageFrench = 1036;

inline constexpr UINT kLauncherDialog = 102;
inline constexpr UINT kLauncherIcon = 128;
// The sound is registered under the type name "wave", so finding it takes that name as well as
// this number.
inline constexpr UINT kClickSound = 133;

// The dialog's buttons, from top to bottom: 1000, 1008, 1002, 1005, 1004.
inline constexpr int kButton1000 = 1000;
// The constants from here on follow the numbers, not the screen: 1008 stands second in the window
// and in the Tab order, which kButtons sets.
inline constexpr int kButton1002 = 1002;
inline constexpr int kButton1004 = 1004;
inline constexpr int kButton1005 = 1005;
inline constexpr int kButton1008 = 1008;

// The string ids the launcher's code names.
namespace LauncherString {
// The numbers have gaps, such as 4, 14 and 16, so they cannot be walked as a range.
inline constexpr UINT kTitle = 1;
inline constexpr UINT kReadMeFile = 2;
inline constexpr UINT kRun = 3;
inline constexpr UINT kHomePage = 5;
inline constexpr UINT kSupportPage = 6;
inline constexpr UINT kRunFailed = 7;
inline constexpr UINT kReadMeNotFound = 8;
inline constexpr UINT kReadMeNoViewer = 9;
inline constexpr UINT kReadMeNotOpened = 10;
inline constexpr UINT kOpenVerb = 11;
inline constexpr UINT kWaveType = 12;
inline constexpr UINT kInstall = 13;
inline constexpr UINT kViewReadMe = 15;
inline constexpr UINT kUninstall = 17;
inline constexpr UINT kExit = 18;
inline constexpr UINT kBack = 19;
inline constexpr UINT kOnlineSupport = 20;
inline constexpr UINT kUninstallKey = 21;
inline constexpr UINT kPathValue = 22;
inline constexpr UINT kInstallFailed = 23;
inline constexpr UINT kSetupProgram = 24;
inline constexpr UINT kUninstallStringValue = 25;
inline constexpr UINT kUninstallFailed = 26;
inline constexpr UINT kRegisterProduct = 31;
inline constexpr UINT kMembershipSignup = 32;
inline constexpr UINT kMakerPage = 33;
inline constexpr UINT kProductSupport = 34;
inline constexpr UINT kOnline = 35;
inline constexpr UINT kRegistrationPage = 55;
inline constexpr UINT kUpdaterFailed = 56;
inline constexpr UINT kUpdaterKey = 57;
inline constexpr UINT kFamilyWebsite = 58;
// Titles and classes alternate from here to 64, the title first.
inline constexpr UINT kMainProgramTitle = 59;
inline constexpr UINT kMainProgramClass = 60;
inline constexpr UINT kCogsuiteTitle = 61;
inline constexpr UINT kCogsuiteClass = 62;
inline constexpr UINT kDetectaTitle = 63;
inline constexpr UINT kDetectaClass = 64;
inline constexpr UINT kBitmapFile = 76;
inline constexpr UINT kVersionKey = 78;
inline constexpr UINT kVersionValue = 79;
inline constexpr UINT kTooFewColours = 80;
inline constexpr UINT kProductName = 81;
inline constexpr UINT kPostRebootValue = 82;
inline constexpr UINT kRunKey = 83;
inline constexpr UINT kMakerWebsite = 84;
inline constexpr UINT kMainProgramAppPath = 85;
inline constexpr UINT kCogsuiteAppPath = 86;
inline constexpr UINT kDetectaAppPath = 87;
inline constexpr UINT kCogsuiteMissing = 88;
inline constexpr UINT kViewFaq = 89;
inline constexpr UINT kFaqFile = 91;
// These three run parallel to the read-me messages 8 to 10, in the same order and 84 higher.
inline constexpr UINT kFaqNotFound = 92;
inline constexpr UINT kFaqNoViewer = 93;
inline constexpr UINT kFaqNotOpened = 94;
}

// The string tables (defined in LauncherStrings.cpp).
std::span<AfxStringTable const> LauncherStringTables();
// Makes the launcher's resources the program's.
void RegisterLauncherResources();
// The string of the id in the resource language.
CString LauncherText(UINT id);
