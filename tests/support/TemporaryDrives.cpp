/*
 * Builds a platform settings text whose drives point at folders under one temporary root, and
 * loads it into the platform layer. The Add and Set calls only collect lines; nothing reaches the
 * layer until Apply or ApplyForPrograms turns them into text. Drives added later need another such
 * call.
 */
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

TemporaryDrives::TemporaryDrives()
{
    auto pattern = (std::filesystem::temp_directory_path() / "vorlund-drives-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    m_root = pattern;
}

TemporaryDrives::~TemporaryDrives()
{
    if (m_shared)
        setenv("VORLUND_PLATFORM", "", 1);
    plat::test::Reset();
    std::error_code error;
    // Read-only folders would keep their entries.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(m_root, error)) {
        // The walk enters a folder only after its entry was visited, so the permissions added here
        // already count when it is opened. Links are left out because permissions would change
        // their target, which may lie outside the root.
        if (entry.is_directory(error) && !entry.is_symlink(error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(m_root, error);
}

std::filesystem::path TemporaryDrives::Add(char letter, std::string const& type)
{
    auto const folder = m_root / std::string(1, letter);
    std::filesystem::create_directories(folder);
    // Add('C', "fixed") gives "C = fixed " and then the path of the folder C under the root.
    m_drives.push_back(std::string(1, letter) + " = " + type + " " + folder.string());
    return folder;
}

void TemporaryDrives::AddEmpty(char letter, std::string const& type)
{
    m_drives.push_back(std::string(1, letter) + " = " + type + " none");
}

void TemporaryDrives::SetProperty(char letter, std::string const& property, std::string const& value)
{
    m_drives.push_back(std::string(1, letter) + "." + property + " = " + value);
}

void TemporaryDrives::AddSetting(std::string const& line)
{
    m_extra.push_back(line);
}

std::string TemporaryDrives::SettingsText() const
{
    std::string text;
    // The extra lines come before [drives], since a section header among them would otherwise take
    // the drive lines that follow it.
    for (auto const& line : m_extra)
        text += line + "\n";
    text += "[drives]\n";
    for (auto const& line : m_drives)
        text += line + "\n";
    return text;
}

void TemporaryDrives::Apply() const
{
    plat::test::Reset(SettingsText());
}

void TemporaryDrives::ApplyForPrograms()
{
    // Only the first call adds the display section; later calls just rewrite the file with the
    // lines collected since.
    if (!m_shared) {
        AddSetting("[display]");
        AddSetting("backend = headless");
    }
    auto const file = m_root / "platform.ini";
    WriteTestFile(file, SettingsText());
    setenv("VORLUND_PLATFORM", file.c_str(), 1);
    m_shared = true;
    Apply();
}

void WriteTestFile(std::filesystem::path const& path, std::string const& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << content;
}

std::string ReadTestFile(std::filesystem::path const& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream content;
    content << stream.rdbuf();
    // A file that cannot be opened adds nothing to content, so it reads the same as an empty one.
    return content.str();
}
