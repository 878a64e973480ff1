// The real stroller2 when things go wrong: each picture missing, empty, cut
// short, full of noise, a directory, a file that fails to read or a FIFO; no
// window system; a mouse chosen where there is none; a signal while the
// window is open. The window is on a private Xvfb.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"
#include "stroller2/pcx.h"
#include "temp_dir.h"
#include "window_image.h"
#include "x_server.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using e2e::Image;
using e2e::on_path;
using e2e::parse_xwd;
using e2e::read_file;
using e2e::Rgb;
using e2e::run;
using e2e::TempDir;
using e2e::Xvfb;

constexpr auto kStep = 15s;
constexpr auto kExit = 10s;
constexpr auto kWalk = 90s;  // three scenes at the fastest speed take about 10 s

// What the window tests need beside the demo.
bool have_x_tools() {
    return on_path("Xvfb") && on_path("xdotool") && on_path("xwd");
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The colours a scene should show: its picture as the loader reads it (an
// unreadable one is colour 0), through the sheet's palette. The unreadable
// picture itself is not opened here (a FIFO would wait): it is colour 0.
struct Scene {
    std::array<uint8_t, 64000> index{};
    std::array<Rgb, 256> colour{};
    Rgb at(int x, int y) const { return colour[index[static_cast<std::size_t>(y) * 320 + x]]; }
};

Scene scene_from(const fs::path& dir, const std::string& background, bool cannot_be_read) {
    Scene s;
    stroller2::Pcx loader;
    stroller2::pcx_struct sheet, picture;
    if (loader.load((dir / "ship.res").c_str(), &sheet) == 0)
        for (std::size_t i = 0; i < 256; ++i) {
            auto up = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
            s.colour[i] = Rgb{up(sheet.palette[3 * i]), up(sheet.palette[3 * i + 1]),
                              up(sheet.palette[3 * i + 2])};
        }
    if (!cannot_be_read && loader.load((dir / background).c_str(), &picture) == 0)
        std::copy(picture.image.get(), picture.image.get() + 64000, s.index.begin());
    return s;
}

// The window shows the scene below the walker's rows (it starts at row 10
// and walks level): the picture is scaled into the largest 4:3 area centred
// in the window. The first sample that differs, or "".
std::string difference(const Image& img, const Scene& want) {
    double w = img.width, h = img.height;
    if (w * 3 > h * 4) {
        w = h * 4 / 3;
    } else {
        h = w * 3 / 4;
    }
    const double left = (img.width - w) / 2, top = (img.height - h) / 2;
    for (int y = 40; y < 200; y += 7)
        for (int x = 2; x < 320; x += 9) {
            const int wx = static_cast<int>(left + (x + 0.5) * w / 320);
            const int wy = static_cast<int>(top + (y + 0.5) * h / 200);
            const Rgb got = img.at(wx, wy), wanted = want.at(x, y);
            if (!(got == wanted)) {
                char what[96];
                std::snprintf(what, sizeof what, "(%d,%d) is %02x%02x%02x, not %02x%02x%02x", x, y,
                              got.r, got.g, got.b, wanted.r, wanted.g, wanted.b);
                return what;
            }
        }
    return "";
}

// The screen's rows as one text: a line the terminal wrapped reads whole.
std::string all_text(const e2e::VtermScreen& s) {
    std::string out;
    for (int y = 1; y <= s.rows(); ++y) out += s.row_text(y);
    return out;
}

// The demo in a pseudo-terminal, working among the given pictures.
class Stroller2 {
  public:
    Stroller2(const fs::path& cwd, std::vector<std::string> env) {
        e2e::PtyOptions o;
        o.program = STROLLER2_BIN;
        o.cwd = cwd.string();
        o.modes = &modes;
        o.env = std::move(env);
        // SDL unloads the X libraries it opened when it quits, and what they
        // keep for the life of the process then shows as leaked from an
        // unknown module, past any suppression; the address checks stay on.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            o.env.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
        app = std::make_unique<e2e::PtySession>(o);
    }

    // Through the dialogue: the device ('1' keyboard, '2' mouse) and the
    // fastest speed, then the key after the controls.
    bool dialogue(char device) {
        if (!app->wait_for_text("Type number for input device:", kStep)) return false;
        app->send(std::string(1, device));
        if (!app->wait_for_text("Type in the speed you wish to use:", kStep)) return false;
        app->send("1");
        if (!app->wait_for_text(device == '1' ? "Here are the movement keys :" : "Now press a key!",
                                kStep))
            return false;
        app->send(" ");
        return true;
    }

    bool restored() const { return app->modes() == e2e::describe_modes(modes); }

    ::termios modes = e2e::unusual_modes();
    std::unique_ptr<e2e::PtySession> app;
};

// The X window of the demo and what it shows.
class Window {
  public:
    explicit Window(std::string display) : display_(std::move(display)) {}

    // The window named STROLLER2, once it is up. A search that meets a
    // window going away as it looks is tried again.
    bool find() {
        for (const auto until = Clock::now() + kStep; id_.empty() && Clock::now() < until;) {
            if (auto found =
                    run("DISPLAY=" + display_ +
                        " timeout 2 xdotool search --sync --name '^STROLLER2' 2>/dev/null"))
                id_ = found->substr(0, found->find('\n'));
            if (id_.empty()) std::this_thread::sleep_for(250ms);
        }
        return !id_.empty() && xdotool("windowfocus --sync " + id_);
    }
    bool xdotool(const std::string& args) const {
        return run("DISPLAY=" + display_ + " timeout 10 xdotool " + args + " 2>/dev/null")
            .has_value();
    }
    std::optional<Image> screenshot() const {
        auto data =
            run("DISPLAY=" + display_ + " timeout 10 xwd -id " + id_ + " -silent 2>/dev/null");
        if (!data) return std::nullopt;
        return parse_xwd(*data);
    }

  private:
    std::string display_;
    std::string id_;
};

// ---- damaged pictures -----------------------------------------------------------

enum class Damage {
    missing,
    empty,
    cut_to_100,
    cut_to_127,
    noise_after_header,
    // Each of these opens but cannot be read as a picture.
    directory,
    read_error,  // the process's own memory at offset 0: EIO
    fifo,
};

// What the demo cannot read: it names the file after the closing message.
bool unreadable(Damage d) {
    return d == Damage::missing || d == Damage::directory || d == Damage::read_error ||
           d == Damage::fifo;
}

const char* name_of(Damage d) {
    switch (d) {
        case Damage::missing:
            return "missing";
        case Damage::empty:
            return "empty";
        case Damage::cut_to_100:
            return "cut_to_100";
        case Damage::cut_to_127:
            return "cut_to_127";
        case Damage::noise_after_header:
            return "noise_after_header";
        case Damage::directory:
            return "directory";
        case Damage::read_error:
            return "read_error";
        case Damage::fifo:
            return "fifo";
    }
    return "?";
}

void damage(const fs::path& file, Damage d, unsigned seed) {
    std::string bytes = read_file(file);
    switch (d) {
        case Damage::missing:
            fs::remove(file);
            return;
        case Damage::directory:
            fs::remove(file);
            fs::create_directory(file);
            return;
        case Damage::read_error:
            fs::remove(file);
            fs::create_symlink("/proc/self/mem", file);
            return;
        case Damage::fifo:
            fs::remove(file);
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            return;
        case Damage::empty:
            bytes.clear();
            break;
        case Damage::cut_to_100:
            bytes.resize(100);
            break;
        case Damage::cut_to_127:
            bytes.resize(127);
            break;
        case Damage::noise_after_header: {
            std::mt19937 random(seed);
            for (std::size_t i = 128; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(random() & 0xFF);
            break;
        }
    }
    write_file(file, bytes);
}

const char* const kPictures[] = {"ship.res", "b0.res", "b1.res", "b2.res", "b3.res"};

using PictureCase = std::tuple<int, Damage>;  // the picture, what happened to it

class DamagedPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(DamagedPicture, IsShownAsReadAndTheDemoEndsCleanly) {
    if (!have_x_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    const auto [picture, harm] = GetParam();
    const std::string file = kPictures[picture];
    TempDir dir("stroller2-faults");
    for (const char* p : kPictures) fs::copy_file(fs::path(STROLLER2_RES) / p, dir.path() / p);
    ASSERT_NO_FATAL_FAILURE(damage(dir.path() / file, harm,
                                   static_cast<unsigned>(picture * 10 + static_cast<int>(harm))));

    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Stroller2 demo(dir.path(), {"DISPLAY=" + x.display()});
    ASSERT_TRUE(demo.dialogue('1')) << demo.app->screen().dump();

    if (file == "ship.res" && unreadable(harm)) {
        // Still in text mode: no window is ever opened.
        EXPECT_TRUE(demo.app->wait_until(
            [&] {
                return all_text(demo.app->screen()).find("Cannot load PCX file.") !=
                       std::string::npos;
            },
            kStep))
            << demo.app->screen().dump();
        EXPECT_EQ(demo.app->wait_exit(kExit), 1);
        EXPECT_TRUE(demo.restored());
        return;
    }

    Window window(x.display());
    ASSERT_TRUE(window.find()) << "no window named STROLLER2\n" << demo.app->screen().dump();
    // A background is checked where the walk has taken the figure; the
    // sheet's damage shows in every scene's colours and in the figure.
    const int scene = file == "ship.res" ? 0 : file[1] - '0';
    std::vector<Scene> scenes;
    for (int k = 0; k < 4; ++k)
        scenes.push_back(scene_from(dir.path(), "b" + std::to_string(k) + ".res",
                                    k == scene && file != "ship.res" && unreadable(harm)));
    // The walk goes on until another key, through every scene to the last,
    // so the middle scenes pass by: there the pause is made twice as long
    // (the window's Ctrl+F11) and the figure spends six seconds in each,
    // and slow screenshots that still miss the scene wanted turn the figure
    // back whenever it is seen past it.
    if (scene == 1 || scene == 2) {
        ASSERT_TRUE(window.xdotool("key ctrl+F11"));
    }
    std::string heading = "Right";
    ASSERT_TRUE(window.xdotool("key " + heading));
    std::string differs = "no screenshot";
    for (const auto until = Clock::now() + kWalk; !differs.empty() && Clock::now() < until;) {
        demo.app->settle(200ms);
        if (const std::optional<Image> shot = window.screenshot()) {
            differs = difference(*shot, scenes[static_cast<std::size_t>(scene)]);
            for (int k = 0; k < 4 && !differs.empty(); ++k) {
                if (k == scene || !difference(*shot, scenes[static_cast<std::size_t>(k)]).empty())
                    continue;
                const std::string way = k > scene ? "Left" : "Right";
                if (way != heading && window.xdotool("key " + way)) heading = way;
                break;
            }
        }
        ASSERT_TRUE(demo.app->running()) << demo.app->screen().dump();
    }
    EXPECT_EQ(differs, "") << "scene " << scene << " never showed as its picture reads";

    ASSERT_TRUE(window.xdotool("key Return"));
    EXPECT_TRUE(
        demo.app->wait_for_text("THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!", kStep))
        << demo.app->screen().dump();
    EXPECT_EQ(demo.app->wait_exit(kExit), 0) << demo.app->screen().dump();
    EXPECT_TRUE(demo.restored());
    // Only a file that cannot be read is named; a damaged one is read as it is.
    EXPECT_EQ(demo.app->screen().shows("stroller2: cannot read " + file), unreadable(harm))
        << demo.app->screen().dump();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedPicture,
    testing::Combine(testing::Range(0, 5),
                     testing::Values(Damage::missing, Damage::empty, Damage::cut_to_100,
                                     Damage::cut_to_127, Damage::noise_after_header,
                                     Damage::directory, Damage::read_error, Damage::fifo)),
    [](const testing::TestParamInfo<PictureCase>& i) {
        std::string name = kPictures[std::get<0>(i.param)];
        name = name.substr(0, name.find('.'));
        return name + "_" + name_of(std::get<1>(i.param));
    });

// ---- no window system, no mouse, a signal -----------------------------------------

// Neither DISPLAY nor a Wayland socket reaches the program (the harness
// passes only the variables it is given). There is then no mouse either:
// chosen anyway, its screen still shows, and the demo ends at the graphics.
struct NoDisplayCase {
    const char* name;
    char device;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class NoWindowSystem : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoWindowSystem, SaysWhyAndEndsWithStatusOne) {
    TempDir home("stroller2-faults");  // no Wayland socket in it
    Stroller2 demo(STROLLER2_RES, {"XDG_RUNTIME_DIR=" + home.path().string()});
    ASSERT_TRUE(demo.dialogue(GetParam().device)) << demo.app->screen().dump();
    EXPECT_TRUE(demo.app->wait_for_text(
        "stroller2: cannot show the graphics: cannot reach a window system", kStep))
        << demo.app->screen().dump();
    EXPECT_EQ(demo.app->wait_exit(kExit), 1);
    EXPECT_TRUE(demo.restored());
    EXPECT_TRUE(demo.app->screen().cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Faults, NoWindowSystem,
                         testing::Values(NoDisplayCase{"keyboard", '1'},
                                         NoDisplayCase{"mouse_without_a_mouse", '2'}),
                         [](const testing::TestParamInfo<NoDisplayCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(Signal, WhileTheWindowIsOpenRestoresTheTerminal) {
    if (!have_x_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Stroller2 demo(STROLLER2_RES, {"DISPLAY=" + x.display()});
    ASSERT_TRUE(demo.dialogue('1')) << demo.app->screen().dump();
    Window window(x.display());
    ASSERT_TRUE(window.find()) << "no window named STROLLER2";
    EXPECT_NE(demo.app->modes(), e2e::describe_modes(demo.modes));

    const auto at = Clock::now();
    demo.app->signal(SIGTERM);
    const std::optional<int> status = demo.app->wait_exit(kExit);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at);
    std::printf("SIGTERM with the window open: ended %lld ms after it\n",
                static_cast<long long>(took.count()));
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_TRUE(demo.restored());
    EXPECT_TRUE(demo.app->screen().cursor_visible());
    EXPECT_FALSE(window.xdotool("search --name '^STROLLER2'")) << "the window is still there";
}

// Xlib ends the process itself when its display goes away, past every
// destructor: the terminal must be given back all the same.
TEST(XServerGone, WhileTheWindowIsOpenRestoresTheTerminal) {
    if (!have_x_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    auto x = std::make_unique<Xvfb>();
    ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
    Stroller2 demo(STROLLER2_RES, {"DISPLAY=" + x->display()});
    ASSERT_TRUE(demo.dialogue('1')) << demo.app->screen().dump();
    Window window(x->display());
    ASSERT_TRUE(window.find()) << "no window named STROLLER2";
    EXPECT_NE(demo.app->modes(), e2e::describe_modes(demo.modes));

    x.reset();  // the X server ends
    EXPECT_EQ(demo.app->wait_exit(kExit), 1) << demo.app->screen().dump();
    EXPECT_TRUE(demo.restored());
    EXPECT_TRUE(demo.app->screen().cursor_visible());
}

}  // namespace
