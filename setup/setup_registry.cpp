/*
 * Wraps one registry key of the current user behind calls that report failure as false or as an
 * empty list. open or create must succeed first; each drops the key held before, and with no key
 * the reads and writes simply fail.
 */
#include "setup/setup_registry.h"

namespace tessel {

bool RegistryKey::open(const char* path) {
    close();
    // The handle is reset on failure, and the assignment's null value makes the whole expression
    // false.
    return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key_) == ERROR_SUCCESS || (key_ = nullptr);
}

bool RegistryKey::create(const char* path, const char* keyClass) {
    close();
    DWORD disposition = 0;
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, const_cast<char*>(keyClass), REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key_, &disposition);
    if (status != ERROR_SUCCESS) key_ = nullptr;
    return key_ != nullptr;
}

void RegistryKey::close() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
}

bool RegistryKey::readString(const std::string& name, size_t maxBytes, std::string& text) const {
    if (!key_) return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
        size > maxBytes)
        return false;
    // The spare zero byte ends the text even when the value was stored without its own zero.
    std::vector<char> buffer(size + 1, 0);
    DWORD got = size;
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text = buffer.data();  // up to its first zero
    return true;
}

bool RegistryKey::hasValue(const std::string& name) const {
    return key_ && RegQueryValueExA(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool RegistryKey::writeString(const std::string& name, const std::string& text) const {
    // The size counts the terminating zero: "ab" is stored as 3 bytes.
    return key_ && RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool RegistryKey::writeDword(const std::string& name, DWORD value) const {
    return key_ && RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
}

bool RegistryKey::removeValue(const std::string& name) const {
    return key_ && RegDeleteValueA(key_, name.c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> RegistryKey::valueNames() const {
    std::vector<std::string> names;
    if (!key_) return names;
    for (DWORD index = 0;; ++index) {
        // Large enough for the longest value name Windows allows, 16383 characters and a zero.
        char name[16384];
        // Set anew each round, since the call replaces it with the length of the name it returned.
        DWORD length = sizeof name;
        if (RegEnumValueA(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

}  // namespace tessel
