#include "hosts/testhost/control_names.h"

#include <cstdlib>

namespace tessel::testhost {
namespace {

struct ControlName {
    const char* name;
    long id;
};

// The system's command ids (winuser.h) first, for the buttons of message
// boxes and of every dialog (the same values in every Windows), then the
// names of our id headers as control_names.cmake lists them.
#define CONTROL_NAME(name) {#name, name},
constexpr ControlName kControlNames[] = {
    {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
#include "control_names.inc"
};
#undef CONTROL_NAME

}  // namespace

bool parseStoryNumber(const std::string& text, long& value) {
    if (text.empty()) return false;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, hex ? 16 : 10);
    return *end == 0;
}

bool resolveControlId(const std::string& word, long& id, std::string& error) {
    for (const ControlName& entry : kControlNames)
        if (word == entry.name) {
            id = entry.id;
            return true;
        }
    if (parseStoryNumber(word, id)) return true;
    error = "'" + word + "' is neither a control name of the id headers nor a number";
    return false;
}

}  // namespace tessel::testhost
