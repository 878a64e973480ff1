#pragma once
// Where the demo's pictures are looked for. Each picture is taken from the
// first folder that holds a file of its name: by default the current
// directory alone; the desktop program adds the folder beside its own
// executable (../share/stroller2) and the data directory it was built for,
// so an install works from any directory and after it was moved.
#include <string>
#include <vector>

namespace stroller2 {

// The folders, in order; "." is the current directory.
void set_picture_folders(std::vector<std::string> folders);
const std::vector<std::string>& picture_folders();

// The folders of an installed program: the current directory, then
// ../share/stroller2 from the folder of `executable` (when it is known),
// then `data_dir`; each folder once.
std::vector<std::string> installed_picture_folders(const std::string& executable,
                                                   const std::string& data_dir);

// The path to open for `name`: in the first folder that has an entry of that
// name (a file that is there but cannot be read is not passed over: it is
// the user's own), or empty when none has it.
std::string find_picture(const std::string& name);

// The line for standard error when no folder has `name`.
std::string not_found_message(const std::string& name);

}  // namespace stroller2
