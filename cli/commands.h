// The subcommands of the tessel command line; each reads its arguments
// (argv[0] is the subcommand's name) through the option parser
// (cli/option_parser.h) with a table of its own, and returns the process exit
// status.
#pragma once

namespace tessel {

int compileCommand(int argc, char** argv);
int runCommand(int argc, char** argv);
int libraryCommand(int argc, char** argv);
int convertCommand(int argc, char** argv);
int standaloneCommand(int argc, char** argv);

}  // namespace tessel
