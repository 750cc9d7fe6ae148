/*
 * Maps the settings interface onto the registry's ANSI functions. The store opens a handle and
 * passes it to a key object, which owns it and closes it when destroyed; every operation on the
 * key goes straight to the registry, with no copy in between. A failed write puts its message into
 * the store's error string, which the key holds by reference, so the store must outlive its keys.
 */
#include "files/settings_registry_win32.h"

#include <windows.h>

#include "files/platform/win32_error.h"

namespace tessel {
namespace {

std::string systemMessage(LONG code) { return windowsErrorText(static_cast<uint32_t>(code)); }

class RegistryKey : public SettingsKey {
public:
    RegistryKey(HKEY key, std::string& error) : key_(key), error_(error) {}
    ~RegistryKey() override { RegCloseKey(key_); }

    int read(const std::string& name, uint32_t& type, std::vector<uint8_t>& data) override {
        DWORD valueType = 0, size = 0;
        // Without a buffer this call only reports the size, which the second call then fetches. If
        // the value grows in between, the second call fails and the read returns 1.
        LONG rc = RegQueryValueExA(key_, name.c_str(), nullptr, &valueType, nullptr, &size);
        if (rc != ERROR_SUCCESS) return 1;
        data.assign(size, 0);
        rc = RegQueryValueExA(key_, name.c_str(), nullptr, &valueType, data.empty() ? nullptr : data.data(), &size);
        if (rc != ERROR_SUCCESS) return 1;
        // The second call sets size to the bytes it delivered, so a value that shrank in between
        // leaves no zero padding.
        data.resize(size);
        type = valueType;
        return 0;
    }

    int write(const std::string& name, uint32_t type, const void* data, size_t size) override {
        LONG rc = RegSetValueExA(key_, name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
        if (rc != ERROR_SUCCESS) {
            error_ = "cannot write the registry value " + name + ": " + systemMessage(rc);
            return 1;
        }
        return 0;
    }

    int enumerate(uint32_t index, std::string& name) override {
        char buffer[16384];
        // On entry length is the room in the buffer, on return the name's length without its NUL,
        // so it must be set before the call.
        DWORD length = sizeof buffer;
        LONG rc = RegEnumValueA(key_, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) return 1;
        name.assign(buffer, length);
        return 0;
    }

    int remove(const std::string& name) override {
        return RegDeleteValueA(key_, name.c_str()) == ERROR_SUCCESS ? 0 : 1;
    }

private:
    HKEY key_;
    std::string& error_;
};

}  // namespace

std::string RegistrySettingsStore::keyPath(KeyId key) const {
    return key == KeyId::Settings ? basePath_ : basePath_ + "\\" + kFiltersSubkey;
}

std::unique_ptr<SettingsKey> RegistrySettingsStore::open(KeyId key) {
    HKEY handle = nullptr;
    // One handle serves reading, writing and removing, so opening fails for a user who lacks any
    // of these rights.
    LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath(key).c_str(), 0, KEY_ALL_ACCESS, &handle);
    if (rc != ERROR_SUCCESS) {
        error_ = "cannot open HKEY_CURRENT_USER\\" + keyPath(key) + ": " + systemMessage(rc);
        return nullptr;
    }
    return std::make_unique<RegistryKey>(handle, error_);
}

int RegistrySettingsStore::createKeys() {
    bool created = false;
    for (KeyId key : {KeyId::Settings, KeyId::Filters}) {
        HKEY handle = nullptr;
        DWORD disposition = 0;
        // This opens the key if it exists, and the disposition tells which happened. The handle is
        // closed at once, as only the key's existence matters here.
        LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &handle, &disposition);
        if (rc != ERROR_SUCCESS) {
            error_ = "cannot create HKEY_CURRENT_USER\\" + keyPath(key) + ": " + systemMessage(rc);
            return -1;
        }
        if (disposition == REG_CREATED_NEW_KEY) created = true;
        RegCloseKey(handle);
    }
    return created ? 1 : 0;
}

int RegistrySettingsStore::deleteKeys() {
    // The subkey goes first, because RegDeleteKeyA refuses a key that still has subkeys. A key
    // that is already missing counts as deleted.
    LONG a = RegDeleteKeyA(HKEY_CURRENT_USER, keyPath(KeyId::Filters).c_str());
    LONG b = RegDeleteKeyA(HKEY_CURRENT_USER, keyPath(KeyId::Settings).c_str());
    return (a == ERROR_SUCCESS || a == ERROR_FILE_NOT_FOUND) && (b == ERROR_SUCCESS || b == ERROR_FILE_NOT_FOUND) ? 0
                                                                                                                  : 1;
}

}  // namespace tessel
