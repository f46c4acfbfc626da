#include "platform/kisa_ad.hpp"

namespace norel::platform {

// Linux file systems have no second name for an entry.
std::string kisa_adlari_coz(const std::filesystem::path&, std::string_view goreli) { return std::string(goreli); }

}  // namespace norel::platform
