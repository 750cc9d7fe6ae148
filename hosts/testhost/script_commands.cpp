// The story commands' handlers and their table. Each handler gets the words
// after its command, already counted against the table, and plays them
// through the runner's waits; a failure leaves its reason in error.
#include "hosts/testhost/script_commands.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "cli/image_files.h"
#include "hosts/testhost/control_names.h"
#include "hosts/testhost/host_services.h"
#include "hosts/testhost/input_sync.h"
#include "hosts/testhost/window_capture.h"

namespace tessel::testhost {
namespace {

// The silence in milliseconds that wait-quiet asks for when the story gives no number.
constexpr DWORD kDefaultQuietMs = 1500;

// The buffer starts as zeros, so a control that does not answer within five seconds reads as an
// empty text. A text longer than 1023 characters comes back cut to that length.
std::string windowText(HWND window) {
    char text[1024] = {};
    // Another thread's control: WM_GETTEXT goes to its thread, so it must not hang on a busy host.
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &length);
    return text;
}

// Shift and Ctrl held for the host thread: the key state is shared while the
// two threads' input is attached, so GetKeyState there sees it.
class HeldKeys {
public:
    // With no keys this does nothing, so a handler can declare one whether or not the story named
    // modifiers. The threads are attached before the keys are set, because SetKeyboardState
    // changes the calling thread's key table and the host thread shares that table only while
    // attached.
    HeldKeys(const std::vector<BYTE>& keys) : keys_(keys) {
        if (keys_.empty()) return;
        attached_ = AttachThreadInput(GetCurrentThreadId(), inputSync().hostThread(), TRUE) != 0;
        set(0x80);
    }
    // The keys are released before the threads part, or the host thread could be left with them
    // down. A handler that ends in "return r.settle(error)" finishes that wait before this runs,
    // so the keys stay held while the posted messages are played.
    ~HeldKeys() {
        if (keys_.empty()) return;
        set(0);
        if (attached_) AttachThreadInput(GetCurrentThreadId(), inputSync().hostThread(), FALSE);
    }
    // A copy would release the keys and detach the threads a second time.
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    // Reads the whole table and writes it back, so keys that are not in keys_ keep their state.
    // The high bit, 0x80, marks a key as down.
    void set(BYTE state) {
        BYTE keyboard[256];
        GetKeyboardState(keyboard);
        for (BYTE key : keys_) keyboard[key] = state;
        SetKeyboardState(keyboard);
    }
    std::vector<BYTE> keys_;
    bool attached_ = false;
};

// "shift", "ctrl", "shift+ctrl": the keys to hold and the MK_ flags for mouse messages.
bool parseModifiers(const std::string& word, std::vector<BYTE>& keys, WPARAM& flags) {
    size_t start = 0;
    // The test is <= so that an empty word, or the empty part after a last plus, is still looked
    // at and refused. For "shift+" the second turn starts at 6, equal to the size, and finds an
    // empty part.
    while (start <= word.size()) {
        size_t end = word.find('+', start);
        std::string part = word.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "shift") {
            // Both the general and the left-hand code are set, since code may ask GetKeyState for
            // either one.
            keys.insert(keys.end(), {VK_SHIFT, VK_LSHIFT});
            flags |= MK_SHIFT;
        } else if (part == "ctrl") {
            keys.insert(keys.end(), {VK_CONTROL, VK_LCONTROL});
            flags |= MK_CONTROL;
        } else {
            return false;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

struct NamedCode {
    const char* name;
    long code;
};

// The codes a trackbar sends its parent in the low word of WM_HSCROLL or WM_VSCROLL.
constexpr NamedCode kTrackbarCodes[] = {
    {"line-up", TB_LINEUP},
    {"line-down", TB_LINEDOWN},
    {"page-up", TB_PAGEUP},
    {"page-down", TB_PAGEDOWN},
    {"thumb-position", TB_THUMBPOSITION},
    {"thumb-track", TB_THUMBTRACK},
    {"top", TB_TOP},
    {"bottom", TB_BOTTOM},
    {"end-track", TB_ENDTRACK},
};

// Keys with a name longer than one character; the keys command turns single characters into key
// codes with VkKeyScanA instead.
constexpr NamedCode kKeys[] = {
    {"left", VK_LEFT},     {"right", VK_RIGHT}, {"up", VK_UP},          {"down", VK_DOWN},     {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT}, {"home", VK_HOME},   {"end", VK_END},        {"enter", VK_RETURN},  {"escape", VK_ESCAPE},
    {"tab", VK_TAB},       {"space", VK_SPACE}, {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"f1", VK_F1},
};

// A word that is not in the table may still be a plain number, so a story can give a code the
// table has no name for.
bool lookup(const NamedCode* table, size_t count, const std::string& word, long& code) {
    for (size_t k = 0; k < count; ++k)
        if (word == table[k].name) {
            code = table[k].code;
            return true;
        }
    return parseStoryNumber(word, code);
}

// Each coordinate keeps its low 16 bits, so negative positions survive: -5 becomes 0xFFFB, which
// GET_X_LPARAM reads back as -5.
LPARAM point(long x, long y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Builds the lParam a real key press carries: a repeat count of 1, the scan code from bit 16 and,
// for the release, bits 30 and 31 for "was down" and "going up". Scan code 0x1C gives 0x001C0001
// and then 0xC01C0001. No WM_CHAR is posted; that is left to TranslateMessage in the receiving
// loop.
void postKey(HWND target, UINT vk) {
    UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    PostMessageA(target, WM_KEYDOWN, vk, LPARAM(1 | (scan << 16)));
    PostMessageA(target, WM_KEYUP, vk, LPARAM(1 | (scan << 16) | (3u << 30)));
}

// Checks the story's word before the state, so a mistyped expectation is reported as such and not
// as a wrong state.
bool expectFlag(const std::string& what, bool actual, const std::string& word, std::string& error) {
    long expected = 0;
    if (!parseStoryNumber(word, expected) || (expected != 0 && expected != 1)) {
        error = "wants 0 or 1, not '" + word + "'";
        return false;
    }
    if (actual == (expected == 1)) return true;
    error = what + " is " + (actual ? "1" : "0") + ", expected " + word;
    return false;
}

// Carries the wanted text into the window enumeration and the answer back out. It holds a
// reference, so the text must outlive the search; findChildWithText keeps both on its stack for
// the whole call.
struct TextSearch {
    const std::string& text;
    bool found = false;
};

// Returning FALSE ends the enumeration at the first match. The whole text must be equal; a part of
// it is no match.
BOOL CALLBACK matchText(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<TextSearch*>(param);
    if (windowText(child) != search->text) return TRUE;
    search->found = true;
    return FALSE;
}

// EnumChildWindows also visits the children of children, so text inside nested panels is found.
// The answer is taken from search.found, as the function's own return value says nothing.
bool findChildWithText(HWND parent, const std::string& text) {
    TextSearch search{text};
    EnumChildWindows(parent, matchText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Prints hidden controls too, with a mark, and returns TRUE so that the enumeration goes on to the
// next one.
BOOL CALLBACK printControl(HWND child, LPARAM) {
    char cls[64] = {};
    GetClassNameA(child, cls, sizeof cls);
    std::printf("control %d %s \"%s\"%s\n", GetDlgCtrlID(child), cls, windowText(child).c_str(),
                IsWindowVisible(child) ? "" : " (hidden)");
    return TRUE;
}

// With a null rectangle GetUpdateRect just tells whether there is an update region and leaves it
// in place. Hidden children are passed over because they get no paint, and waiting for one would
// use up the time limit.
BOOL CALLBACK childNeedsPaint(HWND child, LPARAM param) {
    if (!IsWindowVisible(child) || !GetUpdateRect(child, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
}

// Whether the window or one of its visible children has a part still to paint.
bool needsPaint(HWND window) {
    bool pending = GetUpdateRect(window, nullptr, FALSE) != 0;
    // The children are asked only when the window itself has nothing left to paint; the callback
    // writes its answer straight into pending.
    if (!pending) EnumChildWindows(window, childNeedsPaint, reinterpret_cast<LPARAM>(&pending));
    return pending;
}

// Word k as a number.
bool number(const Words& a, size_t k, std::string& error, long& value) {
    // There is no check of k here: the caller must know that the word exists, from the table's
    // least count or from its own test of a.size().
    if (parseStoryNumber(a[k], value)) return true;
    error = "'" + a[k] + "' is not a number";
    return false;
}

// Word k, when there is one, as the keys to hold.
bool modifiers(const Words& a, size_t k, std::string& error, std::vector<BYTE>& keys, WPARAM& flags) {
    // A missing word is a success with no keys and no flags, which HeldKeys then takes as nothing
    // to hold.
    if (k >= a.size() || parseModifiers(a[k], keys, flags)) return true;
    error = "'" + a[k] + "' is not shift, ctrl or shift+ctrl";
    return false;
}

}  // namespace

// The handlers, one for each command (or a few alike); friends of the runner
// for its waits and its state.
struct ScriptCommands {
    static bool timeout(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool windowOrGone(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool idle(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool echo(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool setText(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool type(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool click(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool slide(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool command(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool keys(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool select(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool mouse(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool drag(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool waitQuiet(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectText(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectTextLength(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectChecked(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectEnabled(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectVisible(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectWindowText(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectSelection(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectFocus(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectList(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectPixel(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool listControls(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool stopwatch(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectElapsedBelow(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool resetCounts(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool count(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool colour(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool expectPicker(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool screenshot(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
    static bool until(ScriptRunner& r, const std::string& command, const Words& a, std::string& error);
};

bool ScriptCommands::timeout(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    long v1 = 0;
    if (!number(a, 0, error, v1)) return false;
    // The new limit stays in the runner and holds for the commands that follow, until another
    // timeout command.
    r.timeoutMs_ = static_cast<DWORD>(v1);
    return true;
}

// Serves two commands: "window" and "gone" make the same wait, told apart by the flag passed to
// waitFor. A given MS counts for this wait alone and leaves the runner's limit as it was.
bool ScriptCommands::windowOrGone(ScriptRunner& r, const std::string& c, const Words& a, std::string& error) {
    long v1 = 0;
    if (a.size() == 2 && !number(a, 1, error, v1)) return false;
    return r.waitFor(a[0], c == "window", a.size() == 2 ? static_cast<DWORD>(v1) : r.timeoutMs_, error);
}

bool ScriptCommands::idle(ScriptRunner& r, const std::string&, const Words&, std::string& error) {
    return r.settle(error);
}

bool ScriptCommands::echo(ScriptRunner&, const std::string&, const Words& a, std::string&) {
    std::string text;
    for (const std::string& word : a) text += (text.empty() ? "" : " ") + word;
    std::printf("%s\n", text.c_str());
    // Flushed at once so that the line comes out in its place when the output goes to a file or a
    // pipe.
    std::fflush(stdout);
    return true;
}

bool ScriptCommands::setText(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    DWORD_PTR ignored = 0;
    // Sent and not posted, because the control has to copy the text while the pointer is still
    // good. A zero result means that the message failed or timed out; the control's own answer
    // goes to ignored.
    if (!SendMessageTimeoutA(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a[1].c_str()), SMTO_NORMAL, r.timeoutMs_,
                             &ignored)) {
        error = "the control did not take the text";
        return false;
    }
    return r.settle(error);
}

bool ScriptCommands::type(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    // A user clicks at the end of the text first.
    PostMessageA(target, EM_SETSEL, 0x7FFF, 0x7FFF);
    // The loop variable is unsigned so that characters from 0x80 up reach the control as 128 to
    // 255 and are not sign-extended.
    for (unsigned char ch : a[1]) PostMessageA(target, WM_CHAR, ch, 1);
    return r.settle(error);
}

bool ScriptCommands::click(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    std::vector<BYTE> keys;
    WPARAM flags = 0;
    // The word is checked before any key is held, so a wrong modifier fails without touching the
    // key state.
    if (!modifiers(a, 1, error, keys, flags)) return false;
    HeldKeys held(keys);
    // Posted, because a sent click would not return until its handler did, and a handler that
    // opens a modal dialog returns only once that dialog is closed.
    PostMessageA(target, BM_CLICK, 0, 0);
    return r.settle(error);
}

bool ScriptCommands::slide(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0, v2 = 0;
    if (!r.control(a[0], target, error)) return false;
    if (!lookup(kTrackbarCodes, std::size(kTrackbarCodes), a[1], v1)) {
        error = "'" + a[1] + "' is not a trackbar notification";
        return false;
    }
    if (a.size() == 3 && !number(a, 2, error, v2)) return false;
    // TBM_SETPOS moves the thumb without telling the parent, so the notification is posted
    // separately. The move goes first: a parent that answers by asking the trackbar for its
    // position then finds the new one.
    if (a.size() == 3) PostMessageA(target, TBM_SETPOS, TRUE, v2);
    // A vertical trackbar reports through WM_VSCROLL, a horizontal one through WM_HSCROLL. The
    // high word carries the position, or 0 when the story gives none.
    UINT message = (GetWindowLongPtrA(target, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    PostMessageA(GetParent(target), message, MAKEWPARAM(static_cast<WORD>(v1), static_cast<WORD>(v2)),
                 reinterpret_cast<LPARAM>(target));
    return r.settle(error);
}

bool ScriptCommands::command(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0;
    // The notification itself, posted to the dialog: what a plug-in that
    // peeks at its queue for WM_COMMAND finds there.
    if (!r.control(a[0], target, error)) return false;
    if (a.size() == 2 && !number(a, 1, error, v1)) return false;
    // Goes to the runner's current window, even when the control's direct parent is another one.
    // Without a second word the notification code is 0, which for a button is BN_CLICKED.
    PostMessageA(r.current_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), static_cast<WORD>(v1)),
                 reinterpret_cast<LPARAM>(target));
    return r.settle(error);
}

bool ScriptCommands::keys(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    for (size_t k = 1; k < a.size(); ++k) {
        std::string word = a[k];
        std::vector<BYTE> keys;
        WPARAM flags = 0;
        // The last plus parts the held keys from the key itself: "shift+ctrl+a" gives "shift+ctrl"
        // and "a". A plus with nothing after it does not split the word, so a lone "+" is the plus
        // key.
        size_t plus = word.rfind('+');
        if (plus != std::string::npos && plus + 1 < word.size()) {
            if (!parseModifiers(word.substr(0, plus), keys, flags)) {
                error = "'" + word + "': the keys to hold are shift, ctrl or shift+ctrl";
                return false;
            }
            word = word.substr(plus + 1);
        }
        long vk = 0;
        // The low byte of VkKeyScanA is the key; the high byte, the shift state the character
        // needs, is dropped. So "A" and "a" press the same key, and a story writes shift+a to hold
        // Shift. A single digit is the digit's key, while a longer number is taken by lookup as a
        // key code.
        if (word.size() == 1)
            vk = VkKeyScanA(word[0]) & 0xFF;
        else if (!lookup(kKeys, std::size(kKeys), word, vk)) {
            error = "'" + word + "' is not a key name";
            return false;
        }
        // Made anew for each word and destroyed at the end of its turn. Because the settle comes
        // before that, one word's modifiers are held for its own key and are gone before the next
        // key is posted.
        HeldKeys held(keys);
        postKey(target, static_cast<UINT>(vk));
        if (!r.settle(error)) return false;
    }
    return true;
}

bool ScriptCommands::select(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0;
    if (!r.control(a[0], target, error)) return false;
    // Any other third word is refused before the list is touched, so a misspelt "closed" is not
    // silently ignored.
    if (a.size() == 3 && a[2] != "closed") {
        error = "the third word is 'closed', not '" + a[2] + "'";
        return false;
    }
    DWORD_PTR index = 0;
    // A word that reads as a number is an index, so an entry whose text is itself a number has to
    // be chosen by its index. Other words must match a whole entry, though CB_FINDSTRINGEXACT
    // ignores case; the -1 starts the search at the top of the list.
    if (!parseStoryNumber(a[1], v1)) {
        SendMessageTimeoutA(target, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(a[1].c_str()), SMTO_NORMAL,
                            r.timeoutMs_, &index);
        // The result arrives unsigned, so it is cast back before the comparison with the negative
        // CB_ERR.
        if (LRESULT(index) == CB_ERR) {
            error = "the list has no entry \"" + a[1] + "\"";
            return false;
        }
        v1 = static_cast<long>(index);
    }
    // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause is
    // posted after it. Messages posted to one thread keep their order, so the parent's handler
    // finds the new selection already made.
    PostMessageA(target, CB_SETCURSEL, WPARAM(v1), 0);
    int id = GetDlgCtrlID(target);
    PostMessageA(GetParent(target), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(target));
    // "closed": the drop-down list closes on the choice, as the file
    // dialogs' type lists wait for before they take it.
    if (a.size() == 3)
        PostMessageA(GetParent(target), WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(target));
    return r.settle(error);
}

bool ScriptCommands::mouse(ScriptRunner& r, const std::string& c, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0, v2 = 0;
    if (!r.control(a[0], target, error)) return false;
    if (!number(a, 1, error, v1) || !number(a, 2, error, v2)) return false;
    std::vector<BYTE> keys;
    WPARAM flags = 0;
    if (!modifiers(a, 3, error, keys, flags)) return false;
    // Held from before the first message until the settle below is over, so the key state agrees
    // with the MK_ flags in the messages.
    HeldKeys held(keys);
    if (c == "move") {
        PostMessageA(target, WM_MOUSEMOVE, flags, point(v1, v2));
    } else {
        bool left = c == "left-click";
        // The move comes first, as with a real mouse, so code that follows the pointer knows the
        // position before the button goes down. The button's own flag is set in the down message
        // and missing from the up message, because there it is no longer held.
        PostMessageA(target, WM_MOUSEMOVE, flags, point(v1, v2));
        PostMessageA(target, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, flags | (left ? MK_LBUTTON : MK_RBUTTON),
                     point(v1, v2));
        PostMessageA(target, left ? WM_LBUTTONUP : WM_RBUTTONUP, flags, point(v1, v2));
    }
    return r.settle(error);
}

bool ScriptCommands::drag(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    if (!r.control(a[0], target, error)) return false;
    if (!number(a, 1, error, v1) || !number(a, 2, error, v2) || !number(a, 3, error, v3) || !number(a, 4, error, v4))
        return false;
    // The list starts with the left button, so HeldKeys has work to do even without modifiers, and
    // code that asks GetKeyState for the button during the drag sees it down.
    std::vector<BYTE> keys{VK_LBUTTON};
    WPARAM flags = 0;
    if (!modifiers(a, 5, error, keys, flags)) return false;
    HeldKeys held(keys);
    PostMessageA(target, WM_MOUSEMOVE, flags, point(v1, v2));
    PostMessageA(target, WM_LBUTTONDOWN, flags | MK_LBUTTON, point(v1, v2));
    constexpr long kSteps = 8;
    // Multiplying before dividing spreads the rounding over the steps and lands the last one
    // exactly on the end point. From 10 to 30 the positions are 12, 15, 17, 20, 22, 25, 27 and 30.
    for (long k = 1; k <= kSteps; ++k)
        PostMessageA(target, WM_MOUSEMOVE, flags | MK_LBUTTON,
                     point(v1 + (v3 - v1) * k / kSteps, v2 + (v4 - v2) * k / kSteps));
    PostMessageA(target, WM_LBUTTONUP, flags, point(v3, v4));
    return r.settle(error);
}

bool ScriptCommands::waitQuiet(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    long v1 = 0;
    if (a.size() == 1 && !number(a, 0, error, v1)) return false;
    DWORD quiet = a.size() == 1 ? static_cast<DWORD>(v1) : kDefaultQuietMs;
    DWORD start = GetTickCount();
    HostServices& host = HostServices::instance();
    for (;;) {
        DWORD now = GetTickCount();
        // Silence is counted from the later of the two times, so a pause from before the latest
        // input does not satisfy the wait.
        DWORD last = std::max<DWORD>(host.lastActivity, r.lastInput_);
        // The difference is compared as a signed number because last may be later than now: 1000 -
        // 1005 is then -5, where unsigned arithmetic would give a huge number and end the wait at
        // once. The idle check is made only after the silence has been long enough.
        if (int32_t(now - last) >= int32_t(quiet) && inputSync().waitIdle(r.timeoutMs_, r.pluginDone_)) return true;
        // The quiet time is added to the limit because even a wait that goes well has to sit
        // through it. With a timeout of 3000 and no MS the wait gives up after 4500 ms.
        if (now - start >= r.timeoutMs_ + quiet) {
            error = "the preview was still drawing after " + std::to_string(r.timeoutMs_ + quiet) + " ms";
            return false;
        }
        Sleep(kPollMs);
    }
}

bool ScriptCommands::expectText(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    // Compared exactly, case and blanks included, with what windowText could read.
    std::string actual = windowText(target);
    if (actual == a[1]) return true;
    error = "control " + a[0] + " shows \"" + actual + "\", expected \"" + a[1] + "\"";
    return false;
}

bool ScriptCommands::expectTextLength(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0;
    // For texts longer than a story line holds comfortably (a licence shown whole).
    if (!r.control(a[0], target, error) || !number(a, 1, error, v1)) return false;
    DWORD_PTR length = 0;
    SendMessageTimeoutA(target, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, r.timeoutMs_, &length);
    if (long(length) == v1) return true;
    error = "control " + a[0] + " holds " + std::to_string(length) + " characters, expected " + a[1];
    return false;
}

bool ScriptCommands::expectChecked(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    DWORD_PTR state = 0;
    SendMessageTimeoutA(target, BM_GETCHECK, 0, 0, SMTO_NORMAL, r.timeoutMs_, &state);
    // Just BST_CHECKED counts as 1; the grey third state of a three-state box counts as 0.
    return expectFlag("check state of " + a[0], state == BST_CHECKED, a[1], error);
}

bool ScriptCommands::expectEnabled(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    // Looks at the control's own state, so a disabled parent window does not make this 0.
    return expectFlag("enabled state of " + a[0], IsWindowEnabled(target) != 0, a[1], error);
}

bool ScriptCommands::expectVisible(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    // IsWindowVisible also looks at the parents, so a control marked visible on a hidden page
    // counts as 0.
    return expectFlag("visibility of " + a[0], IsWindowVisible(target) != 0, a[1], error);
}

bool ScriptCommands::expectWindowText(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    if (!r.current_) {
        error = "no window yet";
        return false;
    }
    // Needs no control ID, which suits texts whose control the story cannot name.
    if (findChildWithText(r.current_, a[0])) return true;
    error = "no control of the window shows \"" + a[0] + "\"";
    return false;
}

bool ScriptCommands::expectSelection(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0, v2 = 0;
    if (!r.control(a[0], target, error) || !number(a, 1, error, v1) || !number(a, 2, error, v2)) return false;
    DWORD start = 0, end = 0;
    DWORD_PTR ignored = 0;
    // The ends are read through the two pointers because the packed return value has just 16 bits
    // for each, too few for long texts.
    SendMessageTimeoutA(target, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end),
                        SMTO_NORMAL, r.timeoutMs_, &ignored);
    if (long(start) == v1 && long(end) == v2) return true;
    error = "control " + a[0] + " has " + std::to_string(start) + ".." + std::to_string(end) + " selected, expected " +
            a[1] + ".." + a[2];
    return false;
}

bool ScriptCommands::expectFocus(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    if (!r.control(a[0], target, error)) return false;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetFocus would tell the focus of the story's own thread, so the host thread's focus is asked
    // for by its ID.
    GetGUIThreadInfo(inputSync().hostThread(), &info);
    if (info.hwndFocus == target) return true;
    // With no focused window in that thread the message says control 0.
    error = "the focus is on control " + std::to_string(info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0) +
            ", expected " + a[0];
    return false;
}

// Serves expect-list and expect-list-count. Both read the whole list first, so a failure of either
// can show every entry it found.
bool ScriptCommands::expectList(ScriptRunner& r, const std::string& c, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0;
    bool count = c == "expect-list-count";
    if (!r.control(a[0], target, error) || !number(a, 1, error, v1)) return false;
    char cls[64] = {};
    GetClassNameA(target, cls, sizeof cls);
    // A control of any other class is asked with the list box messages.
    bool combo = lstrcmpiA(cls, "ComboBox") == 0;
    std::vector<std::string> entries;
    DWORD_PTR n = 0;
    SendMessageTimeoutA(target, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0, SMTO_NORMAL, r.timeoutMs_, &n);
    // The signed test stops a control that answers -1 for an error, which as an unsigned count
    // would be enormous.
    for (DWORD_PTR k = 0; k < n && LRESULT(n) > 0; ++k) {
        DWORD_PTR length = 0;
        SendMessageTimeoutA(target, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, k, 0, SMTO_NORMAL, r.timeoutMs_, &length);
        // One more than the reported length, for the terminating null that the control writes.
        std::string entry(static_cast<size_t>(length) + 1, '\0');
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(target, combo ? CB_GETLBTEXT : LB_GETTEXT, k, reinterpret_cast<LPARAM>(entry.data()),
                            SMTO_NORMAL, r.timeoutMs_, &ignored);
        // The reported length may be larger than the text, so the entry is cut at its first null;
        // otherwise the comparison below would fail on the extra nulls.
        entry.resize(std::char_traits<char>::length(entry.c_str()));
        entries.push_back(entry);
    }
    std::string listed;
    for (const std::string& entry : entries) listed += "\n  \"" + entry + "\"";
    if (count) {
        if (long(entries.size()) == v1) return true;
        error = "control " + a[0] + " holds " + std::to_string(entries.size()) + " entries, expected " + a[1] + ":" +
                listed;
        return false;
    }
    // The index is checked against both ends before use, so an index outside the list fails with
    // the listing.
    if (v1 >= 0 && size_t(v1) < entries.size() && entries[size_t(v1)] == a[2]) return true;
    error = "entry " + a[1] + " of control " + a[0] + " is not \"" + a[2] + "\"; it holds:" + listed;
    return false;
}

bool ScriptCommands::expectPixel(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    long v1 = 0, v2 = 0;
    if (!r.control(a[0], target, error)) return false;
    long rgb[3] = {};
    if (!number(a, 1, error, v1) || !number(a, 2, error, v2) || !number(a, 3, error, rgb[0]) ||
        !number(a, 4, error, rgb[1]) || !number(a, 5, error, rgb[2]))
        return false;
    // Waits for the host thread first, so that the picture is not taken in the middle of its work.
    if (!inputSync().waitIdle(r.timeoutMs_, r.pluginDone_)) {
        error = "the host thread stays busy";
        return false;
    }
    Image shot;
    if (!captureWindow(target, shot, error)) return false;
    // The position has to lie within the captured picture before its pixel is read. Positions
    // start at 0: in a control 100 pixels wide, 99 is the last column.
    if (v1 < 0 || v2 < 0 || v1 >= shot.width || v2 >= shot.height) {
        error = "the control is " + std::to_string(shot.width) + "x" + std::to_string(shot.height) + " pixels";
        return false;
    }
    const uint8_t* p = shot.at(static_cast<int32_t>(v1), static_cast<int32_t>(v2));
    if (p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2]) return true;
    error = "the pixel is " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    return false;
}

bool ScriptCommands::listControls(ScriptRunner& r, const std::string&, const Words&, std::string& error) {
    if (!r.current_) {
        error = "no window yet";
        return false;
    }
    EnumChildWindows(r.current_, printControl, 0);
    std::fflush(stdout);
    return true;
}

bool ScriptCommands::stopwatch(ScriptRunner& r, const std::string&, const Words&, std::string&) {
    r.stopwatch_ = GetTickCount();
    return true;
}

bool ScriptCommands::expectElapsedBelow(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    long v1 = 0;
    if (!number(a, 0, error, v1)) return false;
    // Unsigned subtraction stays right when the tick count wraps: 0x10 - 0xFFFFFFF0 gives 32 ms.
    DWORD elapsed = GetTickCount() - r.stopwatch_;
    if (elapsed < DWORD(v1)) return true;
    error = std::to_string(elapsed) + " ms since the stopwatch, expected below " + a[0];
    return false;
}

bool ScriptCommands::resetCounts(ScriptRunner&, const std::string&, const Words&, std::string&) {
    HostServices& host = HostServices::instance();
    // Sets pickerCalls to 0 as well, so a later expect-picker fails until the picker has been
    // opened again.
    host.advances = host.displays = host.pickerCalls = 0;
    return true;
}

bool ScriptCommands::count(ScriptRunner& r, const std::string& c, const Words& a, std::string& error) {
    long v1 = 0;
    if (!number(a, 1, error, v1)) return false;
    HostServices& host = HostServices::instance();
    // Reads the counter afresh at each call, which lets the loop below see it grow. An unknown
    // name gives -1 and is refused before any waiting starts.
    auto count = [&]() -> long {
        if (a[0] == "advances") return host.advances;
        if (a[0] == "displays") return host.displays;
        if (a[0] == "pickers") return host.pickerCalls;
        return -1;
    };
    if (count() < 0) {
        error = "counts are advances, displays or pickers, not '" + a[0] + "'";
        return false;
    }
    if (c == "wait-count") {  // until the count reaches N
        DWORD start = GetTickCount();
        // Reaching more than N also ends the wait, since the count may jump past N between two
        // looks; expect-count below wants exactly N.
        while (count() < v1) {
            if (GetTickCount() - start >= r.timeoutMs_) {
                error = a[0] + " is " + std::to_string(count()) + " after " + std::to_string(r.timeoutMs_) +
                        " ms, waiting for " + a[1];
                return false;
            }
            Sleep(kPollMs);
        }
        return true;
    }
    if (count() == v1) return true;
    error = a[0] + " is " + std::to_string(count()) + ", expected " + a[1];
    return false;
}

bool ScriptCommands::colour(ScriptRunner&, const std::string&, const Words& a, std::string& error) {
    long v1 = 0, v2 = 0, v3 = 0;
    PickerAnswer answer;
    // The table lets one to three words through, so the exact forms are checked here: the single
    // word "cancel" or three numbers. The numbers also turn the answer's cancel flag off.
    if (!(a.size() == 1 && a[0] == "cancel")) {
        if (a.size() != 3 || !number(a, 0, error, v1) || !number(a, 1, error, v2) || !number(a, 2, error, v3)) {
            // A bad number has already left its own message; a wrong count of words, as in "colour
            // 10 20", has not and gets the usage.
            if (error.empty()) error = "usage: colour R G B | cancel";
            return false;
        }
        answer.cancel = false;
        answer.rgb[0] = static_cast<uint8_t>(v1);
        answer.rgb[1] = static_cast<uint8_t>(v2);
        answer.rgb[2] = static_cast<uint8_t>(v3);
    }
    HostServices::instance().setPickerAnswer(answer);
    return true;
}

bool ScriptCommands::expectPicker(ScriptRunner&, const std::string&, const Words& a, std::string& error) {
    long v1 = 0, v2 = 0, v3 = 0;
    if (!number(a, 0, error, v1) || !number(a, 1, error, v2) || !number(a, 2, error, v3)) return false;
    PickerRequest request = HostServices::instance().lastPickerRequest();
    // Without this check a story would be comparing its colour with a request that no picker call
    // since the last reset-counts had made.
    if (HostServices::instance().pickerCalls == 0) {
        error = "the colour picker was not opened";
        return false;
    }
    const int16_t* got = request.components;
    if (got[0] != v1 || got[1] != v2 || got[2] != v3) {
        error = "the picker opened on " + std::to_string(got[0]) + " " + std::to_string(got[1]) + " " +
                std::to_string(got[2]);
        return false;
    }
    // The prompt is compared only when the story gives a fourth word.
    if (a.size() == 4 && request.prompt != a[3]) {
        error = "the picker's prompt is \"" + request.prompt + "\"";
        return false;
    }
    return true;
}

bool ScriptCommands::screenshot(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    HWND target = nullptr;
    target = r.current_;
    // "screen" is tested before the word is tried as a control, so it is never looked up as one.
    if (a.size() == 2 && a[1] == "screen")
        target = GetDesktopWindow();  // every window where it lies on the screen
    else if (a.size() == 2 && !r.control(a[1], target, error))
        return false;
    if (!target) {
        error = "no window yet";
        return false;
    }
    if (!r.waitIdle()) {
        error = "the host thread stays busy";
        return false;
    }
    // Another process paints when it gets round to it: have it paint now,
    // and wait until no part of the window waits for its paint.
    if (r.otherProcess_) {
        RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        DWORD start = GetTickCount();
        // When the time is up the loop simply ends and the picture is taken as the window then
        // stands; slow painting is no failure here.
        while (needsPaint(target) && GetTickCount() - start < r.timeoutMs_) {
            r.waitIdle();
            Sleep(kPollMs);
        }
    }
    Image shot;
    if (!captureWindow(target, shot, error)) return false;
    return saveImage(a[0].c_str(), shot, error);
}

// A check that the plug-in reaches on its own time (after a timer, say):
// played again until it holds or the time limit is up.
bool ScriptCommands::until(ScriptRunner& r, const std::string&, const Words& a, std::string& error) {
    const ScriptCommand* check = findScriptCommand(a[0]);
    // Only checks may be repeated: replaying a click or a key would send the input again at every
    // try. The prefix also shuts out "until" itself, so it cannot be nested.
    if (!check || a[0].rfind("expect-", 0) != 0) {
        error = "'" + a[0] + "' is no expect- check";
        return false;
    }
    Words args(a.begin() + 1, a.end());
    // The table's count for "until" covers its own words, so the words of the inner check are
    // counted here, before its handler indexes into them.
    if (args.size() < check->least || args.size() > check->most) {
        error = "usage: until " + a[0] + " " + check->usage;
        return false;
    }
    DWORD start = GetTickCount();
    for (;;) {
        // Each try starts with an empty message, so a success after failed tries leaves none
        // behind and a failure reports just the latest state.
        error.clear();
        if (check->handler(r, a[0], args, error)) return true;
        // Tested after the check, so the check is played at least once, however short the limit.
        if (GetTickCount() - start >= r.timeoutMs_) {
            error += " (still after " + std::to_string(r.timeoutMs_) + " ms)";
            return false;
        }
        Sleep(kPollMs);
    }
}

namespace {

// The commands in the order of the story language's description. Counts are
// of the words after the command, a last "nowait" left out.
constexpr ScriptCommand kCommands[] = {
    {"window", 1, 2, "CAPTION [MS]", &ScriptCommands::windowOrGone, false},
    {"gone", 1, 2, "CAPTION [MS]", &ScriptCommands::windowOrGone, false},
    {"timeout", 1, 1, "MS", &ScriptCommands::timeout, false},
    {"set-text", 2, 2, "ID TEXT", &ScriptCommands::setText, false},
    {"type", 2, 2, "ID TEXT", &ScriptCommands::type, false},
    {"click", 1, 2, "ID [shift|ctrl|shift+ctrl]", &ScriptCommands::click, false},
    {"slide", 2, 3, "ID CODE [POSITION]", &ScriptCommands::slide, false},
    {"command", 1, 2, "ID [NOTIFICATION]", &ScriptCommands::command, false},
    {"keys", 2, 64, "ID KEY...", &ScriptCommands::keys, false},
    {"select", 2, 3, "ID INDEX|TEXT [closed]", &ScriptCommands::select, false},
    {"left-click", 3, 4, "ID X Y [shift|ctrl|shift+ctrl]", &ScriptCommands::mouse, false},
    {"right-click", 3, 4, "ID X Y [shift|ctrl|shift+ctrl]", &ScriptCommands::mouse, false},
    {"move", 3, 4, "ID X Y [shift|ctrl|shift+ctrl]", &ScriptCommands::mouse, false},
    {"drag", 5, 6, "ID X0 Y0 X1 Y1 [shift|ctrl|shift+ctrl]", &ScriptCommands::drag, false},
    {"idle", 0, kAnyCount, "", &ScriptCommands::idle, false},
    {"wait-quiet", 0, 1, "[MS]", &ScriptCommands::waitQuiet, false},
    {"reset-counts", 0, kAnyCount, "", &ScriptCommands::resetCounts, false},
    {"expect-count", 2, 2, "advances|displays|pickers N", &ScriptCommands::count, false},
    {"wait-count", 2, 2, "advances|displays|pickers N", &ScriptCommands::count, false},
    {"stopwatch", 0, kAnyCount, "", &ScriptCommands::stopwatch, false},
    {"expect-elapsed-below", 1, 1, "MS", &ScriptCommands::expectElapsedBelow, false},
    {"expect-text", 2, 2, "ID TEXT", &ScriptCommands::expectText, true},
    {"expect-text-length", 2, 2, "ID LENGTH", &ScriptCommands::expectTextLength, true},
    {"expect-checked", 2, 2, "ID 0|1", &ScriptCommands::expectChecked, true},
    {"expect-enabled", 2, 2, "ID 0|1", &ScriptCommands::expectEnabled, true},
    {"expect-visible", 2, 2, "ID 0|1", &ScriptCommands::expectVisible, true},
    {"expect-window-text", 1, 1, "TEXT", &ScriptCommands::expectWindowText, true},
    {"expect-selection", 3, 3, "ID START END", &ScriptCommands::expectSelection, false},
    {"expect-focus", 1, 1, "ID", &ScriptCommands::expectFocus, false},
    {"expect-list", 3, 3, "ID INDEX TEXT", &ScriptCommands::expectList, false},
    {"expect-list-count", 2, 2, "ID N", &ScriptCommands::expectList, false},
    {"expect-pixel", 6, 6, "ID X Y R G B", &ScriptCommands::expectPixel, false},
    {"list-controls", 0, 0, "", &ScriptCommands::listControls, false},
    {"colour", 1, 3, "R G B | cancel", &ScriptCommands::colour, false},
    {"expect-picker", 3, 4, "R G B [PROMPT]", &ScriptCommands::expectPicker, false},
    {"screenshot", 1, 2, "FILE.png [ID|screen]", &ScriptCommands::screenshot, false},
    {"until", 1, kAnyCount, "expect-CHECK WORDS...", &ScriptCommands::until, false},
    {"echo", 0, kAnyCount, "", &ScriptCommands::echo, false},
};

}  // namespace

// Names must match exactly, case included. The pointer leads into the constant table, so it stays
// good for the whole run and must not be freed; an unknown name gives null, which callers have to
// test.
const ScriptCommand* findScriptCommand(const std::string& name) {
    for (const ScriptCommand& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

}  // namespace tessel::testhost
