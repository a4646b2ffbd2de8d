#pragma once
// Drive C: over a fresh temporary folder for a benchmark: Alpha/Bravo/Charlie/Delta/Echo.dat,
// with neighbours so that the folder listings are not trivially short. The destructor
// resets the platform layer and removes the folder.

#include <plat/test.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

class BenchDrive {
public:
    // Echo.dat holds echoSize bytes.
    explicit BenchDrive(std::size_t echoSize = 4)
    {
        std::random_device random;
        m_root = std::filesystem::temp_directory_path() / ("vorlund-bench-" + std::to_string(random()));
        auto const folder = m_root / "Alpha" / "Bravo" / "Charlie" / "Delta";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 50; ++i)
            std::ofstream(folder / ("neighbour" + std::to_string(i) + ".dat"));
        m_file = folder / "Echo.dat";
        std::ofstream out(m_file, std::ios::binary);
        std::vector<char> const bytes(std::size_t(1) << 20, 'e');
        for (std::size_t written = 0; written < echoSize; written += bytes.size())
            out.write(bytes.data(), static_cast<std::streamsize>(std::min(bytes.size(), echoSize - written)));
        out.close();
        plat::test::Reset("[drives]\nC = fixed " + m_root.string() + "\n");
    }
    ~BenchDrive()
    {
        plat::test::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    BenchDrive(BenchDrive const&) = delete;
    BenchDrive& operator=(BenchDrive const&) = delete;

    // The Linux path of Echo.dat.
    std::filesystem::path const& File() const { return m_file; }

    // Copies the file beside Echo.dat under the name: the copy's Linux path, empty when it
    // cannot be made.
    std::filesystem::path CopyIn(std::filesystem::path const& source, std::string const& name) const
    {
        auto const copy = m_file.parent_path() / name;
        std::error_code failed;
        std::filesystem::copy_file(source, copy, failed);
        return failed ? std::filesystem::path() : copy;
    }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_file;
};
