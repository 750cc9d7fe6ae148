/*
 * Decides for each of four host folders whether it gets the 32-bit or the 64-bit plug-in, and lets
 * the user change that where both can be installed. choosePluginKinds lists the programs in and
 * above each folder, has the shared rules turn them into a kind with a reason, and stores the kind
 * in the settings. It then either reports refused 64-bit hosts as notes or runs the dialog, whose
 * procedure reaches the same settings through a KindRows on the caller's stack and overwrites the
 * kinds only on OK.
 */
#include "setup/setup_plugin_kinds.h"

#include <windows.h>

#include "setup/install_paths.h"
#include "setup/setup_ids.h"

namespace tessel {
namespace {

constexpr int kLevelsAbove = 3;         // "App\Plug-ins\Filters" lies two below App.exe
constexpr int kProgramsPerFolder = 64;  // enough for any host's folder; a huge folder is not read whole
constexpr int kRowStep = 10;            // ids of row n: those of row 1 plus 10 n
constexpr int kRowHeight = 32;          // dialog units from one row to the next (setup.rc)

// The .exe files of each folder, from the plug-in folder upwards.
std::vector<std::vector<ProgramFound>> programsAround(const std::string& folder) {
    std::vector<std::vector<ProgramFound>> levels;
    for (const std::string& dir : foldersToSearch(folder, kLevelsAbove)) {
        std::vector<ProgramFound> programs;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(joinWindowsPath(dir, "*.exe").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && isPlainName(found.cFileName))
                    programs.push_back({found.cFileName, peMachineOfFile(joinWindowsPath(dir, found.cFileName))});
            } while (static_cast<int>(programs.size()) < kProgramsPerFolder && FindNextFileA(search, &found));
            FindClose(search);
        }
        // A folder without programs still adds its empty list, so a list's position stays its
        // distance from the plug-in folder.
        levels.push_back(std::move(programs));
    }
    return levels;
}

// Compares without regard to case, so "C:\Hosts" finds a kind recorded for "c:\hosts"; the first
// match wins, and an unknown folder gives nullopt.
std::optional<PluginKind> earlierKind(const InstallSettings& s, const std::string& folder) {
    for (const auto& [dir, kind] : s.earlierKinds)
        if (lstrcmpiA(dir.c_str(), folder.c_str()) == 0) return kind;
    return std::nullopt;
}

// Lent to the dialog while it runs. hosts and choices grow together, so one row index serves both;
// hosts maps it back to the folder's index in the settings.
struct KindRows {
    InstallSettings* settings;
    std::vector<int> hosts;  // the host folder of each shown row
    std::vector<KindChoice> choices;
};

// Rows count from zero: the third row's controls, row 2, have the first row's ids plus 20.
int rowId(int base, size_t row) { return base + kRowStep * static_cast<int>(row); }

