// The plug-in's message boxes behind the portable message interfaces of the
// run driver, the library and the compiler.
#pragma once

#include <windows.h>

#include <string>

#include "compiler/compile_driver.h"
#include "files/user_prompts.h"
#include "run/run_messages.h"

namespace tessel {

constexpr char kErrorCaption[] = "Tessaline Error";
constexpr char kQuestionCaption[] = "Tessaline";

// Where the boxes are owned: the active window of the thread (the open
// dialog), or the host window outside the dialog.
class OwnerWindow {
public:
    void setHost(HWND host) { host_ = host; }
    HWND get() const;

private:
    HWND host_ = nullptr;
};

class Win32RunMessages : public RunMessageSink {
public:
    explicit Win32RunMessages(const OwnerWindow& owner) : owner_(owner) {}
    void showWarning(const char* text, const char* title) override;
    void showError(const char* text) override;

private:
    const OwnerWindow& owner_;
};

class Win32Prompts : public UserPrompts {
public:
    // questionIcon: MB_ICONWARNING for the main dialog's questions,
    // MB_ICONQUESTION for those of the file import and export.
    explicit Win32Prompts(const OwnerWindow& owner, UINT questionIcon = MB_ICONWARNING)
        : owner_(owner), questionIcon_(questionIcon) {}
    void errorBox(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    bool chooseExportFile(const std::string& initialDirectory, int& typeIndex, std::string& path) override;
    bool chooseImportFile(int& typeIndex, std::string& path) override;

private:
    const OwnerWindow& owner_;
    UINT questionIcon_;
};

// One system open or save dialog. filter is a list of NUL-separated pairs;
// initialDirectory may name a file, whose folder is then taken.
struct FileDialogRequest {
    HWND owner;
    bool save;
    const char* filter;
    std::string initialDirectory;
    const char* title;
    const char* defaultExtension;
    DWORD extraFlags = 0;  // OFN_ flags beyond the usual ones
};
// True with the chosen path; typeIndex becomes the type shown at the end
// (also after a cancel). path is the initial file name.
bool chooseFile(const FileDialogRequest& request, int& typeIndex, std::string& path);

// The compile messages of the code definition dialog: the lines go to its
// list box 120; the error box is owned by it and, when the scan position
// lies inside the text of its source field 110, leaves the focus there with
// the character at that position selected and scrolled into view. A compile
// while the user types selects the character without the box.
class Win32CompilerMessages : public CompilerMessageSink {
public:
    enum class Box { Shown, Left };
    explicit Win32CompilerMessages(HWND dialog, Box box = Box::Shown) : dialog_(dialog), box_(box) {}
    void clearList() override;
    void addListLine(const CompileMessage& message) override;
    void showErrorBox(const std::string& boxText, int selectBegin, int selectEnd) override;

private:
    HWND dialog_;
    Box box_;
};

// Selects the characters [begin, end) of the dialog's source field and
// scrolls them into view; nothing happens for a begin outside its text.
void selectSourceText(HWND dialog, int begin, int end);

}  // namespace tessel
