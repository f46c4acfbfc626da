#pragma once
// Filling the simulated service at start: the built-in demo, a scenario
// file, a patch folder.
#include <expected>
#include <filesystem>
#include <string>

#include "hizmet.hpp"

namespace benzetici {

// Demo accounts ("demo" / "demo1234"; "iki" / "iki12345" with two-step code
// 123456 and recovery codes), status, announcements and a small patch.
void demo_kur(Hizmet& hizmet);

// KLASOR/liste.json is the patch list served as is, KLASOR/client/<uid> the files.
std::expected<void, std::string> yama_klasoru_kur(Hizmet& hizmet, const std::filesystem::path& klasor);

// A JSON scenario: {"hesaplar": [...], "cihazlar": [...], "yama": {"liste": ..., "etag": ...},
// "dosyalar": {"uid": "path"}, "yama_klasoru": "...", "durum": ..., "haberler": ..., "arizalar": [...]}.
// Relative paths are taken from the scenario file's folder.
std::expected<void, std::string> senaryo_kur(Hizmet& hizmet, const std::filesystem::path& dosya);

}  // namespace benzetici
