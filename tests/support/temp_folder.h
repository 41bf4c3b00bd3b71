#pragma once

// A folder of its own for one test, under the system's temporary folder (TMPDIR on POSIX,
// %TEMP% on Windows), removed with everything in it when the test ends. CTest runs the cases of
// one program in parallel processes, so each folder gets a name no other process has.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace gw::test {

class TempFolder {
public:
    TempFolder() {
        std::random_device entropy;
        std::mt19937_64 random((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy() ^
                               static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int tries = 0; tries < 100; ++tries) {
            const std::filesystem::path candidate =
                base / ("grabwell-test-" + std::to_string(random() % 1000000000000ULL));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                path_ = candidate;
                return;
            }
        }
        ADD_FAILURE() << "no temporary folder could be made under " << base.string();
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder, or a name in it, as the UTF-8 path the toolkit-free code takes.
    std::string Utf8() const { return Utf8Of(path_); }
    std::string operator/(const std::string& name) const { return Utf8Of(path_ / FsPath(name)); }

    // A UTF-8 path as the standard library's path, for streams and std::filesystem.
    static std::filesystem::path FsPath(const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    }
    static std::string Utf8Of(const std::filesystem::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    // The names in the folder, so that a test sees what a command left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(Utf8Of(entry.path().filename()));
        return names;
    }

    // The bytes of the file at a UTF-8 path (none when it cannot be read), and writing them.
    static std::string ReadBytes(const std::string& utf8) {
        std::ifstream in(FsPath(utf8), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void WriteBytes(const std::string& utf8, const std::string& bytes) {
        std::ofstream(FsPath(utf8), std::ios::binary) << bytes;
    }

private:
    std::filesystem::path path_;
};

}  // namespace gw::test
