#pragma once
// One owner per GLib handle: each alias releases its pointer with the
// library's own function.
#include <glib-object.h>

#include <memory>

namespace norel::kabuk {

template <auto Birak>
struct Birakici {
  template <class T>
  void operator()(T* p) const noexcept {
    if (p) Birak(p);
  }
};

template <class T>
using GNesne = std::unique_ptr<T, Birakici<g_object_unref>>;
using GHata = std::unique_ptr<GError, Birakici<g_error_free>>;
using GMetin = std::unique_ptr<char, Birakici<g_free>>;
using GBaytlar = std::unique_ptr<GBytes, Birakici<g_bytes_unref>>;

}  // namespace norel::kabuk
