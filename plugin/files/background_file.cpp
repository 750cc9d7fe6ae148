/*
 * Reads a picture file into memory under a size limit and sorts the outcome into loaded, nothing
 * there, or refused with a reason.
 */
#include "files/background_file.h"

#include <new>

#include "files/platform/safe_file.h"

namespace tessel {

BackgroundRead readBackgroundFile(const char* path, std::vector<uint8_t>& picture, std::string& why) {
    picture.clear();
    why.clear();
    if (!path[0] || fileIsMissing(path)) return BackgroundRead::None;
    try {
        // One byte past the limit tells a file that is too big from one that fits.
        if (!readFileBytes(path, kMaxBackgroundFileSize + 1, picture, &why)) {
            picture.clear();
            return BackgroundRead::Refused;
        }
        if (picture.size() > kMaxBackgroundFileSize) {
            // Swapping with an empty vector gives the oversized buffer back, where clear() would
            // keep its capacity.
            std::vector<uint8_t>().swap(picture);
            why = "the background picture '" + std::string(path) + "' is larger than " +
                  std::to_string(kMaxBackgroundFileSize >> 20) + " MiB";
            return BackgroundRead::Refused;
        }
    } catch (const std::bad_alloc&) {
        // The buffer goes first because building the message needs memory too.
        std::vector<uint8_t>().swap(picture);
        why = "not enough memory for the background picture '" + std::string(path) + "'";
        return BackgroundRead::Refused;
    }
    return BackgroundRead::Loaded;
}

}  // namespace tessel
