/*
 * An output path's format comes from its extension, looked up without regard to case in a fixed
 * table, while reading support is a separate compile-time answer.
 */
#include "cli/image_format_table.h"

#include <cstring>
#include <strings.h>

namespace tessel {
namespace {

struct ExtensionRow {
    const char* extension;
    ImageFormat format;
};

constexpr ExtensionRow kOutputFormats[] = {
    {".png", ImageFormat::Png},  {".jpg", ImageFormat::Jpeg},  {".jpeg", ImageFormat::Jpeg},
    {".bmp", ImageFormat::Bmp},  {".tga", ImageFormat::Tga},
#ifndef _WIN32
    {".tif", ImageFormat::Tiff}, {".tiff", ImageFormat::Tiff}, {".webp", ImageFormat::Webp},
#endif
};

// The extension begins at the last '.' of the last path component.
const char* extensionOf(const char* path) {
    // A dot in a directory name must not count: for "out.d/picture" the search starts at
    // "picture", finds no dot, and the path is written as PNG.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return std::strrchr(name, '.');
}

}  // namespace

bool outputFormatFor(const char* path, ImageFormat& format) {
    const char* extension = extensionOf(path);
    if (!extension) {
        format = ImageFormat::Png;
        return true;
    }
    // An extension outside the table, such as .gif, leaves format untouched and gives false.
    for (const ExtensionRow& row : kOutputFormats)
        if (strcasecmp(extension, row.extension) == 0) {
            format = row.format;
            return true;
        }
    return false;
}

bool canRead(ImageFormat format) {
#ifdef _WIN32
    return format == ImageFormat::Png || format == ImageFormat::Jpeg || format == ImageFormat::Bmp ||
           format == ImageFormat::Tga;
#else
    (void)format;
    return true;
#endif
}

}  // namespace tessel
