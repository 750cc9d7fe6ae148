// How the library and file functions reach the user: the error box, yes/no
// questions and the file dialogs. The plug-in's dialogs implement it with
// Win32 message boxes and common dialogs; the command line prints to stderr
// and takes paths and answers from its options.
#pragma once

#include <string>

namespace tessel {

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // The "Tessaline Error" box.
    virtual void errorBox(const std::string& text) = 0;
    // A question with the caption "Tessaline", Yes and No; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    // The save-file dialog of the export: the file types are 1 source (*.tss)
    // and 2 interchange (*.tsi). False when the user cancels.
    virtual bool chooseExportFile(const std::string& initialDirectory, int& typeIndex, std::string& path) = 0;
    // The open-file dialog of the import: 1 source (*.tss;*.c), 2 Filter
    // Factory (*.afs), 3 interchange (*.tsi), 4 all files. False on cancel.
    virtual bool chooseImportFile(int& typeIndex, std::string& path) = 0;
};

}  // namespace tessel
