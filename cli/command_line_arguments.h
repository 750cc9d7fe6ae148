// The program's arguments in the narrow code page the library stores names
// in. On Windows they are converted from the wide command line without
// best-fit guesses, so that a name the code page cannot hold is known as such
// instead of silently becoming another ("?" or a look-alike letter).
#pragma once

namespace tessel {

// Replaces argc and argv by the exact conversion on Windows; elsewhere they stay.
void takeArguments(int& argc, char**& argv);

// False when the argument (one of argv's pointers) lost characters in that conversion.
bool argumentIsExact(const char* argument);

}  // namespace tessel
