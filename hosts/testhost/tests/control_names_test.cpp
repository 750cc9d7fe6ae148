// Control ids in stories: names from the id headers and the system's button
// names resolve to their ids, numbers stay numbers, anything else is refused
// with a message that names the word.
#include <gtest/gtest.h>

#include "hosts/testhost/control_names.h"
#include "setup/setup_ids.h"
#include "ui/code_dialog_ids.h"
#include "ui/ui_ids.h"

namespace tessel::testhost {
namespace {

TEST(ControlNames, ResolveNamesAndNumbersAndRefuseTheRest) {
    struct Case {
        const char* word;
        bool known;
        long id;
    };
    const Case cases[] = {
        {"IDC_FILTERING", true, IDC_FILTERING},                  // the main dialog
        {"IDC_VALUE8", true, IDC_VALUE1 + 7},                    // a numbered control, by its own name
        {"IDC_PREVIEW_LABEL", true, -2},                         // a negative id
        {"IDC_SLIDER3_DEFAULT", true, IDC_SLIDER_DEFAULT + 20},  // a row of the options dialog
        {"IDC_STAND_TEMPLATE_PATH", true, 301},                  // the naming dialog
        {"IDC_DESCRIPTION", true, -3},                           // the standalone's own header
        {"IDC_KIND4_CHOICE", true, IDC_KIND1_CHOICE + 30},       // setup
        {"IDOK", true, 1},
        {"IDCANCEL", true, 2},
        {"IDYES", true, 6},
        {"IDNO", true, 7},
        {"1148", true, 1148},  // a system dialog's control, by number
        {"0x47C", true, 1148},
        {"-1", true, -1},
        {"010", true, 10},  // decimal, not octal
        {"IDC_FILTERINGS", false, 0},
        {"idc_filtering", false, 0},  // names are exact
        {"IDC_", false, 0},
        {"93x", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        long id = 12345;
        std::string error;
        bool known = resolveControlId(c.word, id, error);
        EXPECT_EQ(known, c.known) << "'" << c.word << "': " << error;
        if (c.known) {
            EXPECT_EQ(id, c.id) << "'" << c.word << "'";
        } else {
            EXPECT_NE(error.find(std::string("'") + c.word + "'"), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace tessel::testhost
