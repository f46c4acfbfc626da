#pragma once
// A read-only text that shares its storage. The JSON reader puts every such
// text of one document into a single block and hands out pieces of it, so a
// list of a hundred thousand records holds one allocation for all its texts
// instead of three heap strings per record; a copy only shares the block.
// A text made from anything else gets a block of its own.
//
// The block lives as long as any piece of it: one record kept from a large
// list keeps the whole list's texts in memory.
//
// The block counts the pieces that hold it itself. The reader's pieces come
// already counted (`MetinBlogu`): reading a list of a hundred thousand
// records then costs no atomic step per text, which for shared pointers was
// a third of the whole read; copying a piece and letting one go still cost
// one each.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace norel::ortak::json {

class MetinBlogu;

class PaylasimliMetin {
 public:
  PaylasimliMetin() = default;
  PaylasimliMetin(std::string_view s) : n_(s.size()) {  // NOLINT: stands in for a std::string
    if (s.empty()) return;
    b_ = Blok::ayir(s.size(), 1);
    std::memcpy(b_->veri(), s.data(), s.size());
    p_ = b_->veri();
  }
  PaylasimliMetin(const std::string& s) : PaylasimliMetin(std::string_view(s)) {}  // NOLINT
  PaylasimliMetin(const char* s) : PaylasimliMetin(std::string_view(s)) {}         // NOLINT

  PaylasimliMetin(const PaylasimliMetin& o) noexcept : b_(o.b_), p_(o.p_), n_(o.n_) {
    if (b_) b_->sayac.fetch_add(1, std::memory_order_relaxed);
  }
  PaylasimliMetin(PaylasimliMetin&& o) noexcept
      : b_(std::exchange(o.b_, nullptr)), p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
  PaylasimliMetin& operator=(PaylasimliMetin o) noexcept {
    std::swap(b_, o.b_);
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    return *this;
  }
  ~PaylasimliMetin() {
    if (b_) Blok::birak(b_, 1);
  }

  operator std::string_view() const noexcept { return gorunum(); }  // NOLINT
  operator std::string() const { return std::string(gorunum()); }   // NOLINT
  std::string_view gorunum() const noexcept { return {data(), n_}; }

  const char* data() const noexcept { return n_ ? p_ : ""; }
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
  friend class MetinBlogu;

  // The count of the pieces that hold the block, and its bytes after it.
  struct Blok {
    std::atomic<std::size_t> sayac;
    char* veri() noexcept { return reinterpret_cast<char*>(this + 1); }

    static Blok* ayir(std::size_t boy, std::size_t sayac) {
      return ::new (::operator new(sizeof(Blok) + boy)) Blok{sayac};
    }
    static void birak(Blok* b, std::size_t adet) noexcept {
      if (b->sayac.fetch_sub(adet, std::memory_order_acq_rel) == adet) {
        b->~Blok();
        ::operator delete(b);
      }
    }
  };

  // A piece the block has already counted.
  PaylasimliMetin(Blok* b, const char* p, std::size_t n) noexcept : b_(b), p_(p), n_(n) {}

  Blok* b_ = nullptr;  // none for the empty text
  const char* p_ = nullptr;
  std::size_t n_ = 0;
};

// A block of `boy` bytes that hands out pieces of itself already counted:
// made with one count for itself and one for every byte (a piece holds at
// least one byte of its own, so no more pieces can ever come out of it), it
// takes nothing per piece, and gives back what it did not hand out when it
// goes. The block itself goes with the last piece.
class MetinBlogu {
 public:
  explicit MetinBlogu(std::size_t boy) : b_(PaylasimliMetin::Blok::ayir(boy, boy + 1)), boy_(boy) {}
  MetinBlogu(const MetinBlogu&) = delete;
  MetinBlogu& operator=(const MetinBlogu&) = delete;
  MetinBlogu(MetinBlogu&& o) noexcept
      : b_(std::exchange(o.b_, nullptr)), boy_(std::exchange(o.boy_, 0)), verilen_(std::exchange(o.verilen_, 0)) {}
  MetinBlogu& operator=(MetinBlogu&& o) noexcept {
    std::swap(b_, o.b_);
    std::swap(boy_, o.boy_);
    std::swap(verilen_, o.verilen_);
    return *this;
  }
  ~MetinBlogu() {
    if (b_) PaylasimliMetin::Blok::birak(b_, boy_ - verilen_ + 1);
  }

  char* veri() const noexcept { return b_->veri(); }
  std::size_t boy() const noexcept { return boy_; }

  // The `n` bytes at `bas`, written into this block and overlapping no
  // other piece; `n` must not be 0.
  PaylasimliMetin parca(const char* bas, std::size_t n) noexcept {
    ++verilen_;
    return PaylasimliMetin(b_, bas, n);
  }

 private:
  PaylasimliMetin::Blok* b_;
  std::size_t boy_;
  std::size_t verilen_ = 0;
};

}  // namespace norel::ortak::json
