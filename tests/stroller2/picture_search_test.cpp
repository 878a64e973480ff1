// Where the demo's pictures are found: the current directory, the folder
// beside the executable, the data directory, or none, and what the message
// then names.
#include "stroller2/picture_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/print_name.h"
#include "support/temp_dir.h"

namespace {

// The cases below print as their names.
using support::PrintTo;

namespace fs = std::filesystem;

enum Place { here, beside, data, nowhere };

struct SearchCase {
    const char* name;
    std::vector<Place> holders;  // the folders that have ship.res
    Place found;                 // where it is taken from
};

class Search : public testing::TestWithParam<SearchCase> {
  protected:
    void SetUp() override {
        fs::create_directories(root.path() / "opt/bin");
        fs::create_directories(root.path() / "opt/share/stroller2");
        fs::create_directories(root.path() / "usr/share/stroller2");
        fs::create_directories(root.path() / "work");
        fs::current_path(root.path() / "work");
        stroller2::set_picture_folders(
            stroller2::installed_picture_folders((root.path() / "opt/bin/stroller2").string(),
                                                 (root.path() / "usr/share/stroller2").string()));
    }
    void TearDown() override {
        fs::current_path(previous);
        stroller2::set_picture_folders({"."});
    }
    fs::path folder(Place p) const {
        switch (p) {
            case here:
                return root.path() / "work";
            case beside:
                return root.path() / "opt/share/stroller2";
            case data:
                return root.path() / "usr/share/stroller2";
            case nowhere:
                break;
        }
        return {};
    }

    fs::path previous = fs::current_path();
    support::TempDir root{"stroller2-search"};
};

TEST_P(Search, TakesTheFirstFolderThatHasThePicture) {
    for (Place p : GetParam().holders) std::ofstream(folder(p) / "ship.res") << "x";
    const std::string got = stroller2::find_picture("ship.res");
    if (GetParam().found == nowhere) {
        EXPECT_EQ(got, "");
    } else if (GetParam().found == here) {
        EXPECT_EQ(got, "ship.res");  // as the program names it, in the current directory
    } else {
        EXPECT_EQ(fs::path(got), folder(GetParam().found) / "ship.res");
    }
    // The message names the file and every folder tried, in order.
    EXPECT_EQ(stroller2::not_found_message("ship.res"),
              "stroller2: no folder has ship.res; looked in " + folder(here).string() + ", " +
                  folder(beside).string() + ", " + folder(data).string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, Search,
    testing::Values(SearchCase{"in_the_current_directory", {here, beside, data}, here},
                    SearchCase{"only_beside_the_executable", {beside}, beside},
                    SearchCase{"beside_before_data", {beside, data}, beside},
                    SearchCase{"only_in_the_data_directory", {data}, data},
                    SearchCase{"nowhere", {}, nowhere}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture that is there but unreadable is the user's own: it is not
// passed over for an installed one.
TEST_F(Search, AnUnreadableEntryIsNotPassedOver) {
    fs::create_directory(folder(here) / "b0.res");
    std::ofstream(folder(data) / "b0.res") << "x";
    EXPECT_EQ(stroller2::find_picture("b0.res"), "b0.res");
    fs::create_symlink("nothing-there", folder(here) / "b1.res");
    EXPECT_EQ(stroller2::find_picture("b1.res"), "b1.res");
}

// The folder beside the executable is given as the path reads, each folder
// once.
TEST(InstalledFolders, AreHereBesideTheExecutableAndTheDataDirectory) {
    using V = std::vector<std::string>;
    EXPECT_EQ(stroller2::installed_picture_folders("/opt/x/bin/stroller2", "/usr/share/stroller2"),
              (V{".", "/opt/x/share/stroller2", "/usr/share/stroller2"}));
    EXPECT_EQ(stroller2::installed_picture_folders("/usr/games/stroller2", "/usr/share/stroller2"),
              (V{".", "/usr/share/stroller2"}));
    EXPECT_EQ(stroller2::installed_picture_folders("", "/usr/share/stroller2"),
              (V{".", "/usr/share/stroller2"}));
}

}  // namespace
