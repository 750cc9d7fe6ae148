// The plug-in's message boxes behind the portable message interfaces of the
// run driver, the library and the compiler.
#pragma once

#include <windows.h>

#include <string>

#include "compile_driver.h"
#include "run_messages.h"
#include "user_prompts.h"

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
    explicit Win32Prompts(const OwnerWindow& owner) : owner_(owner) {}
    void errorBox(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    bool chooseExportFile(const std::string& initialDirectory, int& typeIndex, std::string& path) override;
    bool chooseImportFile(int& typeIndex, std::string& path) override;

private:
    const OwnerWindow& owner_;
};

// The compile messages: the error box here; the message list belongs to the
// code definition dialog, which keeps its own sink.
class Win32CompilerMessages : public CompilerMessageSink {
public:
    explicit Win32CompilerMessages(const OwnerWindow& owner) : owner_(owner) {}
    void clearList() override {}
    void addListLine(MessageKind, const std::string&, const std::string&, int) override {}
    void showErrorBox(const std::string& boxText, int caretOffset) override;

private:
    const OwnerWindow& owner_;
};

}  // namespace tessel
