// The demo starts before its pictures have come over the network: the page
// fetches them meanwhile, and a file the program opens while it is still on
// its way is waited for here, at the open, so that only the walk (which
// needs the pictures) ever waits for them. The build links every open(2)
// of the program through this function (--wrap=open), and every stat(2) and
// lstat(2) too, so that the search for a picture finds one still on its way
// where it will be.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdarg>

#include "page_calls.h"

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_stat(const char* path, struct stat* st);
extern "C" int __real_lstat(const char* path, struct stat* st);

extern "C" int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (page_file_arriving(path)) page_wait_file(path);
    return __real_open(path, flags, mode);
}

extern "C" int __wrap_stat(const char* path, struct stat* st) {
    if (page_file_arriving(path)) page_wait_file(path);
    return __real_stat(path, st);
}

extern "C" int __wrap_lstat(const char* path, struct stat* st) {
    if (page_file_arriving(path)) page_wait_file(path);
    return __real_lstat(path, st);
}
