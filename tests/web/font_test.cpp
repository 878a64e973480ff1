// The web text screen's font has a glyph for every character the renderer
// sends: the Unicode form of each of the 256 CP437 bytes. fontconfig reads
// the font's own character map.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "console/cp437.h"

namespace {

// The code points in the font, from fc-query's charset: hex numbers and
// ranges ("20-7e a0 ...").
std::set<char32_t> font_charset(const std::string& font) {
    const std::string command = "fc-query --format='%{charset}' '" + font + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        pclose(pipe);
    }
    std::set<char32_t> set;
    std::istringstream words(out);
    for (std::string w; words >> w;) {
        const auto dash = w.find('-');
        const char32_t first = static_cast<char32_t>(std::stoul(w.substr(0, dash), nullptr, 16));
        const char32_t last =
            dash == std::string::npos
                ? first
                : static_cast<char32_t>(std::stoul(w.substr(dash + 1), nullptr, 16));
        for (char32_t c = first; c <= last; ++c) set.insert(c);
    }
    return set;
}

TEST(WebFont, HasAGlyphForEveryCp437Character) {
    const std::set<char32_t> charset = font_charset(WEB_FONT);
    ASSERT_FALSE(charset.empty()) << "fc-query could not read " << WEB_FONT;
    std::string missing;
    for (int b = 0; b < 256; ++b) {
        const char32_t c = console::cp437_to_unicode(static_cast<uint8_t>(b));
        if (!charset.count(c)) {
            char line[48];
            std::snprintf(line, sizeof line, " 0x%02X (U+%04X)", b, static_cast<unsigned>(c));
            missing += line;
        }
    }
    EXPECT_EQ(missing, "") << WEB_FONT << " lacks CP437";
}

}  // namespace
