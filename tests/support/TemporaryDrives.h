#pragma once
// A drive table over fresh temporary folders for one test: each drive added gets
// its own folder, Apply loads the table into the platform layer, and the
// destructor resets the layer and removes the folders.

#include <filesystem>
#include <string>
#include <vector>

class TemporaryDrives {
public:
    TemporaryDrives();
    ~TemporaryDrives();
    TemporaryDrives(TemporaryDrives const&) = delete;
    TemporaryDrives& operator=(TemporaryDrives const&) = delete;

    // Adds a drive of a type ("fixed", "cdrom", "removable", ...) and returns its folder.
    std::filesystem::path Add(char letter, std::string const& type);
    // Adds a drive without media.
    void AddEmpty(char letter, std::string const& type);
    // Sets a property of a drive added before ("label", "serial").
    void SetProperty(char letter, std::string const& property, std::string const& value);
    // Adds a line to the settings text ("[section]" lines included).
    void AddSetting(std::string const& line);
    // The settings text of the table.
    std::string SettingsText() const;
    // Resets the platform layer with the table.
    void Apply() const;
    // Applies the table and gives it to the programs this process starts, as their
    // settings file (with the headless backend): VORLUND_PLATFORM names it until the end.
    void ApplyForPrograms();

    std::filesystem::path const& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::vector<std::string> m_drives;
    std::vector<std::string> m_extra;
    bool m_shared = false;
};

// Writes a file with the given bytes, creating its folders.
void WriteTestFile(std::filesystem::path const& path, std::string const& content);
// The bytes of a file, or empty when it cannot be read.
std::string ReadTestFile(std::filesystem::path const& path);
