// The screen primitives on the machine state: putbuffer's rows, the video
// mode, the colour registers and cls.
#include "stroller2/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <vector>

#include "stroller2/pc/headless_host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/stroller2.h"
#include "support/demo_state.h"

namespace {

// Checks the screen primitives through what they leave behind in the shared machine state and in a
// headless host that records the frames and modes it is given. Each test starts from a reset demo
// state with the fixture's host attached. The host is declared before its attachment, so the
// attachment is destroyed first and never outlives the host it refers to. The parameterized
// fixtures add a band of rows or a mode number to this setup.
class Screen : public ::testing::Test {
  protected:
    void SetUp() override {
        support::reset_demo();
        attached_.emplace(host);
    }
    pc::Machine& m() { return pc::machine(); }
    pc::HeadlessHost host;
    std::optional<pc::Attachment> attached_;
};

struct BandCase {
    int16_t y1, height;
};

// GoogleTest finds this overload by the argument's type and prints the case with it, so a failure
// names the band instead of raw bytes.
void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.height << " rows from " << c.y1;
}

class PutBuffer : public Screen, public ::testing::WithParamInterface<BandCase> {};

TEST_P(PutBuffer, CopiesExactlyTheRowsOfTheBand) {
    const BandCase& c = GetParam();
    std::vector<uint8_t> buf(64000);
    // Values run from 1 to 254 and never 0, so a copied pixel cannot pass for an untouched one in
    // the cleared video memory. Row 1 starts with 320 % 254 + 1 = 67 where row 0 starts with 1,
    // which shows up a copy shifted by one row.
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i % 254 + 1);
    m().vram.fill(0);
    m().clear_dirty();
    // The pointer is to the start of a whole screen, not of the band: row y1 is read from offset
    // y1 * 320, the same offset it is written to.
    stroller2::putbuffer(buf.data(), c.y1, c.height);
    for (int y = 0; y < 200; ++y) {
        const bool in_band = y >= c.y1 && y < c.y1 + c.height;
        for (int x = 0; x < 320; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * 320 + x);
            ASSERT_EQ(m().vram[i], in_band ? buf[i] : 0) << x << "," << y;
        }
    }
    // The dirty range includes its last row: 24 rows from 176 give 176 to 199.
    if (c.height > 0) {
        EXPECT_EQ(m().dirty_first_row, c.y1);
        EXPECT_EQ(m().dirty_last_row, c.y1 + c.height - 1);
    } else {
        // A first row beyond the last one means that nothing is dirty.
        EXPECT_GT(m().dirty_first_row, m().dirty_last_row);
    }
    // Even a band of 0 rows presents one frame.
    ASSERT_EQ(host.frames().size(), 1u);
    EXPECT_EQ(host.frames()[0].first_row, c.y1);
    EXPECT_EQ(host.frames()[0].rows, c.height);
    EXPECT_EQ(host.frames()[0].vram, m().vram);
}

INSTANTIATE_TEST_SUITE_P(Bands, PutBuffer,
                         ::testing::Values(BandCase{0, 200}, BandCase{176, 24}, BandCase{10, 24},
                                           BandCase{0, 0}, BandCase{199, 1}));

struct ModeCase {
    int16_t argument;
    uint16_t bios_word;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "mode 0x%04X", static_cast<unsigned>(c.argument));
    *os << mode;
}

class SetMode : public Screen, public ::testing::WithParamInterface<ModeCase> {};

// The stored word keeps the argument's low byte and has the column count in its high byte: 0x13
// becomes 0x2813 (0x28 = 40 columns), 0x0003 becomes 0x5003 (80 columns). The host is told the low
// byte alone.
TEST_P(SetMode, UsesTheLowByteOnly) {
    stroller2::setmode(GetParam().argument);
    EXPECT_EQ(m().bios_video_mode, GetParam().bios_word);
    ASSERT_FALSE(host.modes().empty());
    EXPECT_EQ(host.modes().back(), GetParam().bios_word & 0xFF);
    EXPECT_TRUE(stroller2::setmode_error().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, SetMode,
                         ::testing::Values(ModeCase{0x5003, 0x5003}, ModeCase{0x13, 0x2813},
                                           ModeCase{0x2813, 0x2813}, ModeCase{0x0003, 0x5003}));

TEST_F(Screen, TheMachineStartsInTextModeWithEightyColumns) {
    EXPECT_EQ(m().bios_video_mode, 0x5003);
}

TEST_F(Screen, AHostThatCannotShowTheModeLeavesItsReason) {
    host.failure = "no window system";
    stroller2::setmode(0x13);
    EXPECT_EQ(stroller2::setmode_error(), "no window system");
    // The mode is recorded even though the host refused it.
    EXPECT_EQ(m().bios_video_mode & 0xFF, 0x13);
    stroller2::setmode(0x5003);
    EXPECT_TRUE(stroller2::setmode_error().empty()) << "text mode needs no window";
}

TEST_F(Screen, SetpaletteOfOneRegisterChangesThatRegisterOnly) {
    std::vector<uint8_t> table(768);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i % 64);
    m().dac.fill({1, 2, 3});
    m().dac_changed = false;
    // The table is read from its first entry whatever the first register is: register 16 gets
    // bytes 0, 1, 2, not bytes 48 to 50.
    stroller2::setpalette(table.data(), 16, 1);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(m().dac[k], (k == 16 ? pc::DacEntry{0, 1, 2} : pc::DacEntry{1, 2, 3})) << k;
    EXPECT_TRUE(m().dac_changed);
}

TEST_F(Screen, SetpaletteOfAllRegistersTakesAllOfTheTable) {
    std::vector<uint8_t> table(768);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>((i * 5) % 64);
    stroller2::setpalette(table.data(), 0, 256);
    for (std::size_t k = 0; k < 256; ++k)
        EXPECT_EQ(m().dac[k], (pc::DacEntry{table[3 * k], table[3 * k + 1], table[3 * k + 2]}))
            << k;
}

TEST_F(Screen, ClsZeroesItsAreaAndNothingBeyond) {
    // 32 guard bytes stand on either side of the 64000 that cls clears, so a write past either end
    // shows.
    std::vector<uint8_t> guarded(64000 + 64, 0xAB);
    stroller2::cls(guarded.data() + 32);
    for (std::size_t i = 0; i < guarded.size(); ++i)
        ASSERT_EQ(guarded[i], i >= 32 && i < 64032 ? 0 : 0xAB) << i;
}

TEST_F(Screen, ClsOnVideoMemoryMarksTheWholeScreen) {
    m().vram.fill(9);
    // Emptying the dirty range first makes sure that the rows found below were marked by cls.
    m().clear_dirty();
    stroller2::cls(m().vram.data());
    EXPECT_EQ(m().vram, decltype(m().vram){});
    EXPECT_EQ(m().dirty_first_row, 0);
    EXPECT_EQ(m().dirty_last_row, 199);
}

}  // namespace
