/*
 * Builds the launcher's dialogs, icon and click sound in code and registers them together with the
 * string tables. The dialogs are constant tables, while the icon and the sound are computed on the
 * first call of RegisterLauncherResources. LauncherText then fetches strings by id, so
 * registration has to come first.
 */
#include "launcher/LauncherResources.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kClientWidth = 499;
constexpr int kClientHeight = 452;

// The buttons' places as the window shows them, in the order of the Tab key.
constexpr AfxControlTemplate kButtons[] = {
    { kButton1000, CButton::kClassName, "", WS_TABSTOP, { 28, 236, 238, 266 } },
    { kButton1008, CButton::kClassName, "", WS_TABSTOP, { 28, 273, 238, 303 } },
    { kButton1002, CButton::kClassName, "", WS_TABSTOP, { 28, 310, 238, 340 } },
    { kButton1005, CButton::kClassName, "", WS_TABSTOP, { 28, 347, 238, 377 } },
    { kButton1004, CButton::kClassName, "", WS_TABSTOP, { 28, 384, 238, 414 } },
};

// The three entries share one id and one set of buttons; the language tells them apart. A button
// moved in kButtons therefore moves in all three.
constexpr AfxDialogTemplate kDialogs[] = {
    { kLauncherDialog, kLanguageGerman, "Ravo Kinetra Startbildschirm", "MS Sans Serif", 8, kClientWidth, kClientHeight, kButtons },
    { kLauncherDialog, kLanguageEnglish, "Ravo Kinetra Launcher", "MS Sans Serif", 8, kClientWidth, kClientHeight, kButtons },
    { kLauncherDialog, kLanguageFrench, "Ravo Kinetra Launcher", "MS Sans Serif", 8, kClientWidth, kClientHeight, kButtons },
};

// The icon: a golden disc with a dark ring on a clear ground, 32 by 32.
std::vector<std::uint32_t> MakeIcon()
{
    constexpr int kSize = 32;
    std::vector<std::uint32_t> pixels(kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The centre lies between pixels 15 and 16, which keeps the disc symmetrical. Down
            // column 15, row 0 is 15.51 away and stays clear, rows 1 to 3 fall in the ring, and
            // row 4, at 11.51, is the first golden one.
            double const dx = x - 15.5;
            double const dy = y - 15.5;
            double const distance = std::sqrt(dx * dx + dy * dy);
            if (distance < 12.0)
                pixels[static_cast<std::size_t>(y * kSize + x)] = 0xFFFBF253;
            else if (distance < 15.0)
                pixels[static_cast<std::size_t>(y * kSize + x)] = 0xFF302010;
        }
    }
    return pixels;
}

// The click: 30 ms of a falling 2 kHz tone, 8-bit mono at 22,050 Hz, as a RIFF WAVE image.
std::vector<BYTE> MakeClick()
{
    constexpr int kRate = 22050;
    constexpr int kFrames = kRate * 30 / 1000;
    // Appends the low byte first, as RIFF numbers require: 697 in four bytes becomes B9 02 00 00.
    auto const put = [](std::vector<BYTE>& bytes, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    std::vector<BYTE> wave;
    for (char const c : { 'R', 'I', 'F', 'F' })
        wave.push_back(static_cast<BYTE>(c));
    // The size leaves out the 8 bytes up to its own end: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data header, plus 661 samples, make 697.
    put(wave, 36 + kFrames, 4);
    for (char const c : { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' })
        wave.push_back(static_cast<BYTE>(c));
    put(wave, 16, 4);
    put(wave, 1, 2);
    put(wave, 1, 2);
    put(wave, kRate, 4);
    put(wave, kRate, 4);
    put(wave, 1, 2);
    put(wave, 8, 2);
    for (char const c : { 'd', 'a', 't', 'a' })
        wave.push_back(static_cast<BYTE>(c));
    put(wave, kFrames, 4);
    for (int i = 0; i < kFrames; ++i) {
        double const fade = 1.0 - static_cast<double>(i) / kFrames;
        double const sample = std::sin(2.0 * 3.14159265358979 * 2000.0 * i / kRate) * fade * 100.0;
        // Silence is 128 in 8-bit sound. The swing of at most 100 keeps each sample between 28 and
        // 228, so the cast to a byte never wraps.
        wave.push_back(static_cast<BYTE>(128 + static_cast<int>(sample)));
    }
    return wave;
}

}

void RegisterLauncherResources()
{
    // Static, so that the pixels and the sound outlive this call and the records below can go on
    // referring to them.
    static std::vector<std::uint32_t> const icon = MakeIcon();
    static std::vector<BYTE> const click = MakeClick();
    static AfxIconResource const icons[] = { { kLauncherIcon, 32, 32, icon } };
    static AfxDataResource const data[] = { { "wave", kClickSound, click } };
    AfxRegisterResources(AfxResources { LauncherStringTables(), kDialogs, data, icons });
}

CString LauncherText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
