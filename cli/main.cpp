// tessel: the command line of the Tessaline filter tools.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "cli/command_line_arguments.h"
#include "cli/commands.h"
#include "contracts/version.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};

const Command kCommands[] = {
    {"compile", tessel::compileCommand, "compile a filter source and show its messages and code"},
    {"run", tessel::runCommand, "compile a filter and apply it to an image"},
    {"library", tessel::libraryCommand, "list, add, remove and export the stored filters"},
    {"convert", tessel::convertCommand, "convert a Filter Factory file into a filter source"},
    {"standalone", tessel::standaloneCommand, "make a plug-in that runs one filter on its own"},
};

void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: tessel COMMAND [ARGS...]\n\ncommands:\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'tessel COMMAND --help' describes a command; 'tessel --version' shows the version.\n");
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "tessel: %s\nsee 'tessel --help'\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tessel::takeArguments(argc, argv);
#ifdef SIGXFSZ
    // A file size limit then fails the write with a message instead of ending
    // the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (argc < 2) return usageError("a command is needed");
    if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0) {
        std::printf("tessel %s\n", TESSEL_VERSION);
        return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        printUsage(stdout);
        return 0;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // The commands report their own failures; this is the last net, so
        // that no exception ends the program without a word.
        try {
            return c.run(argc - 1, argv + 1);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "tessel %s: not enough memory\n", c.name);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessel %s: %s\n", c.name, e.what());
        }
        return 1;
    }
    if (argv[1][0] == '-') return usageError(std::string("unknown option ") + argv[1]);
    return usageError(std::string("unknown command '") + argv[1] + "'");
}
