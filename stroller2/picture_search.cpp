/*
 * Keeps one ordered list of picture folders for the whole process and searches it. The list starts
 * as the current directory alone, and set_picture_folders replaces it whole. find_picture and
 * not_found_message walk the same list in the same order, so the message names the folders that
 * were tried as long as the list is not replaced in between.
 */
#include "stroller2/picture_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace stroller2 {

namespace {

namespace fs = std::filesystem;

std::vector<std::string>& folders() {
    static std::vector<std::string> f{"."};
    return f;
}

// The current directory by its path, for a message.
std::string current_directory() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    return ec ? std::string("the current directory") : here.string();
}

}  // namespace

void set_picture_folders(std::vector<std::string> list) {
    folders() = std::move(list);
}

const std::vector<std::string>& picture_folders() {
    return folders();
}

std::vector<std::string> installed_picture_folders(const std::string& executable,
                                                   const std::string& data_dir) {
    std::vector<std::string> list{"."};
    auto add = [&](const fs::path& p) {
        // With /opt/bin/stroller2 the path /opt/bin/../share/stroller2 becomes
        // /opt/share/stroller2, so a data_dir that names the same folder in that form is found and
        // not added twice.
        const std::string s = p.lexically_normal().string();
        if (!s.empty() && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    };
    if (!executable.empty()) add(fs::path(executable).parent_path() / ".." / "share" / "stroller2");
    if (!data_dir.empty()) add(data_dir);
    return list;
}

std::string find_picture(const std::string& name) {
    for (const std::string& folder : folders()) {
        const fs::path path = folder == "." ? fs::path(name) : fs::path(folder) / name;
        // This overload reports through ec and does not throw; a folder that cannot be examined is
        // passed over like one without the file.
        std::error_code ec;
        // A dangling link or a FIFO is there too: the loader then says it
        // cannot read it.
        if (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec)
            return path.string();
    }
    return {};
}

std::string not_found_message(const std::string& name) {
    std::string m = "stroller2: no folder has " + name + "; looked in";
    const char* separator = " ";
    for (const std::string& folder : folders()) {
        m += separator;
        m += folder == "." ? current_directory() : folder;
        separator = ", ";
    }
    return m + "\n";
}

}  // namespace stroller2
