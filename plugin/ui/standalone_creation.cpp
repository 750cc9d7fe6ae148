// Create Standalone..: the naming dialog CREATSTA, the choice of template,
// and a standalone plug-in written from the session's compiled filter into
// a file the user names.
#include "ui/standalone_creation.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/embedded_block.h"
#include "files/platform/safe_file.h"
#include "files/settings.h"
#include "files/standalone_image.h"
#include "files/template_file.h"
#include "ui/dialog_logic.h"
#include "ui/standalone_creation_ids.h"
#include "ui/win32_messages.h"

namespace tessel {
namespace {

constexpr char kNamingDialog[] = "CREATSTA";
constexpr char kTemplateSetting[] = "TemplateFile";
// The template of this plug-in's own kind; SelectTemplate takes either.
constexpr const char* kDefaultTemplate = sizeof(void*) == 8 ? "tesselstand64.tpl" : "tesselstand.tpl";
constexpr char kNameBackslashText[] = "Name must not contain Backslash characters (\\)";
constexpr char kClassBackslashText[] = "Class must not contain Backslash characters (\\)";
constexpr char kNotCompiledText[] = "Compile the filter first: a standalone filter carries the compiled code.";
constexpr char kWrittenFormat[] =
    "The standalone filter \"%s\" was written to\n%s\n\nCopy it into the plug-in folder of your host program.";
// 16 MiB, the largest template file that is read.
constexpr size_t kTemplateLimit = 16u << 20;

// The chosen template, plug-in-wide: empty at load, then what the user chose.
std::string templatePath;

// Keeps at most 259 characters, so that the path with its null fits a MAX_PATH buffer.
void setTemplatePath(const char* path) { templatePath.assign(path, strnlen(path, MAX_PATH - 1)); }

struct Field {
    int id;
    int limit;  // characters the edit field takes; one less is stored
};
// The order matters: the OK handler takes entry 0 as the name and entry 1 as the group, checks
// these two, and reads the rest from index 2 on.
constexpr Field kFields[] = {{IDC_STAND_NAME, 23},
                             {IDC_STAND_GROUP, 23},
                             {IDC_STAND_DESCRIPTION, 47},
                             {IDC_STAND_COPYRIGHT, 127},
                             {IDC_STAND_HELP, 255}};

// Returns the definition's own buffer, so whatever is written through it changes the definition
// directly. An id without a case ends up at the help file.
char* fieldText(FilterDefinition& def, int id) {
    switch (id) {
    case IDC_STAND_NAME: return def.filterName;
    case IDC_STAND_GROUP: return def.groupName;
    case IDC_STAND_DESCRIPTION: return def.description;
    case IDC_STAND_COPYRIGHT: return def.copyrightText;
    default: return def.helpFile;
    }
}

// Reads field `id` into its text, at most limit - 1 characters.
void readField(HWND dialog, FilterDefinition& def, const Field& field) {
    char* text = fieldText(def, field.id);
    // The limit counts the closing null: 23 stores up to 22 characters. Each buffer must hold at
    // least its field's limit in bytes, and longer text is cut.
    GetDlgItemTextA(dialog, field.id, text, field.limit);
}

// Carries the session into the dialog procedure. It lives on NameStandalone's stack, which is
// enough because the dialog is modal.
struct NamingState {
    UiSession* session;
};

void showTemplatePath(HWND dialog) { SetDlgItemTextA(dialog, IDC_STAND_TEMPLATE_PATH, templatePath.c_str()); }

// The template the writer uses when none was chosen: the remembered one, or
// the one installed beside the plug-in.
void settleTemplatePath(UiSession& s) {
    // A template already settled or chosen since the plug-in was loaded wins over the stored
    // setting.
    if (!templatePath.empty()) return;
    char remembered[MAX_PATH] = {};
    // The remembered path is taken without looking for the file; if it is gone, CreateStandalone
    // reports the read error. The installed template is checked first, and if it is missing the
    // path stays empty and the user is asked.
    if (s.library && ReadSetting(*s.library, kTemplateSetting, remembered, sizeof remembered) == 0 && remembered[0]) {
        setTemplatePath(remembered);
        return;
    }
    if (s.library && !s.library->pluginDirectory.empty()) {
        std::string installed = joinPath(s.library->pluginDirectory, kDefaultTemplate);
        if (!fileIsMissing(installed)) setTemplatePath(installed.c_str());
    }
}

// The open-file dialog for a template; true when one was chosen.
bool SelectTemplate(HWND owner, UiSession& s) {
    char file[MAX_PATH] = {};
    if (s.library) ReadSetting(*s.library, kTemplateSetting, file, sizeof file);
    char full[MAX_PATH] = {};
    std::string remembered = file[0] && GetFullPathNameA(file, sizeof full, full, nullptr) > 0 ? full : "";
    std::string path = file;
    int type = 1;
    if (!chooseFile(FileDialogRequest{owner, false, "Standalone Filter Template (*.tpl)\0*.tpl\0All\0*.*\0", remembered,
                                      "Select Template File", "tpl", OFN_NOCHANGEDIR},
                    type, path))
        return false;
    setTemplatePath(path.c_str());
    if (s.library) WriteSetting(*s.library, kTemplateSetting, templatePath.c_str());
    return true;
}

INT_PTR CALLBACK namingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state pointer arrives only with WM_INITDIALOG. Messages sent before it find a null
    // pointer and are left to the default handling.
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* state = reinterpret_cast<NamingState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!state) return FALSE;
    UiSession& s = *state->session;
    FilterDefinition& def = s.filter->definition;
    switch (message) {
    case WM_INITDIALOG:
        for (const Field& field : kFields) {
            SendDlgItemMessageA(dialog, field.id, EM_LIMITTEXT, static_cast<WPARAM>(field.limit), 0);
            SetDlgItemTextA(dialog, field.id, fieldText(def, field.id));
        }
        showTemplatePath(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Each text is stored as it is read: a refused group leaves the name stored.
            readField(dialog, def, kFields[0]);
            // A refusal returns without EndDialog, so the dialog stays open for a correction and
            // the fields after it are not read yet.
            if (std::strchr(def.filterName, '\\')) {
                MessageBoxA(dialog, kNameBackslashText, kErrorCaption, MB_OK | MB_ICONSTOP);
                return TRUE;
            }
            readField(dialog, def, kFields[1]);
            if (std::strchr(def.groupName, '\\')) {
                MessageBoxA(dialog, kClassBackslashText, kErrorCaption, MB_OK | MB_ICONSTOP);
                return TRUE;
            }
            for (size_t k = 2; k < std::size(kFields); ++k) readField(dialog, def, kFields[k]);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_STAND_TEMPLATE:
            // The result is not needed: after a cancel the path is unchanged and is simply shown
            // again. A template chosen here stays chosen even if the naming dialog is cancelled.
            SelectTemplate(dialog, s);
            showTemplatePath(dialog);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// The naming dialog alone: 1 OK, 0 Cancel.
int NameStandalone(HWND owner, UiSession& s) {
    NamingState state{&s};
    INT_PTR result =
        DialogBoxParamA(s.instance, kNamingDialog, owner, namingDialogProc, reinterpret_cast<LPARAM>(&state));
    return result == 1 ? 1 : 0;
}

void errorBox(HWND owner, const std::string& text) {
    MessageBoxA(owner, text.c_str(), kErrorCaption, MB_OK | MB_ICONSTOP);
}

// The save dialog, starting with the filter's name in the template's folder.
bool chooseOutput(HWND owner, const FilterDefinition& def, std::string& path) {
    // The path goes in as the proposed file name and comes back as the user's choice.
    path = standaloneFileName(def.filterName);
    int type = 1;
    // The system asks before an existing file is replaced.
    return chooseFile(FileDialogRequest{owner, true, "Filter Plug-in (*.8bf)\0*.8bf\0All\0*.*\0", templatePath,
                                        "Save Standalone Filter", "8bf", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR},
                      type, path);
}

}  // namespace

void CreateStandalone(HWND owner, UiSession& session) {
    FilterState& filter = *session.filter;
    if (!filter.compiledOk) {
        errorBox(owner, kNotCompiledText);
        return;
    }
    settleTemplatePath(session);
    if (NameStandalone(owner, session) != 1) return;
    FilterDefinition& def = filter.definition;

    if (templatePath.empty() && !SelectTemplate(owner, session)) return;
    std::vector<uint8_t> templateFile;
    std::string error;
    if (!readFileBytes(templatePath, kTemplateLimit, templateFile, &error)) {
        errorBox(owner, std::string("Cannot read the template file ") + templatePath + ":\n" + error);
        return;
    }
    BlockKind kind;
    if (!templateKind(templateFile, kind, error)) {
        errorBox(owner, std::string("The file ") + templatePath + " is no standalone filter template: " + error + ".");
        return;
    }
    EmbedReport report = checkEmbeddable(def, kind);
    if (!report.refusals.empty()) {
        std::string text = "This filter cannot be made a standalone filter:\n";
        for (const std::string& refusal : report.refusals) text += "\n" + refusal;
        errorBox(owner, text);
        return;
    }
    if (!report.warnings.empty()) {
        std::string text = "The standalone filter will not show everything of this filter:\n";
        for (const std::string& warning : report.warnings) text += "\n" + warning;
        MessageBoxA(owner, text.c_str(), kQuestionCaption, MB_OK | MB_ICONWARNING);
    }
    std::vector<uint8_t> out;
    switch (makeStandaloneImage(templateFile, filter, out, error)) {
    case ImageResult::Written: break;
    case ImageResult::NotEmbeddable:
        errorBox(owner, "This filter cannot be made a standalone filter:\n\n" + error);
        return;
    case ImageResult::NoTemplate:
        errorBox(owner, std::string("The file ") + templatePath + " is no standalone filter template: " + error + ".");
        return;
    }
    std::string path;
    if (!chooseOutput(owner, def, path)) return;
    if (sameFile(path, templatePath)) {
        errorBox(owner, "The standalone filter cannot replace its own template.");
        return;
    }
    if (!writeFileSafely(path, out.data(), out.size(), WriteMode::Replace, error)) {
        errorBox(owner, error);
        return;
    }
    std::string text(sizeof kWrittenFormat + sizeof def.filterName + path.size(), '\0');
    int n = std::snprintf(text.data(), text.size(), kWrittenFormat, def.filterName, path.c_str());
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    MessageBoxA(owner, text.c_str(), kQuestionCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace tessel
