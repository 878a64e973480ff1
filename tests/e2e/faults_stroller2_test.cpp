// The real stroller2 when things go wrong: each picture missing, empty, cut
// short, full of noise, a directory, a file that fails to read or a FIFO; no
// window system; a mouse chosen where there is none; a signal while the
// window is open, also with the X server stopped; a stop and continue from
// the shell; standard descriptors closed; messages for after the end. The
// window is on a private Xvfb.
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

#include "job_control.h"
#include "pty_session.h"
#include "stroller2/pcx.h"
#include "support/temp_dir.h"
#include "window_image.h"
#include "x_server.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using e2e::Image;
using e2e::on_path;
using e2e::parse_xwd;
using e2e::Rgb;
using e2e::run;
using e2e::Xvfb;
using support::read_file;
using support::TempDir;

constexpr auto STEP = 15s;
constexpr auto EXIT = 10s;
// Three scenes at the fastest speed take about 10 s, the middle ones at half
// the pace about 12 s; kept well inside ctest's bound with the waits around
// it.
constexpr auto WALK = 60s;
// A quit signal ends the demo in well under a second; only a hang runs into
// this.
constexpr auto QUIT_HANG = 5s;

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
    for (int y = 40; y < 200; y += 7)
        for (int x = 2; x < 320; x += 9) {
            const Rgb got = e2e::picture_pixel(img, x, y), wanted = want.at(x, y);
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

// How the demo is started: as it is, by a shell command line that runs it
// (with redirections), or typed at an interactive shell with job control.
struct Start {
    std::string shell_command;  // "exec \"$0\" \"$@\" <&-": $0 is the demo, $@ its args
    bool from_shell = false;
    std::vector<std::string> args;  // the demo's own
};

// The demo in a pseudo-terminal, working among the given pictures; the
// build's own program unless another copy is named.
class Stroller2 {
  public:
    Stroller2(const fs::path& cwd, std::vector<std::string> env, const Start& how = {},
              const std::string& program = STROLLER2_BIN) {
        e2e::PtyOptions o;
        if (how.from_shell) {
            o = e2e::interactive_shell(cwd.string(), std::move(env));
        } else if (!how.shell_command.empty()) {
            o.program = "/bin/sh";
            o.args = {"-c", how.shell_command, STROLLER2_BIN};
            o.args.insert(o.args.end(), how.args.begin(), how.args.end());
        } else {
            o.program = program;
            o.args = how.args;
        }
        o.cwd = cwd.string();
        o.modes = &modes;
        if (!how.from_shell) o.env = std::move(env);
        // SDL unloads the X libraries it opened when it quits, and what they
        // keep for the life of the process then shows as leaked from an
        // unknown module, past any suppression; the address checks stay on.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            o.env.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
        app = std::make_unique<e2e::PtySession>(o);
        if (how.from_shell) {
            if (!app->wait_for_text("$ ", STEP)) throw std::runtime_error("no shell prompt");
            std::string command = STROLLER2_BIN;
            for (const std::string& a : how.args) command += " " + a;
            app->send(command + "\r");
            const std::optional<pid_t> pid = e2e::child_of(app->pid(), STEP);
            if (!pid) throw std::runtime_error("the shell started nothing");
            job = std::make_unique<e2e::Job>(*pid);
        }
    }

    // Through the dialogue: the device ('1' keyboard, '2' mouse) and the
    // fastest speed, then the key after the controls.
    bool dialogue(char device) {
        if (!app->wait_for_text("Type number for input device:", STEP)) return false;
        app->send(std::string(1, device));
        if (!app->wait_for_text("Type in the speed you wish to use:", STEP)) return false;
        app->send("1");
        if (!app->wait_for_text(device == '1' ? "Here are the movement keys :" : "Now press a key!",
                                STEP))
            return false;
        app->send(" ");
        return true;
    }

    bool restored() const { return app->modes() == e2e::describe_modes(modes); }

    ::termios modes = e2e::unusual_modes();
    std::unique_ptr<e2e::PtySession> app;
    std::unique_ptr<e2e::Job> job;  // the demo, when a shell started it
};

// The X window of the demo and what it shows.
class Window {
  public:
    explicit Window(std::string display) : display_(std::move(display)) {}

    // The window named STROLLER2, once it is up. A search that meets a
    // window going away as it looks is tried again.
    bool find() {
        for (const auto until = Clock::now() + STEP; id_.empty() && Clock::now() < until;) {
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

// The line after the end for a picture that cannot be read: one that is
// there is named as it was opened; for a missing one, the folders tried.
std::string named_after_the_end(const std::string& file, Damage d, const fs::path& dir) {
    if (d != Damage::missing) return "stroller2: cannot read " + file;
    return "stroller2: no folder has " + file + "; looked in " + dir.string() + ", " +
           (dir / "share/stroller2").string() + ", " + STROLLER2_DATA_DIR;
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

void PrintTo(Damage d, std::ostream* os) {
    *os << name_of(d);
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

// The pictures in `dir`, one of them damaged, and a copy of the program with
// nothing beside it in dir/bin: the build's own pictures, which it would
// find next, are not to stand in.
void lay_out_with_damage(const fs::path& dir, int picture, Damage harm) {
    for (const char* p : kPictures) fs::copy_file(fs::path(STROLLER2_RES) / p, dir / p);
    ASSERT_NO_FATAL_FAILURE(damage(dir / kPictures[picture], harm,
                                   static_cast<unsigned>(picture * 10 + static_cast<int>(harm))));
    fs::create_directory(dir / "bin");
    fs::copy_file(STROLLER2_BIN, dir / "bin/stroller2");
}

// A sheet that cannot be read ends the demo still in text mode: no window is
// ever opened.
void expect_ends_in_text_mode(Stroller2& demo, const std::string& file, Damage harm,
                              const fs::path& dir) {
    EXPECT_TRUE(demo.app->wait_until(
        [&] {
            return all_text(demo.app->screen()).find("Cannot load PCX file.") != std::string::npos;
        },
        STEP))
        << demo.app->screen().dump();
    EXPECT_EQ(demo.app->wait_exit(EXIT), 1);
    EXPECT_TRUE(demo.restored());
    // Only a sheet that is nowhere gets a line of its own: the folders tried.
    EXPECT_EQ(all_text(demo.app->screen()).find(named_after_the_end(file, harm, dir)) !=
                  std::string::npos,
              harm == Damage::missing)
        << demo.app->screen().dump();
}

// The figure is taken to the scene and kept there, so that however long a
// screenshot takes, the last one shows a scene that stays: the first scene
// is where it starts, and the last one ends the walk on the right. In the
// middle scenes it walks at half the pace (the window's Ctrl+F11) and the
// keypad's centre key stops it once a screenshot shows the scene wanted;
// one that shows it past the scene sends it back the other way. The scene
// is then to show as `scenes` has it.
void expect_walked_to(int scene, const std::vector<Scene>& scenes, Stroller2& demo,
                      Window& window) {
    const bool must_stop = scene == 1 || scene == 2;
    if (must_stop) {
        ASSERT_TRUE(window.xdotool("key ctrl+F11"));
    }
    std::string heading = scene == 0 ? "" : "Right";
    if (!heading.empty()) {
        ASSERT_TRUE(window.xdotool("key " + heading));
    }
    bool stopped = !must_stop;
    int seen = -1;  // the scene the last screenshot showed; -1: none
    std::string differs = "no screenshot";
    for (const auto until = Clock::now() + WALK; Clock::now() < until;) {
        demo.app->settle(200ms);
        ASSERT_TRUE(demo.app->running()) << demo.app->screen().dump();
        const std::optional<Image> shot = window.screenshot();
        if (!shot) continue;
        differs = difference(*shot, scenes[static_cast<std::size_t>(scene)]);
        seen = -1;
        for (int k = 0; k < 4 && seen < 0; ++k)
            if (difference(*shot, scenes[static_cast<std::size_t>(k)]).empty()) seen = k;
        if (seen == scene && stopped) break;
        if (seen == scene) {
            // Shown again once the key has arrived, or passed and sought again.
            ASSERT_TRUE(window.xdotool("key KP_5"));
            stopped = true;
        } else if (seen >= 0) {
            const std::string way = seen > scene ? "Left" : "Right";
            if (stopped || way != heading) {
                ASSERT_TRUE(window.xdotool("key " + way));
            }
            heading = way;
            stopped = !must_stop;
        }
    }
    EXPECT_EQ(differs, "") << "scene " << scene << " never showed as its picture reads; the last "
                           << "screenshot showed " << (seen < 0 ? "no scene" : "scene ")
                           << (seen < 0 ? "" : std::to_string(seen)) << "\n"
                           << demo.app->screen().dump();
}

TEST_P(DamagedPicture, IsShownAsReadAndTheDemoEndsCleanly) {
    if (!have_x_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    const auto [picture, harm] = GetParam();
    const std::string file = kPictures[picture];
    if (harm == Damage::missing && fs::exists(fs::path(STROLLER2_DATA_DIR) / file))
        GTEST_SKIP() << "an installed " << STROLLER2_DATA_DIR << "/" << file
                     << " would stand in for the missing one";
    TempDir dir("stroller2-faults");
    ASSERT_NO_FATAL_FAILURE(lay_out_with_damage(dir.path(), picture, harm));

    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Stroller2 demo(dir.path(), {"DISPLAY=" + x.display()}, {},
                   (dir.path() / "bin/stroller2").string());
    ASSERT_TRUE(demo.dialogue('1')) << demo.app->screen().dump();

    if (file == "ship.res" && unreadable(harm)) {
        expect_ends_in_text_mode(demo, file, harm, dir.path());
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
    ASSERT_NO_FATAL_FAILURE(expect_walked_to(scene, scenes, demo, window));

    ASSERT_TRUE(window.xdotool("key Return"));
    EXPECT_TRUE(
        demo.app->wait_for_text("THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!", STEP))
        << demo.app->screen().dump();
    EXPECT_EQ(demo.app->wait_exit(EXIT), 0) << demo.app->screen().dump();
    EXPECT_TRUE(demo.restored());
    // Only a file that cannot be read is named; a damaged one is read as it is.
    EXPECT_EQ(all_text(demo.app->screen()).find(named_after_the_end(file, harm, dir.path())) !=
                  std::string::npos,
              unreadable(harm))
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
// passes only the variables it is given), and the window is asked for. There
// is then no mouse either: chosen anyway, its screen still shows, and the
// demo ends at the graphics.
struct NoDisplayCase {
    const char* name;
    char device;
    // The dialogue's last line, which the message goes below.
    int x, y;
    const char* last_line;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class NoWindowSystem : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoWindowSystem, SaysWhyOnALineOfItsOwnAndEndsWithStatusOne) {
    const NoDisplayCase& c = GetParam();
    TempDir home("stroller2-faults");  // no Wayland socket in it
    Start window_only;
    window_only.args = {"--graphics=window"};
    Stroller2 demo(STROLLER2_RES, {"XDG_RUNTIME_DIR=" + home.path().string()}, window_only);
    ASSERT_TRUE(demo.dialogue(c.device)) << demo.app->screen().dump();
    const std::string message = "stroller2: cannot show the graphics: cannot reach a window system";
    EXPECT_TRUE(demo.app->wait_for_text(message, STEP)) << demo.app->screen().dump();
    EXPECT_EQ(demo.app->wait_exit(EXIT), 1);
    EXPECT_TRUE(demo.restored());
    EXPECT_TRUE(demo.app->screen().cursor_visible());
    EXPECT_EQ(demo.app->screen().find(message), (e2e::Position{1, c.y + 1}))
        << demo.app->screen().dump();
    EXPECT_EQ(demo.app->screen().text(c.x, c.y, static_cast<int>(std::string(c.last_line).size())),
              c.last_line)
        << demo.app->screen().dump();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NoWindowSystem,
    testing::Values(NoDisplayCase{"keyboard", '1', 20, 19,
                                  "Now put your NUM LOCK KEY on and press any other key"},
                    NoDisplayCase{"mouse_without_a_mouse", '2', 20, 14, "Now press a key!"}),
    [](const testing::TestParamInfo<NoDisplayCase>& i) { return std::string(i.param.name); });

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
    const std::optional<int> status = demo.app->wait_exit(EXIT);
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
    EXPECT_EQ(demo.app->wait_exit(EXIT), 1) << demo.app->screen().dump();
    EXPECT_TRUE(demo.restored());
    EXPECT_TRUE(demo.app->screen().cursor_visible());
}

// ---- the X server stops answering ---------------------------------------------------

// The demo waits on an X server that has stopped (a frozen remote display):
// a quit signal ends it all the same, with the terminal given back.
TEST(XServerStopped, QuitSignalEndsTheDemoAllTheSame) {
    if (!have_x_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Stroller2 demo(STROLLER2_RES, {"DISPLAY=" + x.display()});
    ASSERT_TRUE(demo.dialogue('1')) << demo.app->screen().dump();
    Window window(x.display());
    ASSERT_TRUE(window.find()) << "no window named STROLLER2";
    ASSERT_TRUE(window.xdotool("key Right"));  // walking: a frame every pass
    demo.app->settle(500ms);

    struct Resume {
        pid_t server;
        ~Resume() { ::kill(server, SIGCONT); }
    } resume{x.pid()};
    ::kill(x.pid(), SIGSTOP);
    demo.app->settle(1s);  // the next frames wait on the server
    ASSERT_TRUE(demo.app->running());

    const auto at = Clock::now();
    demo.app->signal(SIGTERM);
    const std::optional<int> status = demo.app->wait_exit(QUIT_HANG);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at);
    std::printf("SIGTERM with the X server stopped: ended %lld ms after it\n",
                static_cast<long long>(took.count()));
    RecordProperty("ended_after_ms", std::to_string(took.count()));
    ASSERT_TRUE(status.has_value())
        << "still running " << QUIT_HANG.count() << " s after SIGTERM, waiting on the X server";
    EXPECT_EQ(*status, 128 + SIGTERM);
    EXPECT_TRUE(demo.restored());
    EXPECT_TRUE(demo.app->screen().cursor_visible());
}

// ---- stopped and continued ---------------------------------------------------------

struct StopCase {
    const char* name;
    bool window;  // stopped while the window is open, else in the dialogue
    int signo;    // SIGTSTP (kill -TSTP), or SIGSTOP, which cannot be caught
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedAndContinued : public testing::TestWithParam<StopCase> {};

// Where the demo is stopped: walking, with the window open (`window` is to
// be found), or else in the dialogue's first screen.
void go_to_where_it_is_stopped(Stroller2& demo, std::optional<Window>& window) {
    if (window) {
        ASSERT_TRUE(demo.dialogue('1')) << demo.app->screen().dump();
        ASSERT_TRUE(window->find()) << "no window named STROLLER2";
        ASSERT_TRUE(window->xdotool("key Right"));
    } else {
        ASSERT_TRUE(demo.app->wait_for_text("Type number for input device:", STEP))
            << demo.app->screen().dump();
    }
}

// Once continued, the demo goes on to its end as it would have, and the
// shell gets its status.
void expect_carries_on_to_its_end(Stroller2& demo, std::optional<Window>& window) {
    int status = 1;
    if (window) {
        ASSERT_TRUE(window->xdotool("key Return"));
        EXPECT_TRUE(demo.app->wait_for_text(
            "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!", STEP))
            << demo.app->screen().dump();
        status = 0;
    } else {
        // Keys are taken one by one, without Enter and without echo.
        demo.app->send("1");
        ASSERT_TRUE(demo.app->wait_for_text("Type in the speed you wish to use:", STEP))
            << demo.app->screen().dump();
        demo.app->send("1");
        ASSERT_TRUE(demo.app->wait_for_text("Here are the movement keys :", STEP))
            << demo.app->screen().dump();
        demo.app->send(" ");
    }
    ASSERT_TRUE(demo.app->wait_until([&] { return demo.job->gone(); }, STEP))
        << demo.app->screen().dump();
    demo.app->send("echo status=$?\r");
    EXPECT_TRUE(demo.app->wait_for_text("status=" + std::to_string(status), STEP))
        << demo.app->screen().dump();
}

TEST_P(StoppedAndContinued, TakesTheTerminalBackWholeAndCarriesOn) {
    const StopCase& c = GetParam();
    if (c.window && !have_x_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    std::optional<Xvfb> x;
    std::vector<std::string> env;
    if (c.window) {
        x.emplace();
        ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
        env.push_back("DISPLAY=" + x->display());
    } else {
        env.push_back("XDG_RUNTIME_DIR=/nonexistent");  // no window system: the demo ends at it
    }
    Start how;
    how.from_shell = true;
    how.args = {"--graphics=window"};
    Stroller2 demo(STROLLER2_RES, env, how);
    std::optional<Window> window;
    if (c.window) window.emplace(x->display());
    ASSERT_NO_FATAL_FAILURE(go_to_where_it_is_stopped(demo, window));
    demo.app->settle(500ms);
    const std::string before = demo.app->screen().dump();

    demo.job->signal(c.signo);
    ASSERT_TRUE(demo.app->wait_until(
        [&] { return demo.job->stopped() && demo.app->screen().shows("Stopped"); }, STEP))
        << demo.app->screen().dump();
    demo.app->send("fg\r");
    EXPECT_TRUE(demo.app->wait_until([&] { return demo.app->screen().dump() == before; }, STEP))
        << demo.app->screen().dump() << "\nwanted\n"
        << before;
    EXPECT_TRUE(demo.app->wait_until([&] { return !demo.app->terminal_is_sane(); }, STEP))
        << "the terminal was left in the shell's modes";

    ASSERT_NO_FATAL_FAILURE(expect_carries_on_to_its_end(demo, window));
}

INSTANTIATE_TEST_SUITE_P(Faults, StoppedAndContinued,
                         testing::Values(StopCase{"tstp_in_dialogue", false, SIGTSTP},
                                         StopCase{"stop_in_dialogue", false, SIGSTOP},
                                         StopCase{"tstp_with_the_window_open", true, SIGTSTP},
                                         StopCase{"stop_with_the_window_open", true, SIGSTOP}),
                         [](const testing::TestParamInfo<StopCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- standard descriptors closed -------------------------------------------------

struct ClosedCase {
    const char* name;
    const char* command;
    bool dialogue;  // the dialogue runs (and ends at the missing window system)
};

void PrintTo(const ClosedCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosedDescriptor : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptor, EndsAsWithoutItWithStatusOne) {
    const ClosedCase& c = GetParam();
    Start how;
    how.shell_command = c.command;
    how.args = {"--graphics=window"};  // which no window system answers
    Stroller2 demo(STROLLER2_RES, {"XDG_RUNTIME_DIR=/nonexistent"}, how);
    if (c.dialogue) {
        ASSERT_TRUE(demo.dialogue('1')) << demo.app->screen().dump();
    }
    EXPECT_EQ(demo.app->wait_exit(EXIT), 1) << demo.app->screen().dump();
    EXPECT_TRUE(demo.restored());
}

INSTANTIATE_TEST_SUITE_P(Faults, ClosedDescriptor,
                         testing::Values(ClosedCase{"stdin", "exec \"$0\" \"$@\" <&-", false},
                                         ClosedCase{"stderr", "exec \"$0\" \"$@\" 2>&-", true}),
                         [](const testing::TestParamInfo<ClosedCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- messages for after the end ----------------------------------------------------

struct MessageCase {
    const char* name;
    bool server_gone;  // the demo ends by the X server going away, not by Enter
    int status;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageAfterTheEnd : public testing::TestWithParam<MessageCase> {};

// A screenshot's line for standard error arrives once the terminal is
// restored, however the demo ends: after the reset, its line break made by
// the terminal's own output processing, nothing drawn after it.
TEST_P(MessageAfterTheEnd, ArrivesAfterTheTerminalIsRestored) {
    if (!have_x_tools()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    const MessageCase& c = GetParam();
    TempDir dir("stroller2-faults");
    for (const char* p : kPictures) fs::copy_file(fs::path(STROLLER2_RES) / p, dir.path() / p);
    auto x = std::make_unique<Xvfb>();
    ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
    Stroller2 demo(dir.path(), {"DISPLAY=" + x->display()});
    ASSERT_TRUE(demo.dialogue('1')) << demo.app->screen().dump();
    Window window(x->display());
    ASSERT_TRUE(window.find()) << "no window named STROLLER2";
    ASSERT_TRUE(window.xdotool("key ctrl+F5"));
    ASSERT_TRUE(
        demo.app->wait_until([&] { return fs::exists(dir.path() / "stroller2-000.png"); }, STEP));
    if (c.server_gone) {
        x.reset();
    } else {
        ASSERT_TRUE(window.xdotool("key Return"));
    }
    EXPECT_EQ(demo.app->wait_exit(EXIT), c.status) << demo.app->screen().dump();
    EXPECT_TRUE(demo.restored());

    const std::string& out = demo.app->output();
    const std::string line =
        "stroller2: screenshot saved as " + (dir.path() / "stroller2-000.png").string() + "\r\n";
    const std::size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << "no screenshot line, or written while the terminal was raw";
    const std::string before = out.substr(0, at);
    EXPECT_TRUE(before.ends_with("\x1b[0m\x1b[?25h") || before.ends_with("\x1b[0m\x1b[?25h\r\n"))
        << "the line came before the terminal's reset: ..."
        << testing::PrintToString(
               before.substr(before.size() - std::min<std::size_t>(60, before.size())));
    // Only lines after it, each with the line break the restored terminal makes.
    const std::string after = out.substr(at);
    EXPECT_EQ(after.find('\x1b'), std::string::npos) << testing::PrintToString(after);
    for (std::size_t n = after.find('\n'); n != std::string::npos; n = after.find('\n', n + 1))
        EXPECT_TRUE(n > 0 && after[n - 1] == '\r') << testing::PrintToString(after);
    EXPECT_EQ(out.find("XIO:"), std::string::npos) << "Xlib's own words over the screen";
}

INSTANTIATE_TEST_SUITE_P(Faults, MessageAfterTheEnd,
                         testing::Values(MessageCase{"enter", false, 0},
                                         MessageCase{"x_server_gone", true, 1}),
                         [](const testing::TestParamInfo<MessageCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
