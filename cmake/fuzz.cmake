# Compiler set-up of the fuzz build (NOREL_FUZZ): clang with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer on every object, so the
# fuzzers see coverage of the libraries they call. A build asked for fuzz
# targets that cannot make them stops here rather than testing nothing.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "NOREL_FUZZ needs clang with libFuzzer (for example "
                      "-DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16), "
                      "not ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
endif()

# libstdc++ 12 offers <expected> only when __cpp_concepts reads 202002L; clang
# implements what it needs but announces the older value until version 19.
set(fuzz_kavram_ayari)
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  set(fuzz_kavram_ayari -U__cpp_concepts -D__cpp_concepts=202002L)
endif()
set(fuzz_derleme_ayarlari -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                          -fno-omit-frame-pointer)

include(CheckCXXSourceCompiles)
list(JOIN fuzz_kavram_ayari " " CMAKE_REQUIRED_FLAGS)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer,address,undefined)
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>
std::expected<std::vector<int>, std::string> f(std::size_t n) {
  if (n == 0) return std::unexpected(std::string("bos"));
  return std::vector<int>(n);
}
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t n) { return f(n) ? 0 : 0; }
]] NOREL_FUZZ_DERLENIR)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT NOREL_FUZZ_DERLENIR)
  message(FATAL_ERROR "NOREL_FUZZ: ${CMAKE_CXX_COMPILER} cannot build a libFuzzer target with "
                      "AddressSanitizer and UBSan using std::expected (clang-16 with libclang-rt-16-dev "
                      "does; see CMakeFiles/CMakeError.log)")
endif()

add_compile_options(${fuzz_kavram_ayari} ${fuzz_derleme_ayarlari})
add_link_options(-fsanitize=address,undefined)
