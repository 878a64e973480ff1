#pragma once
// The benchmarks' options, all of the form NAME=VALUE ("--res=DIR"): each is
// taken out of the arguments as it is read, so that what is left is Google
// Benchmark's own.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Every value given for `name` ("--demo-env="), in the order given.
inline std::vector<std::string> take_all(int& argc, char** argv, std::string_view name) {
    std::vector<std::string> values;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.substr(0, name.size()) == name) {
            values.emplace_back(a.substr(name.size()));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return values;
}

// The last value given for `name`, or `fallback` when there is none.
inline std::string take_option(int& argc, char** argv, std::string_view name,
                               std::string fallback = {}) {
    std::vector<std::string> values = take_all(argc, argv, name);
    return values.empty() ? fallback : values.back();
}

// A count: the last value given for `name`, or `fallback`; never below 1.
inline int take_count(int& argc, char** argv, std::string_view name, int fallback) {
    const std::string value = take_option(argc, argv, name, std::to_string(fallback));
    return std::max(1, std::atoi(value.c_str()));
}

}  // namespace bench
