// A stand-in for the part of a BBS (or inetd) that takes a caller's telnet
// connection and hands it to a program: listens on a free port of the
// loopback address, writes the port's number to PORT_FILE, takes one
// connection and runs the program with it.
//
//   door_listener PORT_FILE stdio -- PROGRAM ARGS...   the connection on
//       descriptors 0, 1 and 2, as inetd gives it to telnetd
//   door_listener PORT_FILE fd N -- PROGRAM ARGS...    the connection as
//       descriptor N, as a BBS hands it to a socket door
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "door_listener: %s: %s\n", what, std::strerror(errno));
    std::exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: door_listener PORT_FILE stdio|fd N -- PROGRAM ARGS...\n");
        return 2;
    }
    const std::string port_file = argv[1];
    const std::string mode = argv[2];
    int target = -1;
    int at = 3;
    if (mode == "fd") target = std::atoi(argv[at++]);
    if (at >= argc || std::string(argv[at]) != "--") return 2;
    ++at;
    std::vector<char*> program(argv + at, argv + argc);
    program.push_back(nullptr);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) die("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("bind");
    if (::listen(listener, 1) != 0) die("listen");
    socklen_t len = sizeof addr;
    if (::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) die("getsockname");
    {
        const std::string temp = port_file + ".tmp";
        std::FILE* f = std::fopen(temp.c_str(), "w");
        if (!f) die("port file");
        std::fprintf(f, "%d\n", ntohs(addr.sin_port));
        std::fclose(f);
        if (std::rename(temp.c_str(), port_file.c_str()) != 0) die("port file");
    }
    const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) die("accept");
    ::close(listener);
    if (mode == "stdio") {
        for (int fd = 0; fd <= 2; ++fd)
            if (::dup2(conn, fd) < 0) die("dup2");
    } else {
        if (::dup2(conn, target) < 0) die("dup2");  // dup2 clears close-on-exec
    }
    ::execv(program[0], program.data());
    die(program[0]);
}
