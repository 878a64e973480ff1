// A questionnaire answered with any keys a terminal can send, its file
// written once normally and once more through a write that misbehaves: the
// file is a plain file in the current directory, its lines are the
// questionnaire's own with no answer longer than its box, it holds no
// control byte but its CR LF line breaks, and a write that fails leaves the
// earlier file as it was and nothing beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/conio.h"
#include "console/key_decoder.h"
#include "console/scripted_terminal.h"
#include "flintapp/app_file.h"
#include "flintapp/form_engine.h"

namespace {

namespace fs = std::filesystem;
namespace form = flintapp::form;

// A failed check names its line before the abort that the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d of %s\n", line, __FILE__);
    std::abort();
}

struct Kind {
    const form::Questionnaire& (*questionnaire)();
    std::size_t lines;
};
const Kind KINDS[] = {{form::artist_form, 42}, {form::site_form, 23}, {form::courier_form, 22}};

// The questionnaire's lines with a mark where each answer goes, and with
// every answer as long as its box: each line of a file holds the first's
// fixed texts in order, with answers between them, and is no longer than
// the second.
constexpr char MARK = '\x01';  // no key puts it into an answer

struct Template {
    std::vector<std::vector<std::string>> fixed;  // per line, the texts between answers
    std::vector<std::string> longest;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) return lines;
        at = end + 2;
    }
}

std::vector<std::string> split(const std::string& line, char at) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t end; (end = line.find(at, from)) != std::string::npos; from = end + 1)
        parts.push_back(line.substr(from, end - from));
    parts.push_back(line.substr(from));
    return parts;
}

Template template_of(const form::Questionnaire& q) {
    form::Answers marked, full;
    for (const form::Page& p : q.pages)
        for (const form::Field& f : p.fields)
            if (!f.answer.empty()) {
                marked.text[f.answer] = std::string(1, MARK);
                full.text[f.answer] = std::string(static_cast<std::size_t>(f.width), 'X');
            }
    Template t;
    for (const std::string& line : lines_of(form::application_text(q, marked)))
        t.fixed.push_back(split(line, MARK));
    t.longest = lines_of(form::application_text(q, full));
    return t;
}

