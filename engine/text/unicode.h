// UTF-8 to code points and back. A malformed byte reads as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace eng {

std::u32string Utf8ToUtf32(std::string_view s);
std::string Utf32ToUtf8(std::u32string_view s);

}  // namespace eng
