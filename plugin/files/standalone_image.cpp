/*
 * Builds a standalone image along one of two paths, picked by the kind of block the template
 * holds. For a 32-bit template the filter's definition goes straight to makeStandalone. For a
 * 64-bit one, make64 reads the target from the template, compiles a copy of the filter for it and
 * hands the code to makeStandalone64. The first step that fails ends the build, with the reason in
 * `error` and a result that tells a refused filter from a refused template.
 */
#include "files/standalone_image.h"

#include <memory>

#include "compiler/compile_driver.h"
#include "files/template_file.h"

namespace tessel {
namespace {

// Keeps the compile's error lines, for the one message the caller shows.
class ErrorLines : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage& message) override {
        // Messages of other kinds are dropped, so a failed compile shows its errors alone.
        if (message.kind != MessageKind::Error) return;
        if (!text.empty()) text += "\n";
        text += message.listLine;
    }
    void showErrorBox(const std::string&, int, int) override {}
    std::string text;
};

ImageResult make64(const std::vector<uint8_t>& templateFile, const FilterState& filter, std::vector<uint8_t>& out,
                   std::string& error) {
    X64Abi abi;
    X64Layout layout;
    // This comes before the compile, which needs the abi and layout that the template's block
    // names.
    if (!readTemplateTarget(templateFile, abi, layout, error)) return ImageResult::NoTemplate;
    if (filter.definition.sourceText[0] == '\0') {
        error = "A 64-bit standalone filter is compiled from the filter's source text, and this filter has none.";
        return ImageResult::NotEmbeddable;
    }
    // A copy to compile: the caller's filter keeps its code as it is.
    auto scratch = std::make_unique<FilterState>(filter);
    auto code = std::make_unique<X64Code>();
    ErrorLines errors;
    if (CompileFilter(*scratch, errors, ForeignX64Target{abi, layout, *code}) != 0) {
        error = "The filter does not compile into 64-bit code:\n" + errors.text;
        return ImageResult::NotEmbeddable;
    }
    // The block has fixed room for code: a length equal to kCodeSize still fits, one byte more is
    // refused here, before encoding.
    if (code->length > block64::kCodeSize) {
        error = "The filter's 64-bit code is " + std::to_string(code->length) +
                " bytes long; a 64-bit standalone filter holds at most " + std::to_string(block64::kCodeSize) +
                " bytes of code.";
        return ImageResult::NotEmbeddable;
    }
    // The definition is the compiled copy's, the settings are those of the caller's filter.
    if (!makeStandalone64(templateFile, scratch->definition, filter.settings, *code, abi, layout, out, error))
        return ImageResult::NoTemplate;
    return ImageResult::Written;
}

}  // namespace

bool templateKind(const std::vector<uint8_t>& templateFile, BlockKind& kind, std::string& error) {
    TemplateAreas areas;
    if (!locateTemplateAreas(templateFile, areas, error)) return false;
    kind = areas.kind;
    return true;
}

ImageResult makeStandaloneImage(const std::vector<uint8_t>& templateFile, const FilterState& filter,
                                std::vector<uint8_t>& out, std::string& error) {
    BlockKind kind;
    if (!templateKind(templateFile, kind, error)) return ImageResult::NoTemplate;
    if (kind == BlockKind::X64) return make64(templateFile, filter, out, error);
    if (!makeStandalone(templateFile, filter.definition, filter.settings, out, error)) return ImageResult::NoTemplate;
    return ImageResult::Written;
}

}  // namespace tessel