// The dialog ends below the last shown row: the note and the buttons move
// up by the rows left out, and the window shrinks by as much.
void fitToRows(HWND dialog, size_t shown) {
    // With one row shown the cut is 32 * 3 = 96 dialog units, which MapDialogRect turns into
    // pixels for this dialog's font; with four rows it is 0 and nothing moves.
    RECT step{0, 0, 0, kRowHeight * static_cast<LONG>(4 - shown)};
    MapDialogRect(dialog, &step);
    if (step.bottom <= 0) return;
    for (int id : {IDC_KINDS_NOTE, IDOK, IDCANCEL}) {
        HWND control = GetDlgItem(dialog, id);
        RECT r;
        GetWindowRect(control, &r);
        // GetWindowRect gives screen coordinates, but a child control is placed in its parent's
        // client coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(control, nullptr, r.left, r.top - step.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    RECT frame;
    GetWindowRect(dialog, &frame);
    // Moving the top down by half the cut keeps the window's centre where it was.
    SetWindowPos(dialog, nullptr, frame.left, frame.top + step.bottom / 2, frame.right - frame.left,
                 frame.bottom - frame.top - step.bottom, SWP_NOZORDER);
}

INT_PTR CALLBACK kindsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* rows = reinterpret_cast<KindRows*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        rows = reinterpret_cast<KindRows*>(lParam);
        // Later messages do not bring this pointer, so it is kept in the dialog's own slot, from
        // which the top of this procedure fetches it.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        for (size_t row = 0; row < 4; ++row) {
            // Shown rows are packed: with only folders 0 and 2 set, row 1 shows folder 2 and is
            // labelled "Directory 3:".
            bool shown = row < rows->hosts.size();
            for (int base : {IDC_KIND1_LABEL, IDC_KIND1_FOLDER, IDC_KIND1_CHOICE, IDC_KIND1_REASON})
                ShowWindow(GetDlgItem(dialog, rowId(base, row)), shown ? SW_SHOW : SW_HIDE);
            if (!shown) continue;
            int host = rows->hosts[row];
            std::string label = "Directory &" + std::to_string(host + 1) + ":";
            SetDlgItemTextA(dialog, rowId(IDC_KIND1_LABEL, row), label.c_str());
            SetDlgItemTextA(dialog, rowId(IDC_KIND1_FOLDER, row), rows->settings->hostDirs[host].c_str());
            HWND combo = GetDlgItem(dialog, rowId(IDC_KIND1_CHOICE, row));
            // The order of the two entries matters: index 1 means 64-bit here and when OK reads
            // the choice.
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("32-bit plug-in"));
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("64-bit plug-in"));
            SendMessageA(combo, CB_SETCURSEL, rows->choices[row].kind == PluginKind::Bits64 ? 1 : 0, 0);
            SetDlgItemTextA(dialog, rowId(IDC_KIND1_REASON, row), rows->choices[row].reason.c_str());
        }
        fitToRows(dialog, rows->hosts.size());
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            for (size_t row = 0; row < rows->hosts.size(); ++row) {
                // No selection gives CB_ERR, which is not 1 and so counts as 32-bit.
                LRESULT chosen = SendDlgItemMessageA(dialog, rowId(IDC_KIND1_CHOICE, row), CB_GETCURSEL, 0, 0);
                rows->settings->hostKinds[rows->hosts[row]] = chosen == 1 ? PluginKind::Bits64 : PluginKind::Bits32;
            }
            EndDialog(dialog, 1);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

bool windowsRuns64Bit() {
#ifdef _WIN64
    return true;  // a 64-bit build of setup runs on nothing else
#else
    BOOL wow64 = FALSE;
    // A 32-bit setup runs under WOW64 only on 64-bit Windows; a failed call counts as 32-bit
    // Windows.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

bool choosePluginKinds(InstallSettings& s, bool windows64, bool have64, std::vector<std::string>& notes) {
    KindRows rows{&s, {}, {}};
    std::vector<std::string> refused;
    for (int host = 0; host < 4; ++host) {
        s.hostKinds[host] = PluginKind::Bits32;
        if (s.hostDirs[host].empty()) continue;
        std::vector<std::vector<ProgramFound>> levels = programsAround(s.hostDirs[host]);
        KindContext context{windows64, have64, earlierKind(s, s.hostDirs[host])};
        KindChoice choice = choosePluginKind(s.hostDirs[host], levels, context);
        s.hostKinds[host] = choice.kind;
        // choice.kind already allows for what can be installed, so the programs are asked again on
        // their own to learn whether they point to a 64-bit host.
        std::optional<KindChoice> programs = kindFromPrograms(levels);
        if (programs && programs->kind == PluginKind::Bits64 && choice.kind == PluginKind::Bits32 &&
            !(windows64 && have64))
            refused.push_back(s.hostDirs[host] + " got the 32-bit plug-in, though " + programs->reason + ": " +
                              choice.reason + ".");
        rows.hosts.push_back(host);
        rows.choices.push_back(choice);
    }
    // refused can hold entries only when one of the first two conditions is true, so no note is
    // lost when the dialog runs instead.
    if (!windows64 || !have64 || rows.hosts.empty()) {
        notes.insert(notes.end(), refused.begin(), refused.end());
        return true;
    }
    return DialogBoxParamA(GetModuleHandleA(nullptr), "FPLUGINS", nullptr, kindsProc,
                           reinterpret_cast<LPARAM>(&rows)) == 1;
}

}  // namespace tessel