// The line starts with the first fixed text, ends with the last, and has
// the others in order between them.
bool fits(const std::string& line, const std::vector<std::string>& fixed) {
    if (fixed.size() == 1) return line == fixed.front();
    if (!line.starts_with(fixed.front())) return false;
    std::size_t at = fixed.front().size();
    for (std::size_t i = 1; i + 1 < fixed.size(); ++i) {
        at = line.find(fixed[i], at);
        if (at == std::string::npos) return false;
        at += fixed[i].size();
    }
    return line.size() >= at + fixed.back().size() && line.ends_with(fixed.back());
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A private directory on a memory file system when there is one: every
// write is flushed to disk, and tmpfs makes that free. It goes at exit.
struct WorkDir {
    fs::path path;
    WorkDir() {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "app_file_fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~WorkDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& work_dir() {
    static const WorkDir dir;
    return dir.path;
}

// The one entry of the directory, which must be a plain file.
fs::path only_file() {
    fs::path found;
    int count = 0;
    for (const auto& e : fs::directory_iterator(fs::current_path())) {
        found = e.path();
        ++count;
    }
    check(count == 1);
    struct stat st {};
    check(::lstat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode));
    return found;
}

ino_t inode(const fs::path& p) {
    struct stat st {};
    check(::lstat(p.c_str(), &st) == 0);
    return st.st_ino;
}

// Runs the questionnaire on the keys, with a letter and Enter after them for
// as many reads as any questionnaire can make: a line takes the letter and
// ends, a one-key answer takes the letter and refuses Enter.
void answer(const form::Questionnaire& q, const std::vector<console::PcKey>& keys) {
    console::ScriptedTerminal term;
    term.keep_log(false);
    for (const console::PcKey& k : keys) term.push(k);
    for (int i = 0; i < 100; ++i) {
        term.push(console::plain('x'));
        term.push(console::plain(console::key::ENTER));
    }
    const auto bound = console::bind(term);
    form::run(q);  // Terminated here would mean it asked for more reads than it has
    check(term.keys_left() > 0);
    // Back to the menu with the screen cleared in light grey on black.
    const console::Screen& s = console::screen();
    check(s.cursor_x() == 1 && s.cursor_y() == 1 && s.attr() == 7);
}

// How the second write misbehaves.
enum class Fault { short_writes, interrupted, full_after, nothing_written, io_error, count };

// A write that misbehaves as `fault` says, `param` choosing by how much.
struct Misbehaving {
    Fault fault;
    std::size_t param;
    std::size_t calls = 0, written = 0;

    ssize_t operator()(int fd, const void* bytes, std::size_t n) {
        ++calls;
        switch (fault) {
            case Fault::short_writes:
                return ::write(fd, bytes, std::min(n, param % 7 + 1));
            case Fault::interrupted:
                if (calls % 2 == 1) {
                    errno = EINTR;
                    return -1;
                }
                return ::write(fd, bytes, n);
            case Fault::full_after: {
                const std::size_t room = param * 8 > written ? param * 8 - written : 0;
                if (room == 0) {
                    errno = ENOSPC;
                    return -1;
                }
                const ssize_t w = ::write(fd, bytes, std::min(n, room));
                if (w > 0) written += static_cast<std::size_t>(w);
                return w;
            }
            case Fault::nothing_written:
                return 0;
            case Fault::io_error:
                errno = EIO;
                return -1;
            case Fault::count:
                break;
        }
        return -1;
    }
    // Whether no whole file can come of it for `size` bytes.
    bool fails(std::size_t size) const {
        return fault == Fault::nothing_written || fault == Fault::io_error ||
               (fault == Fault::full_after && param * 8 < size);
    }
};

// The keys a terminal's bytes make, the last escape's wait run out.
std::vector<console::PcKey> keys_of(std::string_view bytes) {
    console::KeyDecoder decoder;
    decoder.feed(bytes);
    decoder.timeout();
    std::vector<console::PcKey> keys;
    while (decoder.has_key()) keys.push_back(decoder.pop());
    return keys;
}

// The file is named with the questionnaire's suffix in printable bytes, is
// plain text and has the questionnaire's lines, none longer than its boxes
// allow.
void check_written(const std::string& name, const std::string& text, const Kind& kind,
                   const form::Questionnaire& q, const Template& t) {
    check(name.size() > q.file_suffix.size() && name.ends_with(q.file_suffix));
    for (unsigned char c : name) check(c >= 0x20 && c != 0x7F);
    // plain text: printable bytes, and CR only before LF and LF only after CR
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\n') check(i > 0 && text[i - 1] == '\r');
        if (b == '\r') check(i + 1 < text.size() && text[i + 1] == '\n');
        if (b != '\r' && b != '\n') check(b >= 0x20 && b != 0x7F);
    }
    const std::vector<std::string> lines = lines_of(text);
    check(lines.size() == kind.lines);
    check(t.fixed.size() == kind.lines && t.longest.size() == kind.lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        check(fits(lines[i], t.fixed[i]));
        check(lines[i].size() <= t.longest[i].size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const Kind& kind = KINDS[data[0] % 3];
    const auto fault = static_cast<Fault>(data[1] % static_cast<int>(Fault::count));
    const std::size_t param = data[2];
    const std::vector<console::PcKey> keys =
        keys_of(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));

    const fs::path previous = fs::current_path();
    fs::current_path(work_dir());
    const form::Questionnaire& q = kind.questionnaire();
    static const Template templates[] = {template_of(form::artist_form()),
                                         template_of(form::site_form()),
                                         template_of(form::courier_form())};
    const Template& t = templates[data[0] % 3];

    answer(q, keys);
    const fs::path file = only_file();
    const std::string text = read_file(file);
    check_written(file.filename().string(), text, kind, q, t);

    // The same answers again, through a write that misbehaves.
    const ino_t first_inode = inode(file);
    Misbehaving misbehaving{fault, param};
    flintapp::ScopedWriteFunction seam(
        [&](int fd, const void* bytes, std::size_t n) { return misbehaving(fd, bytes, n); });
    answer(q, keys);
    // Either a new whole file of the same bytes, or, when the write failed,
    // the earlier one untouched; nothing else either way.
    const bool fails = misbehaving.fails(text.size());
    check(only_file() == file);
    check(read_file(file) == text);
    check((inode(file) == first_inode) == fails);

    fs::remove(file);
    fs::current_path(previous);
    return 0;
}
