#pragma once
// Linux side of the confined folder: openat2() with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS where the kernel has it (5.6 and later), otherwise a
// walk that opens one component at a time with O_NOFOLLOW. Both refuse the
// same paths.
namespace norel::platform::lnx {

// Whether the kernel's openat2() is used; tests turn it off to run the
// component walk on a kernel that has it. True by default.
void openat2_kullan(bool kullan);

}  // namespace norel::platform::lnx
