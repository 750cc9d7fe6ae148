// make_demos: builds the sample filter package from a list of example
// filters. Each is compiled here, given the controls the list names, and
// stored as a complete module file in one record of the package.
//
//   make_demos LIST OUT.tsd
//
// Exit status 0 written, 1 a filter failed to compile or break the package's
// limits, 2 bad usage or an unreadable list or source.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile_driver.h"
#include "files/definition_file.h"
#include "files/platform/safe_file.h"
#include "files/source_text_file.h"
#include "setup/sample_package.h"

namespace tessel {
namespace {

constexpr const char* kUsage =
    "usage: make_demos LIST OUT.tsd\n"
    "Compiles the filters that LIST names (sources relative to LIST's folder)\n"
    "and writes them as the sample filter package OUT.tsd.\n";

// Collects the compiler's errors for one message on failure.
class CollectingSink : public CompilerMessageSink {
public:
    // Nothing to clear: buildModule makes a new sink for each filter.
    void clearList() override {}
    void addListLine(const CompileMessage& message) override {
        // Other kinds of message are dropped, so a filter that compiles with them stays silent.
        if (message.kind == MessageKind::Error) errors += "  " + message.listLine + "\n";
    }
    void showErrorBox(const std::string& boxText, int, int) override { errors += "  " + boxText; }
    std::string errors;
};

// Words separated by blanks; "double quotes" hold blanks.
std::vector<std::string> splitWords(const std::string& line) {
    // The line slider 1 "Edge width" 0 255 128 gives six words, the third being Edge width without
    // its quotes. A carriage return counts as a blank, so lists with CR LF line ends read the
    // same.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string word;
        // A quote is special only at the start of a word, and "" gives an empty word. Without a
        // closing quote the word runs to the end of the line, and i then ends up past it, which
        // the loop condition allows for.
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) end = line.size();
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

void copyText(char* field, size_t size, const std::string& text) {
    // Clears the whole field, so that no bytes of an earlier, longer text remain behind the new
    // one. The copy then leaves the last byte zero: a field of 4 takes "abc" from "abcdef".
    std::memset(field, 0, size);
    std::strncpy(field, text.c_str(), size - 1);
}

struct Entry {
    std::string name, source, description;
    struct Slider {
        int k, lo, hi, value;
        std::string label;
    };
    // Slider and check box numbers are kept as the list gives them, counted from 1. When a number
    // occurs twice in one entry, buildModule applies both in order and the later one wins.
    std::vector<Slider> sliders;
    std::vector<std::pair<int, std::string>> checks;
};

// A filter line opens an entry, and the lines after it fill that entry until the next filter line.
// Reading stops at the first bad line with its file and line number in error; entries read before
// it stay in the vector. A list without any filter line succeeds with no entries if it holds just
// blank lines and comments.
bool parseList(const std::string& path, std::vector<Entry>& entries, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> w = splitWords(line);
        // The test for no words must come first, as w[0] would not exist. A # starts a comment
        // only at the beginning of the first word.
        if (w.empty() || w[0][0] == '#') continue;
        std::string where = path + ":" + std::to_string(number) + ": ";
        auto integer = [&](const std::string& text, int& value) {
            char* end = nullptr;
            value = static_cast<int>(std::strtol(text.c_str(), &end, 10));
            // The whole word must be a number: "12x" stops at the x and fails. The empty word
            // needs its own test, since strtol stops at its terminator, which looks like success.
            return !text.empty() && *end == 0;
        };
        if (w[0] == "filter" && w.size() == 3) {
            entries.push_back(Entry{w[1], w[2], "", {}, {}});
            continue;
        }
        // Without an entry, entries.back() below would be undefined.
        if (entries.empty()) {
            error = where + "the list must start with a filter line";
            return false;
        }
        Entry& e = entries.back();
        Entry::Slider s{};
        int n = 0;
        // The word count is tested before the words are used, and the number's range last, once it
        // has been parsed. buildModule relies on that range when it turns the number into an array
        // index.
        if (w[0] == "slider" && w.size() == 6 && integer(w[1], s.k) && integer(w[3], s.lo) && integer(w[4], s.hi) &&
            integer(w[5], s.value) && s.k >= 1 && s.k <= kSliderCount) {
            s.label = w[2];
            e.sliders.push_back(s);
        } else if (w[0] == "check" && w.size() == 3 && integer(w[1], n) && n >= 1 && n <= 3) {
            e.checks.emplace_back(n, w[2]);
        } else if (w[0] == "description" && w.size() == 2) {
            e.description = w[1];
        } else {
            error = where + "not a filter, slider, check or description line";
            return false;
        }
    }
    return true;
}

// The module file of one entry, compiled from its source.
bool buildModule(const Entry& e, const std::string& folder, std::vector<uint8_t>& module, std::string& error) {
    // One object serves all calls, so it is reset at once; otherwise settings of the previous
    // filter could end up in the next module.
    static FilterState state;
    state = FilterState{};
    FilterDefinition& def = state.definition;
    resetDefinition(def, state.customCoordinates);
    std::string path = folder + e.source;
    if (readSourceFile(path.c_str(), def, kSourceTextLimit, error) != SourceRead::Read) return false;
    CollectingSink sink;
    if (CompileFilter(state, sink) != 0) {
        error = path + ": the filter does not compile:\n" + sink.errors;
        return false;
    }
    // From here on the list decides about the controls, after the source has been read and
    // compiled: all sliders and check boxes are switched off, and those the entry names are
    // switched on again.
    for (int k = 0; k < kSliderCount; ++k) def.controls[k].enabled = 0;
    for (int n = 1; n <= 3; ++n) def.controls[checkBoxSlot(n)].enabled = 0;
    // Covers the check boxes as well. The loop over the checks sets no value, so a listed check
    // box starts at 0.
    for (int k = 0; k < kControlSlotCount; ++k) def.defaultValues[k] = 0;
    for (const Entry::Slider& s : e.sliders) {
        // The list counts sliders from 1 and the arrays from 0: slider 1 uses controls[0] and
        // defaultValues[0].
        ControlSlot& slot = def.controls[s.k - 1];
        copyText(slot.label, sizeof slot.label, s.label);
        slot.enabled = 1;
        slot.lo = s.lo;
        slot.hi = s.hi;
        def.defaultValues[s.k - 1] = s.value;
    }
    for (const auto& [n, label] : e.checks) {
        ControlSlot& slot = def.controls[checkBoxSlot(n)];
        copyText(slot.label, sizeof slot.label, label);
        slot.enabled = 1;
    }
    copyText(def.filterName, sizeof def.filterName, e.name);
    copyText(def.groupName, sizeof def.groupName, "Tessaline samples");
    copyText(def.description, sizeof def.description, e.description);
    // Encoded last, as the module must contain the controls and texts set above.
    module = encodeDefinitionFile(DefinitionFileKind::Module, def);
    return true;
}

int run(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string list = argv[1];
    size_t cut = list.find_last_of("/\\");
    // Keeps the separator, so that a source name can simply be appended: demos/list.txt gives
    // demos/. A list named without a folder gives the empty text, and sources are then looked up
    // from the current folder.
    std::string folder = cut == std::string::npos ? "" : list.substr(0, cut + 1);
    std::vector<Entry> entries;
    std::string error;
    if (!parseList(list, entries, error)) {
        std::fprintf(stderr, "make_demos: %s\n", error.c_str());
        return 2;
    }
    std::vector<SampleRecord> records;
    for (const Entry& e : entries) {
        SampleRecord record;
        record.name = e.name;
        // The first filter that fails ends the run. Nothing has been written by then, so an
        // existing package stays as it was.
        if (!buildModule(e, folder, record.module, error)) {
            std::fprintf(stderr, "make_demos: %s\n", error.c_str());
            return 1;
        }
        records.push_back(std::move(record));
    }
    std::vector<uint8_t> bytes;
    // The package is built completely in memory, so a record that the format refuses is also
    // noticed before the output file is touched.
    if (!encodeSamplePackage(records, bytes, error)) {
        std::fprintf(stderr, "make_demos: %s\n", error.c_str());
        return 1;
    }
    if (!writeFileSafely(argv[2], bytes.data(), bytes.size(), WriteMode::Replace, error)) {
        std::fprintf(stderr, "make_demos: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace tessel

int main(int argc, char** argv) { return tessel::run(argc, argv); }
