#pragma once
// A new empty directory for one test, removed with everything in it at the
// end (even when the test took its write permission away); made the current
// directory for its life when asked.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

namespace support {

class TempDir {
  public:
    enum Current { Stay, Enter };

    explicit TempDir(const std::string& prefix = "flint-test", Current current = Stay) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        if (current == Enter) {
            previous_ = fs::current_path();
            fs::current_path(path_);
        }
    }
    ~TempDir() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        if (!previous_.empty()) fs::current_path(previous_, ignored);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The names in the directory: shows any file left behind.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.insert(e.path().filename().string());
        return names;
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;  // set while the directory is the current one
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace support
