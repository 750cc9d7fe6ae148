// Which paint program loaded the plug-in, each kind beside the base name of
// its executable; PhotoPaint samples previews at its own rate.
#pragma once

namespace tessel {

enum class HostKind : int { None, Photoshop, PhotoPaint, PaintShopPro };

struct HostExecutable {
    const char* baseName;  // compared without regard to case
    HostKind kind;
};

constexpr HostExecutable kHostExecutables[] = {
    {"photoshp", HostKind::Photoshop},
    {"photopnt", HostKind::PhotoPaint},
    {"psp", HostKind::PaintShopPro},
};

}  // namespace tessel
