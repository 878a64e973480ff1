#pragma once
// Rows of the summary table that `make bench` prints: each measuring program
// appends its rows, tab-separated, to the file named by --rows=FILE, and the
// run script lines them up at the end. A figure far from its goal is
// reported, never an error: the programs exit 0 whatever they measured.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench_options.h"

namespace bench {

struct Row {
    std::string measure;
    std::string ours;
    std::string reference;  // "-" where there is none
    std::string lower_bound;
    std::string ratio;
    std::string goal;
    std::string met;  // "yes", "NO" or "-" (reported only)
};

inline std::string yes_no(bool met) {
    return met ? "yes" : "NO";
}

// A figure with a fixed number of decimals and its unit.
inline std::string fixed(double value, int decimals, std::string_view unit = {}) {
    if (!std::isfinite(value)) return "n/a";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (!unit.empty()) {
        s += ' ';
        s += unit;
    }
    return s;
}

// A time given in nanoseconds, in the unit that keeps it readable.
inline std::string duration(double ns) {
    if (!std::isfinite(ns)) return "n/a";
    if (ns < 1e3) return fixed(ns, 0, "ns");
    if (ns < 1e6) return fixed(ns / 1e3, ns < 1e4 ? 2 : 1, "us");
    return fixed(ns / 1e6, 2, "ms");
}

inline std::string times(double ratio) {
    return fixed(ratio, 2) + "x";
}

// Takes --rows=FILE out of the arguments; empty when absent (rows then go
// to standard output only).
inline std::string take_rows_argument(int& argc, char** argv) {
    return take_option(argc, argv, "--rows=");
}

// Prints the rows and appends them to `file` when one is named.
inline void publish(const std::vector<Row>& rows, const std::string& file) {
    std::FILE* out = file.empty() ? nullptr : std::fopen(file.c_str(), "a");
    for (const Row& r : rows) {
        const std::string line = r.measure + '\t' + r.ours + '\t' + r.reference + '\t' +
                                 r.lower_bound + '\t' + r.ratio + '\t' + r.goal + '\t' + r.met +
                                 '\n';
        std::fputs(line.c_str(), stdout);
        if (out) std::fputs(line.c_str(), out);
    }
    if (out) std::fclose(out);
    std::fflush(stdout);
}

}  // namespace bench
