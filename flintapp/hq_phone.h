#pragma once
// The headquarters board's number, a build setting (FLINTAPP_HQ_PHONE): three,
// three and four digits with dots between, every zero written as "o".
#include <string_view>

#ifndef FLINTAPP_HQ_PHONE
#error "FLINTAPP_HQ_PHONE is set by the build (cmake -DFLINTAPP_HQ_PHONE=...)"
#endif

namespace flintapp {
inline constexpr std::string_view hq_phone = FLINTAPP_HQ_PHONE;
}  // namespace flintapp
