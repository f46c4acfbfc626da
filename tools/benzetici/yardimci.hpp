#pragma once
// Small helpers of the simulator: random texts, digests, ASCII case.
#include <cstddef>
#include <string>
#include <string_view>

namespace benzetici {

// `bayt` random bytes as lower-case hexadecimal text.
std::string rastgele_onaltilik(std::size_t bayt);

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5_onaltilik(std::string_view baytlar);

std::string ascii_kucuk(std::string_view metin);

}  // namespace benzetici
