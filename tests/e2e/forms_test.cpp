// The real flintapp in a pseudo-terminal: the artist questionnaire answered
// key by key, its file compared byte for byte with the expected one.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "fixtures/form_harness.h"
#include "pty_session.h"

using namespace std::chrono_literals;

namespace {

// Joins the keys of the answers from `from` up to but not including `to` into the bytes a terminal
// would send. Just ch is carried over, so a key with ch 0 would arrive as a NUL byte.
std::string bytes(const formtest::Answers& answers, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        for (console::PcKey k : answers[i]) out += static_cast<char>(k.ch);
    return out;
}

// flintapp with `dir` as its current directory, on the artist form's
// introduction (the menu's first entry).
std::unique_ptr<e2e::PtySession> at_artist_introduction(const formtest::TempDir& dir) {
    e2e::PtyOptions options;
    options.program = FLINTAPP_BIN;
    options.cwd = dir.path().string();
    auto app = std::make_unique<e2e::PtySession>(options);
    EXPECT_TRUE(app->wait_for_text("Exit to DOS", 30s)) << app->screen().dump();
    app->send(e2e::keys::ENTER);
    EXPECT_TRUE(app->wait_for_text("Thank you for showing an interest", 15s))
        << app->screen().dump();
    return app;
}

TEST(FormsEndToEnd, ArtistApplicationLandsInTheCurrentDirectory) {
    formtest::TempDir dir;
    const std::unique_ptr<e2e::PtySession> session = at_artist_introduction(dir);
    ASSERT_FALSE(HasFailure());
    e2e::PtySession& app = *session;
    const auto& screen = app.screen();
    ASSERT_TRUE(app.wait_until(
        [&] {
            return screen.cursor() == e2e::Position{60, 18};
        },
        5s))
        << screen.dump();
    EXPECT_EQ(screen.text(22, 7, 1), "\u250C");  // the box's corner, CP437 0xDA
    EXPECT_TRUE(screen.shows("uRN"));

    app.send(" ");
    ASSERT_TRUE(app.wait_for_text_at(29, 1, "FLiNT Artist Application", 5s)) << screen.dump();
    ASSERT_TRUE(app.wait_until(
        [&] {
            return screen.cursor() == e2e::Position{13, 4};
        },
        5s))
        << screen.dump();
    EXPECT_EQ(screen.text(4, 4, 9), "Handle: [");
    EXPECT_EQ(screen.text(76, 4, 1), "]");

    const formtest::Answers answers = formtest::artist_full();
    app.send(bytes(answers, 0, 19));
    ASSERT_TRUE(app.wait_for_text_at(26, 1, "FLiNT Artist Application pg. 2", 10s))
        << screen.dump();
    app.send(bytes(answers, 19, answers.size()));
    ASSERT_TRUE(app.wait_for_text_at(35, 25, "Press a Key", 10s)) << screen.dump();
    EXPECT_EQ(screen.text(19, 14, 44), "upload ZC-FLiNT.APP along with at least 2 of");
    EXPECT_EQ(screen.cursor(), (e2e::Position{46, 25}));

    app.send(" ");
    ASSERT_TRUE(app.wait_for_text("Exit to DOS", 30s)) << screen.dump();
    EXPECT_EQ(dir.entries(), std::set<std::string>{"zc-FLiNT.APP"});
    EXPECT_EQ(formtest::read_file(dir.path() / "zc-FLiNT.APP"),
              formtest::fixture("artist_full.APP"));

    app.send(e2e::keys::ESC);
    EXPECT_EQ(app.wait_exit(20s), 0);
}

// A terminal that answers in 8-bit controls (0x9B for CSI, 0x90 for DCS,
// 0x9C for ST), alone or as UTF-8 characters: answers that come while the
// caller types are no keys, and the file is the one a clean run writes.
TEST(FormsEndToEnd, AnswersInEightBitControlsAreNeverTyped) {
    formtest::TempDir dir;
    const std::unique_ptr<e2e::PtySession> session = at_artist_introduction(dir);
    ASSERT_FALSE(HasFailure());
    e2e::PtySession& app = *session;
    const auto& screen = app.screen();
    app.send(" ");
    ASSERT_TRUE(app.wait_until(
        [&] {
            return screen.cursor() == e2e::Position{13, 4};
        },
        5s))
        << screen.dump();

    const formtest::Answers answers = formtest::artist_full();
    const std::string first = bytes(answers, 0, 1);
    // Inside the first field, between two fields, and on the second page.
    app.send(first.substr(0, 1) + "\x9b?62c" + first.substr(1) + bytes(answers, 1, 5) +
             "\x90>|XTerm(390)\x9c" + bytes(answers, 5, 19));
    ASSERT_TRUE(app.wait_for_text_at(26, 1, "FLiNT Artist Application pg. 2", 10s))
        << screen.dump();
    app.send(
        "\xc2\x9b"
        "6;20;10t" +
        bytes(answers, 19, answers.size()));
    ASSERT_TRUE(app.wait_for_text_at(35, 25, "Press a Key", 10s)) << screen.dump();
    app.send(" ");
    ASSERT_TRUE(app.wait_for_text("Exit to DOS", 30s)) << screen.dump();
    EXPECT_EQ(formtest::read_file(dir.path() / "zc-FLiNT.APP"),
              formtest::fixture("artist_full.APP"));
    app.send(e2e::keys::ESC);
    EXPECT_EQ(app.wait_exit(20s), 0);
}

}  // namespace
