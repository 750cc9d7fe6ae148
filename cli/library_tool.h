// What the library commands of tessel share: the settings store of this
// machine, the installer's part (creating the settings key and directories
// when missing), prompts that print to stderr and take answers from options,
// and the loading of a filter named on the command line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/filter_definition.h"
#include "files/control_declarations.h"
#include "files/library_context.h"
#include "files/platform/library_lock.h"

namespace tessel {

class ConsolePrompts : public UserPrompts {
public:
    explicit ConsolePrompts(const char* command) : command_(command) {}
    void errorBox(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    bool chooseExportFile(const std::string&, int&, std::string&) override { return false; }
    bool chooseImportFile(int&, std::string&) override { return false; }
    bool answer = false;  // what askYesNo answers

private:
    const char* command_;
};

struct ToolLibrary {
    explicit ToolLibrary(const char* command) : prompts(command) {}
    std::unique_ptr<SettingsStore> store;
    ConsolePrompts prompts;
    LibraryContext context;
    LibraryLock lock;  // held until the command ends
};

enum class LibraryAccess {
    Read,    // shared lock; nothing is written, a missing library is not created
    Change,  // exclusive lock for the whole command; a missing library is created
};

enum class LibraryOpened { Ready, Failed, Missing };

// Opens the settings store, takes the library lock and starts up. Change
// creates a missing settings key with the plug-in and module directories
// (said once, on stderr) and removes what interrupted writes left behind.
// Failed has said why on stderr; Missing (Read only) means there is no
// library yet.
LibraryOpened openToolLibrary(ToolLibrary& tool, LibraryAccess access);

enum class FilterFileKind { Source, FilterFactory, Interchange, Module };

// The kind of a filter file by its first bytes and its name; raw keeps a
// text that starts like a Filter Factory file as source.
FilterFileKind filterFileKind(const char* path, bool raw);

// Reads a source, Filter Factory or interchange file into the state as the
// import of the code definition dialog does; false with a message on stderr.
bool importFilterFile(const char* command, const char* path, FilterFileKind kind, FilterState& state);

// The FILTER of tessel run: a module, interchange or Filter Factory file, or
// else the name of a library entry, loaded with its stored settings. 0
// loaded (runnable: its code may run as loaded, else it must be compiled);
// -1 a plain source file, for the caller to read; 1 refused or failed, 2 not
// found (messages on stderr).
int loadFilterForRun(const char* filter, FilterState& state, bool& runnable);

// Warns about each declaration line of path that was not understood, as
// "PATH:LINE: warning: TEXT" on stderr.
void warnOfDeclarationProblems(const char* path, const std::vector<DeclarationProblem>& problems);

// For a source just read into a new filter that declares its controls: the
// controls it declares or its code reads, and the declared values to start
// from. Bad lines are warned about; a source without declarations keeps the
// new filter's controls.
void takeDeclaredControls(const char* path, FilterState& state);

// FILTER as run and standalone take it: a stream ("-", a pipe) read as a
// source, what loadFilterForRun loads, else the plain source file read (its
// failure said as "tessel COMMAND: ..."); a source with its declared controls.
// 0 loaded, else the exit status.
int loadFilterArgument(const char* command, const char* filter, FilterState& state, bool& runnable);

}  // namespace tessel
