/*
 * Puts message boxes, the system file dialogs and the code dialog's message list behind the sink
 * and prompt interfaces. The run messages and the prompts ask a shared OwnerWindow for an owner at
 * the moment a box opens, so that object must outlive them. Both file choosers clear the caller's
 * path and then go through chooseFile. Compile messages bypass the OwnerWindow and go to the
 * dialog they were constructed with.
 */
#include "ui/win32_messages.h"

#include <commdlg.h>

#include <cstring>

#include "ui/code_dialog_ids.h"

namespace tessel {

HWND OwnerWindow::get() const {
    // GetActiveWindow sees the calling thread's windows only and gives null when none of them is
    // active. The fallback is itself null until setHost is called, and the box then has no owner.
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
    // MessageBoxA returns 0 when it cannot show the box, so a failure counts as "no".
    return MessageBoxA(owner_.get(), text.c_str(), kQuestionCaption, MB_YESNO | questionIcon_) == IDYES;
}

namespace {

// The folder a dialog opens in: a remembered file's folder, or the folder itself.
std::string folderOf(const std::string& path) {
    if (path.empty()) return path;
    DWORD attributes = GetFileAttributesA(path.c_str());
    // Without this test an existing folder C:\Work\Old would be cut to C:\Work. A path that does
    // not exist is treated as a file and loses its last part.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool chooseFile(const FileDialogRequest& request, int& typeIndex, std::string& path) {
    char file[MAX_PATH] = {};
    // Copies at most 259 characters into the zeroed buffer, so the terminator stays even when path
    // is longer.
    std::strncpy(file, path.c_str(), MAX_PATH - 1);
    std::string folder = folderOf(request.initialDirectory);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.owner;
    ofn.lpstrFilter = request.filter;
    // Filter types count from 1, and 0 would select a custom filter, so anything below 1 becomes
    // the first type.
    ofn.nFilterIndex = static_cast<DWORD>(typeIndex > 0 ? typeIndex : 1);
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = request.title;
    ofn.lpstrDefExt = request.defaultExtension;
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (request.save ? 0 : OFN_FILEMUSTEXIST) |
                request.extraFlags;
    BOOL chosen = request.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // Stored before the cancel test, so that the type is remembered after a cancel too; path
    // changes only on success.
    typeIndex = static_cast<int>(ofn.nFilterIndex);
    if (!chosen) return false;
    path = file;
    return true;
}

bool Win32Prompts::chooseExportFile(const std::string& initialDirectory, int& typeIndex, std::string& path) {
    // The literal's own terminator follows the last \0, which gives the two NULs that end a filter
    // list.
    static const char filter[] = "Tessaline Source (*.tss)\0*.tss\0Tessaline Interchange (*.tsi)\0*.tsi\0";
    path.clear();
    return chooseFile(FileDialogRequest{owner_.get(), true, filter, initialDirectory, "Save Tessaline Source", "tss"},
                      typeIndex, path);
}

bool Win32Prompts::chooseImportFile(int& typeIndex, std::string& path) {
    static const char filter[] =
        "Tessaline Source (*.tss;*.c)\0*.tss;*.c\0FilterFactory (*.afs)\0*.afs\0"
        "Tessaline Interchange (*.tsi)\0*.tsi\0All\0*.*\0";
    path.clear();
    return chooseFile(FileDialogRequest{owner_.get(), false, filter, "", "Load Tessaline Source", "tss"}, typeIndex,
                      path);
}

void Win32CompilerMessages::clearList() { SendDlgItemMessageA(dialog_, IDC_MESSAGES, LB_RESETCONTENT, 0, 0); }

void Win32CompilerMessages::addListLine(const CompileMessage& message) {
    for (const std::string* entry : {&message.listLine, &message.detail})
        if (!entry->empty())
            SendDlgItemMessageA(dialog_, IDC_MESSAGES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->c_str()));
}

void Win32CompilerMessages::showErrorBox(const std::string& boxText, int selectBegin, int selectEnd) {
    // The box is modal, so the selection below happens after it is closed and the focus stays in
    // the source field.
    if (box_ == Box::Shown) MessageBoxA(dialog_, boxText.c_str(), kErrorCaption, MB_OK | MB_ICONSTOP);
    selectSourceText(dialog_, selectBegin, selectEnd);
}

void selectSourceText(HWND dialog, int begin, int end) {
    HWND source = GetDlgItem(dialog, IDC_SOURCE);
    int length = source ? GetWindowTextLengthA(source) : 0;
    if (!source || begin < 0 || begin >= length) return;
    // An empty range becomes one character: 3, 3 selects [3, 4). As begin is below length, the
    // clamp that follows leaves at least one character.
    if (end <= begin) end = begin + 1;
    if (end > length) end = length;
    // The focus moves first, because giving an edit field the focus this way can select its whole
    // text, which would undo EM_SETSEL.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(source), TRUE);
    SendMessageA(source, EM_SETSEL, static_cast<WPARAM>(begin), static_cast<LPARAM>(end));
    SendMessageA(source, EM_SCROLLCARET, 0, 0);
}

}  // namespace tessel
