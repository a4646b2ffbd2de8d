#pragma once
// What the stand-ins for outside programs share: their options, read from
// "<program>.standin" beside the program ("name=value" lines), and their record,
// "<program>.record", where each writes down what it saw, a line at a time. Both are
// reached through the layer, as the program's own files.

#include <string>
#include <vector>

namespace standin {

// The program's Windows path ("C:\Cogsuite\CGS2.exe"), or empty when the layer knows none.
std::string ModulePath();
// The folder of the program's file, without the last backslash.
std::string ModuleFolder();

class Options {
public:
    // The options beside the program; none when there is no such file.
    static Options Load();
    long Number(std::string const& name, long fallback = 0) const;
    std::string Text(std::string const& name, std::string const& fallback = {}) const;

private:
    std::string m_text;
};

// Starts the record afresh with the line.
void StartRecord(std::string const& line);
// Adds a line to the record.
void Record(std::string const& line);
// Adds "message=<id> wParam=<w> lParam=<l>" to the record.
void RecordMessage(unsigned message, unsigned long long wParam, long long lParam);

// The arguments the process got from Linux, which the layer does not hand to WinMain.
std::vector<std::string> Arguments();

// The whole text of a file of the drives, or nothing (a missing file reads as empty,
// and `found` tells which).
std::string ReadWhole(std::string const& windowsPath, bool* found = nullptr);

}
