#include "compiler/syntax_explanation.h"

#include <initializer_list>
#include <string_view>

#include "parser.hpp"

namespace tessel {
namespace {

std::string_view textOf(const CompilerState& cs, const SourceSpan& span) {
    if (!span.known() || span.end <= span.begin) return {};
    return {cs.source + span.begin, static_cast<size_t>(span.end - span.begin)};
}

// The pieces one after the other. Appending, rather than "text" + string,
// keeps GCC's -O3 from a false overlap warning on the insertion at the front.
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text.append(piece);
    return text;
}

bool isName(int token) { return token == TK_VARIABLE || token == TK_FUNCTION || token == TK_LABEL; }

// How a found token is named: "end of the text", "name 'x'", "number 12",
// or its text in quotes.
std::string describeFound(const CompilerState& cs, int token, const SyntaxNode& value) {
    std::string_view text = textOf(cs, value.span);
    if (token == TK_END || text.empty()) return "end of the text";
    if (isName(token)) return joined({"name '", text, "'"});
    if (token == TK_NUMBER && text[0] >= '0' && text[0] <= '9') return joined({"number ", text});
    return joined({"'", text, "'"});
}

// How an expected token is named, or "" for one not worth naming.
std::string describeExpected(const std::string& name) {
    if (name == "NUMBER") return "a number";
    if (name == "VARIABLE" || name == "FUNCTION") return "a name";
    if (name == "LABEL") return "a label";
    if (name == "END") return "the end of the text";
    if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"'))
        return joined({"'", std::string_view(name).substr(1, name.size() - 2), "'"});
    if (!name.empty() && name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos) {
        std::string keyword = name;
        for (char& c : keyword)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return joined({"'", keyword, "'"});
    }
    return "";  // the parser's own symbols ("end of file", "error")
}

bool isOperatorBetween(const std::string& name) {
    static const char* const kOperators[] = {
        "'+'",    "'-'",    "'*'",    "'/'",    "'%'",    "'<'",    "'>'",    "\"<=\"", "\">=\"", "\"==\"",
        "\"!=\"", "\"&&\"", "\"||\"", "'&'",    "'|'",    "'^'",    "\"<<\"", "\">>\"", "'?'",    "','",
        "'='",    "\"+=\"", "\"-=\"", "\"*=\"", "\"/=\"", "\"&=\"", "\"|=\"", "\"^=\"", "\"++\"", "\"--\""};
    for (const char* op : kOperators)
        if (name == op) return true;
    return false;
}

// "a number, a name or '('", "an operator or ')'": an expression's leading
// operators go unnamed when a number may come, the operators between two
// values are named as one, and a long list is left out altogether.
std::string expectedList(const std::vector<std::string>& names) {
    bool numberExpected = false;
    for (const std::string& n : names) numberExpected |= n == "NUMBER";
    std::vector<std::string> parts;
    for (const std::string& n : names) {
        bool prefix = n == "'-'" || n == "'!'" || n == "'~'" || n == "\"++\"" || n == "\"--\"";
        if (numberExpected && prefix) continue;
        std::string part = isOperatorBetween(n) ? "an operator" : describeExpected(n);
        bool seen = false;
        for (const std::string& p : parts) seen |= p == part;
        if (!part.empty() && !seen) parts.push_back(part);
    }
    constexpr size_t kMostNamed = 6;
    if (parts.empty() || parts.size() > kMostNamed) return "";
    std::string list = parts[0];
    for (size_t k = 1; k < parts.size(); ++k) list += (k + 1 == parts.size() ? " or " : ", ") + parts[k];
    return list;
}

bool isTypeName(std::string_view name) {
    static const char* const kTypeNames[] = {"int",    "float", "double", "char", "long",  "short", "unsigned",
                                             "signed", "bool",  "void",   "auto", "const", "var",   "let"};
    for (const char* t : kTypeNames)
        if (name == t) return true;
    return false;
}

bool isDigitAt(const CompilerState& cs, int pos) { return cs.source[pos] >= '0' && cs.source[pos] <= '9'; }

// The string from its opening quote to its closing one on the same line.
SourceSpan stringSpan(const CompilerState& cs, const SourceSpan& quote) {
    char mark = cs.source[quote.begin];
    int end = quote.end;
    while (cs.source[end] != '\0' && cs.source[end] != '\n' && cs.source[end] != '\r' && cs.source[end] != mark) ++end;
    if (cs.source[end] == mark) ++end;
    return {quote.begin, end, quote.begin};
}

}  // namespace

ExplainedSyntaxError ExplainSyntaxError(const CompilerState& cs, const std::vector<std::string>& expectedNames) {
    const int found = cs.previousToken;
    const SyntaxNode& value = cs.lookahead;
    const SyntaxNode& before = cs.tokenBefore;
    const bool hasBefore = cs.tokenBeforeCode >= 0 && before.span.known();
    std::string_view beforeText = hasBefore ? textOf(cs, before.span) : std::string_view{};

    if (found == '(' && hasBefore && cs.tokenBeforeCode == TK_VARIABLE && before.kind == kNodeUserVariable)
        return {
            joined({"unknown function '", beforeText, "' - the functions are listed in the manual's function page"}),
            before.span};
    if (found == '.' && ((hasBefore && cs.tokenBeforeCode == TK_NUMBER) || isDigitAt(cs, value.span.end))) {
        SourceSpan number = value.span;
        if (hasBefore && cs.tokenBeforeCode == TK_NUMBER) number.begin = before.span.begin;
        while (isDigitAt(cs, number.end)) ++number.end;
        return {"numbers are whole numbers: write 3 * r / 10 for 0.3 * r", number};
    }
    if (found == TK_VARIABLE && hasBefore && cs.tokenBeforeCode == TK_VARIABLE && isTypeName(beforeText))
        return {joined({"'", beforeText,
                        "' is not needed: a name becomes a variable where it is first used, and every variable "
                        "holds a whole number"}),
                before.span};
    if (found == TK_MOD_ASSIGN) return {"the language has no '%=': write x = x % n for x %= n", value.span};
    if (found == '"' || found == '\'')
        return {"the language has no strings: every value is a whole number", stringSpan(cs, value.span)};

    std::string detail = joined({"unexpected ", describeFound(cs, found, value)});
    if (hasBefore) detail += joined({" after '", beforeText, "'"});
    std::string expected = expectedList(expectedNames);
    // "a < b < c": that another operator may come says nothing here.
    std::string foundText(textOf(cs, value.span));
    bool foundOperator =
        isOperatorBetween(joined({"'", foundText, "'"})) || isOperatorBetween(joined({"\"", foundText, "\""}));
    if (foundOperator && expected == "an operator") expected.clear();
    if (!expected.empty()) detail += joined({", expecting ", expected});
    // The end of the text is pointed at just after the last token.
    SourceSpan where = value.span;
    if (found == TK_END && hasBefore) where = {before.span.end, before.span.end, before.span.end};
    return {detail, where};
}

}  // namespace tessel
