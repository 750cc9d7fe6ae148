#include "win32_messages.h"

#include <commdlg.h>

#include <cstring>

namespace tessel {

HWND OwnerWindow::get() const {
    HWND active = GetActiveWindow();
    return active ? active : host_;
}

void Win32RunMessages::showWarning(const char* text, const char* title) {
    MessageBoxA(owner_.get(), text, title, MB_OK | MB_ICONWARNING);
}

void Win32RunMessages::showError(const char* text) {
    MessageBoxA(owner_.get(), text, kErrorCaption, MB_OK | MB_ICONSTOP);
}

void Win32Prompts::errorBox(const std::string& text) {
    MessageBoxA(owner_.get(), text.c_str(), kErrorCaption, MB_OK | MB_ICONSTOP);
}

bool Win32Prompts::askYesNo(const std::string& text) {
    return MessageBoxA(owner_.get(), text.c_str(), kQuestionCaption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

namespace {

// One common file dialog; filter is a list of NUL-separated pairs.
bool chooseFile(HWND owner, bool save, const char* filter, const char* initialDirectory, int& typeIndex,
                std::string& path) {
    char file[MAX_PATH] = {};
    std::strncpy(file, path.c_str(), MAX_PATH - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = static_cast<DWORD>(typeIndex > 0 ? typeIndex : 1);
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = initialDirectory;
    ofn.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!chosen) return false;
    typeIndex = static_cast<int>(ofn.nFilterIndex);
    path = file;
    return true;
}

}  // namespace

bool Win32Prompts::chooseExportFile(const std::string& initialDirectory, int& typeIndex, std::string& path) {
    static const char filter[] = "Source (*.tss)\0*.tss\0Interchange (*.tsi)\0*.tsi\0";
    return chooseFile(owner_.get(), true, filter, initialDirectory.empty() ? nullptr : initialDirectory.c_str(),
                      typeIndex, path);
}

bool Win32Prompts::chooseImportFile(int& typeIndex, std::string& path) {
    static const char filter[] =
        "Source (*.tss;*.c)\0*.tss;*.c\0Filter Factory (*.afs)\0*.afs\0Interchange (*.tsi)\0*.tsi\0"
        "All files (*.*)\0*.*\0";
    return chooseFile(owner_.get(), false, filter, nullptr, typeIndex, path);
}

void Win32CompilerMessages::showErrorBox(const std::string& boxText, int) {
    MessageBoxA(owner_.get(), boxText.c_str(), kErrorCaption, MB_OK | MB_ICONSTOP);
}

}  // namespace tessel
