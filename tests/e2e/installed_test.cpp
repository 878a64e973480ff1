// The programs as installed, run from a directory that holds no picture: an
// install moved to another prefix (or a Debian package unpacked with dpkg -x)
// must find STROLLER2's pictures beside its own executable. Without
// FLINT_INSTALLED_BIN (the folder of the installed programs) the build is
// installed into a fresh prefix first, as `cmake --install --prefix` does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "pty_session.h"
#include "stroller2/pcx.h"
#include "support/temp_dir.h"
#include "window_image.h"
#include "x_server.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Limits each single wait. In the pixel comparison further down it bounds the whole retry loop
// instead.
constexpr auto STEP = 20s;

// The folder of the installed programs, and the data folder beside it.
class Installed : public testing::Test {
  protected:
    void SetUp() override {
        // A variable that is set but empty counts as unset, so the build is installed afresh.
        if (const char* given = std::getenv("FLINT_INSTALLED_BIN"); given && *given) {
            bin = given;
        } else {
            const fs::path prefix = root.path() / "moved/elsewhere";
            // The single quotes keep paths with spaces whole in the shell. Only standard output is
            // dropped, so the installer's errors still reach the test log.
            const std::string install = std::string("'") + CMAKE_COMMAND + "' --install '" +
                                        BUILD_DIR + "' --prefix '" + prefix.string() +
                                        "' >/dev/null";
            // A fatal failure in SetUp keeps the test body from running, so no test starts without
            // its programs.
            ASSERT_EQ(std::system(install.c_str()), 0) << install;
            bin = prefix / "bin";
        }
        ASSERT_TRUE(fs::exists(bin / "flintapp")) << bin;
        fs::create_directory(root.path() / "empty");
    }
    fs::path empty() const { return root.path() / "empty"; }

    support::TempDir root{"installed"};
    fs::path bin;
};

TEST_F(Installed, FlintappShowsItsMenuFromAnyDirectory) {
    e2e::PtyOptions o;
    o.program = (bin / "flintapp").string();
    o.cwd = empty().string();
    e2e::PtySession app(o);
    ASSERT_TRUE(app.wait_for_text("Exit to DOS", STEP)) << app.screen().dump();
    app.send(e2e::keys::ESC);
    EXPECT_EQ(app.wait_exit(STEP), 0) << app.screen().dump();
    EXPECT_TRUE(app.terminal_is_sane());
}

// Through the dialogue: the keyboard, a speed, the key after the controls.
void through_the_dialogue(e2e::PtySession& demo) {
    ASSERT_TRUE(demo.wait_for_text("Type number for input device:", STEP)) << demo.screen().dump();
    demo.send("1");
    ASSERT_TRUE(demo.wait_for_text("Type in the speed you wish to use:", STEP))
        << demo.screen().dump();
    demo.send("3");
    ASSERT_TRUE(demo.wait_for_text("Here are the movement keys :", STEP)) << demo.screen().dump();
    demo.send(" ");
}

// The first sample, away from the walker's rows, where the window does not
// show the scene through the sheet's palette; "" where there is none.
std::string difference(const e2e::Image& shot, const stroller2::pcx_struct& sheet,
                       const stroller2::pcx_struct& scene) {
    auto colour = [&](int x, int y) {
        const std::size_t i = scene.image[static_cast<std::size_t>(y) * 320 + x];
        auto up = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
        return e2e::Rgb{up(sheet.palette[3 * i]), up(sheet.palette[3 * i + 1]),
                        up(sheet.palette[3 * i + 2])};
    };
    for (int y = 40; y < 200; y += 7)
        for (int px = 2; px < 320; px += 9)
            if (!(e2e::picture_pixel(shot, px, y) == colour(px, y)))
                return "(" + std::to_string(px) + "," + std::to_string(y) + ") differs";
    return "";
}

TEST_F(Installed, Stroller2ReachesItsFirstSceneFromADirectoryWithoutPictures) {
    if (!e2e::on_path("Xvfb") || !e2e::on_path("xdotool") || !e2e::on_path("xwd"))
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    const fs::path pictures = bin.parent_path() / "share/stroller2";
    ASSERT_TRUE(fs::exists(pictures / "b0.res")) << pictures;
    e2e::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    e2e::PtyOptions o;
    o.program = (bin / "stroller2").string();
    o.cwd = empty().string();
    o.env = {"DISPLAY=" + x.display()};
    e2e::PtySession demo(o);
    ASSERT_NO_FATAL_FAILURE(through_the_dialogue(demo));

    // The window shows scene 0 as the installed pictures say, through the
    // sheet's palette, away from the walker's rows.
    stroller2::Pcx loader;
    stroller2::pcx_struct sheet, scene;
    ASSERT_EQ(loader.load((pictures / "ship.res").c_str(), &sheet), 0);
    ASSERT_EQ(loader.load((pictures / "b0.res").c_str(), &scene), 0);
    const std::string xdo = "DISPLAY=" + x.display() + " timeout 5 xdotool ";
    std::string id, differs = "no window named STROLLER2";
    for (const auto until = Clock::now() + STEP; !differs.empty() && Clock::now() < until;) {
        demo.settle(200ms);
        ASSERT_TRUE(demo.running()) << demo.screen().dump();
        if (id.empty()) {
            if (auto found = e2e::run(xdo + "search --name '^STROLLER2' 2>/dev/null"))
                id = found->substr(0, found->find('\n'));
            continue;
        }
        const auto data = e2e::run("DISPLAY=" + x.display() + " timeout 10 xwd -silent -id " + id +
                                   " 2>/dev/null");
        const std::optional<e2e::Image> shot = data ? e2e::parse_xwd(*data) : std::nullopt;
        if (!shot) continue;
        differs = difference(*shot, sheet, scene);
    }
    EXPECT_EQ(differs, "") << "the first scene never showed";
    ASSERT_TRUE(e2e::run(xdo + "windowfocus --sync " + id + " key Return 2>/dev/null"));
    EXPECT_TRUE(
        demo.wait_for_text("THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!", STEP))
        << demo.screen().dump();
    EXPECT_EQ(demo.wait_exit(STEP), 0) << demo.screen().dump();
    EXPECT_EQ(demo.output().find("no folder has"), std::string::npos) << demo.output();
}

}  // namespace
