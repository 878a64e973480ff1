/*
 * Builds the failure message in one place: the errno form turns its number into text and hands
 * that to the other.
 */
#include "flintapp/write_failure.h"

#include <cstring>

namespace flintapp {

std::string cannot_write(std::string_view name, std::string_view reason) {
    std::string message = "cannot write ";
    message += name;
    message += ": ";
    message += reason;
    return message;
}

std::string cannot_write(std::string_view name, int error) {
    return cannot_write(name, std::string_view(std::strerror(error)));
}

}  // namespace flintapp
