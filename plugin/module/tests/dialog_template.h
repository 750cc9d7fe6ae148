// A dialog template read back from the built module's resources (the
// extended template the resource compiler writes for DIALOGEX), so tests
// can pin ids, texts, places and the order of the controls, which is the
// dialog's tab order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::testing {

struct TemplateControl {
    int id = 0;
    std::string cls;   // "Button", "Edit", "Static", "ListBox", "ComboBox" or the class name
    std::string text;  // a resource ordinal shows as "#N"
    int x = 0, y = 0, w = 0, h = 0;
    DWORD style = 0;
};

struct DialogTemplate {
    std::string caption, font;
    int fontSize = 0;
    int w = 0, h = 0;
    DWORD style = 0;
    std::vector<TemplateControl> controls;
};

// False when the module has no such dialog or it is no extended template.
bool readDialogTemplate(HMODULE module, const char* name, DialogTemplate& out);

}  // namespace tessel::testing
