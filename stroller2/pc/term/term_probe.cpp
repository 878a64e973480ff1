#include "stroller2/pc/term/term_probe.h"

#include <charconv>
#include <vector>

namespace pc::term {

namespace {

// Kitty's graphics query: image 31, one pixel of RGB, asked (a=q) and never
// kept or shown. A terminal that speaks the protocol answers i=31;OK.
constexpr std::string_view KITTY_QUERY = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view KITTY_REPLY_START = "\x1b_G";
constexpr std::string_view KITTY_ID = "i=31";
constexpr std::string_view CELL_SIZE_QUERY = "\x1b[16t";  // answered CSI 6 ; h ; w t
constexpr std::string_view DEVICE_ATTRIBUTES = "\x1b[c";  // answered CSI ? a ; b ... c
constexpr std::string_view CSI = "\x1b[";
// The device attribute of a terminal that draws sixel.
constexpr int SIXEL_ATTRIBUTE = 4;

// The numbers of "a;b;c"; nothing when one is no number.
std::optional<std::vector<int>> numbers(std::string_view text) {
    std::vector<int> out;
    while (true) {
        const std::size_t end = text.find(';');
        const std::string_view part = text.substr(0, end);
        int n = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (ec != std::errc{} || ptr != part.data() + part.size()) return std::nullopt;
        out.push_back(n);
        if (end == std::string_view::npos) return out;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

std::string probe_query(bool ask_kitty) {
    std::string out;
    if (ask_kitty) out += KITTY_QUERY;
    out += CELL_SIZE_QUERY;
    out += DEVICE_ATTRIBUTES;
    return out;
}

void ProbeAnswers::feed(std::string_view reply) {
    if (reply.starts_with(KITTY_REPLY_START)) {
        // ESC _ G <keys> ; <message> ESC \ .
        std::string_view body = reply.substr(KITTY_REPLY_START.size());
        const std::size_t semicolon = body.find(';');
        if (semicolon == std::string_view::npos) return;
        const std::string_view keys = body.substr(0, semicolon);
        const std::string_view message = body.substr(semicolon + 1);
        bool ours = false;
        for (std::size_t at = 0; at <= keys.size();) {
            const std::size_t comma = std::min(keys.find(',', at), keys.size());
            if (keys.substr(at, comma - at) == KITTY_ID) ours = true;
            at = comma + 1;
        }
        if (ours && message.starts_with("OK")) kitty = true;
        return;
    }
    if (!reply.starts_with(CSI) || reply.size() < CSI.size() + 1) return;
    const char final_byte = reply.back();
    std::string_view params = reply.substr(CSI.size(), reply.size() - CSI.size() - 1);
    if (final_byte == 'c' && params.starts_with('?')) {
        params.remove_prefix(1);
        finished = true;
        if (const auto attributes = numbers(params))
            for (std::size_t i = 1; i < attributes->size(); ++i)
                if ((*attributes)[i] == SIXEL_ATTRIBUTE) sixel = true;
        return;
    }
    if (final_byte == 't') {
        const auto n = numbers(params);
        if (n && n->size() == 3 && (*n)[0] == 6 && (*n)[1] > 0 && (*n)[2] > 0) {
            cell_h = (*n)[1];
            cell_w = (*n)[2];
        }
    }
}

Protocol ProbeAnswers::protocol() const {
    if (kitty) return Protocol::kitty;
    if (sixel) return Protocol::sixel;
    return Protocol::symbols;
}

}  // namespace pc::term
