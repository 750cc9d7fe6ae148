// registry_probe KEY: prints a key below HKEY_CURRENT_USER as the setup
// tests check it: its class, then each value's name, type, stored size and
// (for strings) its text up to the first zero, (for DWORDs) its number. Exit status 1 when the key
// is missing.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: registry_probe KEY\n");
        return 2;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, argv[1], 0, KEY_READ, &key) != ERROR_SUCCESS) {
        std::printf("missing\n");
        return 1;
    }
    char keyClass[256] = {};
    DWORD classLength = sizeof keyClass;
    RegQueryInfoKeyA(key, keyClass, &classLength, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    std::printf("class\t%s\n", keyClass);
    for (DWORD index = 0;; ++index) {
        char name[1024];
        DWORD nameLength = sizeof name, type = 0, size = 0;
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<char> data(size + 1, 0);
        DWORD got = size;
        nameLength = sizeof name;
        RegEnumValueA(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
        if (type == REG_DWORD && got == sizeof(DWORD)) {
            DWORD number = 0;
            std::memcpy(&number, data.data(), sizeof number);
            std::printf("value\t%s\t%lu\t%lu\t%lu\n", name, type, got, number);
        } else {
            std::printf("value\t%s\t%lu\t%lu\t%s\n", name, type, got, type == REG_SZ ? data.data() : "");
        }
    }
    RegCloseKey(key);
    return 0;
}
