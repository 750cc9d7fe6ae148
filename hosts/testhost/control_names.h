// Control ids in a story: a name from the id headers of the plug-in, the
// standalone and setup (IDC_FILTERING), one of the system's button names
// (IDOK, IDCANCEL, IDYES, IDNO...), or a number (decimal, or hexadecimal
// after 0x) for the controls of other programs and the system's dialogs.
#pragma once

#include <string>

namespace tessel::testhost {

// A number of a story: decimal, or hexadecimal after 0x (never octal: a
// leading zero means nothing); false for anything else.
bool parseStoryNumber(const std::string& text, long& value);

// The id WORD stands for; false with a message when it is neither a known
// name nor a number.
bool resolveControlId(const std::string& word, long& id, std::string& error);

}  // namespace tessel::testhost
