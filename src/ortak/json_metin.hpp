#pragma once
// A read-only text that shares its storage. The JSON reader puts every such
// text of one document into a single block and hands out pieces of it, so a
// list of a hundred thousand records holds one allocation for all its texts
// instead of three heap strings per record; a copy only shares the block.
// A text made from anything else gets a block of its own.
//
// The block lives as long as any piece of it: one record kept from a large
// list keeps the whole list's texts in memory.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace norel::ortak::json {

class PaylasimliMetin {
 public:
  PaylasimliMetin() = default;
  PaylasimliMetin(std::string_view s) : n_(s.size()) {  // NOLINT: stands in for a std::string
    if (s.empty()) return;
    auto blok = std::make_shared_for_overwrite<char[]>(s.size());
    std::memcpy(blok.get(), s.data(), s.size());
    const char* bas = blok.get();
    p_ = std::shared_ptr<const char>(std::move(blok), bas);
  }
  PaylasimliMetin(const std::string& s) : PaylasimliMetin(std::string_view(s)) {}  // NOLINT
  PaylasimliMetin(const char* s) : PaylasimliMetin(std::string_view(s)) {}         // NOLINT

  // `n` bytes at `bas` inside `blok`.
  PaylasimliMetin(const std::shared_ptr<char[]>& blok, const char* bas, std::size_t n)
      : p_(n ? std::shared_ptr<const char>(blok, bas) : nullptr), n_(n) {}

  operator std::string_view() const noexcept { return gorunum(); }  // NOLINT
  operator std::string() const { return std::string(gorunum()); }   // NOLINT
  std::string_view gorunum() const noexcept { return {data(), n_}; }

  const char* data() const noexcept { return n_ ? p_.get() : ""; }
  std::size_t size() const noexcept { return n_; }
  bool empty() const noexcept { return n_ == 0; }
  std::string substr(std::size_t bas, std::size_t n = std::string_view::npos) const {
    return std::string(gorunum().substr(bas, n));
  }

  friend bool operator==(const PaylasimliMetin& a, const PaylasimliMetin& b) noexcept {
    return a.gorunum() == b.gorunum();
  }
  template <class T>
  requires(std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, PaylasimliMetin>) friend bool
  operator==(const PaylasimliMetin& a, const T& b) {
    return a.gorunum() == std::string_view(b);
  }

  friend std::string operator+(const PaylasimliMetin& a, std::string_view b) {
    std::string s(a.gorunum());
    s += b;
    return s;
  }
  friend std::string operator+(std::string_view a, const PaylasimliMetin& b) {
    std::string s(a);
    s += b.gorunum();
    return s;
  }

  template <class Akim>
  friend Akim& operator<<(Akim& akim, const PaylasimliMetin& m) requires requires(Akim& a, std::string_view v) {
    a << v;
  }
  { return akim << m.gorunum(); }

 private:
  std::shared_ptr<const char> p_;  // shares the block, points at the text
  std::size_t n_ = 0;
};

}  // namespace norel::ortak::json
