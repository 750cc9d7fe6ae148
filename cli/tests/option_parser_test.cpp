// The option parser of the tessel commands: argument lists and what comes of
// them (the options handed over, the positional arguments, or the one error
// that wins), the messages a command words its own way, what is printed, and
// the value parsers the commands share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/option_parser.h"

namespace tessel {
namespace {

using Outcome = ParsedArguments::Outcome;

// Runs parseArguments on short argument lists against a made-up command and checks the outcome,
// the error text and the calls its option handlers received. The demo command has four options
// that cover the ways a handler can answer: accept, refuse without words, or refuse with its own
// message. Further tests cover endParse and usageError, with their output streams and exit codes,
// and the shared value parsers parseLong and parseKeyed.
const char kDemoHelp[] = "usage: tessel demo IN [OUT] [options]\n";

// A command with an option of each kind; what the handlers were given goes
// into the log, in order.
struct Demo {
    // The handlers append here through the captured this, so a copied Demo would still write into
    // the log of the object it was copied from. The tests therefore build a fresh one in place and
    // hand out its syntax.
    std::string log;
    const char* name = nullptr;
    CommandSyntax syntax{
        .command = "tessel demo",
        .help = kDemoHelp,
        .options =
            {
                {"--flag", Takes::Nothing, "",
                 [this](const char* value, std::string&) {
                     // An option that takes nothing must be called with a null value. Anything
                     // else leaves a different text in the log and fails the comparison.
                     log += value ? "flag with a value;" : "flag;";
                     return true;
                 }},
                {"--level", Takes::Value, "a number 1-3",
                 [this](const char* value, std::string&) {
                     long level = 0;
                     // Refuses without touching the error, so the parser words the message from
                     // the description above: "--level wants a number 1-3: 4". The log is written
                     // after this check, so a refused value leaves no trace.
                     if (!parseLong(value, level) || level < 1 || level > 3) return false;
                     log += "level=" + std::to_string(level) + ";";
                     return true;
                 }},
                {"--name", Takes::Value, "", keepValue(name)},
                {"--strict", Takes::Value, "yes",
                 [](const char* value, std::string& error) {
                     if (std::string(value) == "yes") return true;
                     // A handler that fills in the error itself has its text used as it stands, in
                     // place of the "wants" message.
                     error = std::string("--strict takes only yes, not ") + value;
                     return false;
                 }},
            },
        .fewestPositional = 1,
        .mostPositional = 2,
        .tooFew = "IN is needed",
    };
};

ParsedArguments parse(const CommandSyntax& syntax, std::vector<const char*> args) {
    // Puts a command name into slot 0, where parsing does not look for arguments. The vector is a
    // local copy that dies on return; the positional arguments stay usable because they are the
    // string pointers themselves, not pointers into the vector.
    args.insert(args.begin(), "demo");
    return parseArguments(syntax, static_cast<int>(args.size()), args.data());
}

TEST(OptionParser, EachArgumentListWithWhatComesOfIt) {
    struct Case {
        std::vector<const char*> args;
        Outcome outcome;
        const char* error;                    // Refused
        std::vector<std::string> positional;  // Parsed
        const char* log;                      // what the handlers were given
    };
    // Handlers run while the list is scanned, so what came before an error stays in the log:
    // "--flag --bogus --flag" is refused with "flag;" logged once. The lower limit on positional
    // arguments is checked after the scan, which is why "--flag" alone logs its call and is then
    // refused. An option given twice is handed over twice, in order. Help ends the scan at once,
    // so it wins over later mistakes but not over earlier ones.
    const Case cases[] = {
        {{"in"}, Outcome::Parsed, "", {"in"}, ""},
        {{"in", "out"}, Outcome::Parsed, "", {"in", "out"}, ""},
        {{"-", ""}, Outcome::Parsed, "", {"-", ""}, ""},
        {{}, Outcome::Refused, "IN is needed", {}, ""},
        {{"--flag"}, Outcome::Refused, "IN is needed", {}, "flag;"},
        {{"in", "out", "more"}, Outcome::Refused, "too many arguments: more", {}, ""},
        {{"--help"}, Outcome::Help, "", {}, ""},
        {{"-h"}, Outcome::Help, "", {}, ""},
        {{"a", "b", "c", "--help"}, Outcome::Refused, "too many arguments: c", {}, ""},
        {{"--help", "a", "b", "c"}, Outcome::Help, "", {}, ""},
        {{"in", "--bogus", "--help"}, Outcome::Refused, "unknown option --bogus", {}, ""},
        {{"--help", "--bogus"}, Outcome::Help, "", {}, ""},
        {{"in", "-x"}, Outcome::Refused, "unknown option -x", {}, ""},
        {{"--", "in"}, Outcome::Refused, "unknown option --", {}, ""},
        {{"--flag=1", "in"}, Outcome::Refused, "unknown option --flag=1", {}, ""},
        {{"-flag", "in"}, Outcome::Refused, "unknown option -flag", {}, ""},
        {{"in", "--level"}, Outcome::Refused, "missing value after --level", {}, ""},
        {{"--level"}, Outcome::Refused, "missing value after --level", {}, ""},
        {{"in", "--level", "4"}, Outcome::Refused, "--level wants a number 1-3: 4", {}, ""},
        {{"in", "--level", ""}, Outcome::Refused, "--level wants a number 1-3: ", {}, ""},
        {{"--level", "2", "--flag", "in", "--level", "3"}, Outcome::Parsed, "", {"in"}, "level=2;flag;level=3;"},
        // A value is the next argument, whatever it looks like.
        {{"--level", "--help", "in"}, Outcome::Refused, "--level wants a number 1-3: --help", {}, ""},
        {{"--name", "--help", "in"}, Outcome::Parsed, "", {"in"}, ""},
        {{"--level", "-1", "in"}, Outcome::Refused, "--level wants a number 1-3: -1", {}, ""},
        {{"in", "--strict", "no"}, Outcome::Refused, "--strict takes only yes, not no", {}, ""},
        {{"in", "--strict", "yes"}, Outcome::Parsed, "", {"in"}, ""},
        // The first wrong argument wins; what comes after it is not looked at.
        {{"a", "b", "c", "--bogus"}, Outcome::Refused, "too many arguments: c", {}, ""},
        {{"--bogus", "a", "b", "c"}, Outcome::Refused, "unknown option --bogus", {}, ""},
        {{"--level", "9", "--bogus"}, Outcome::Refused, "--level wants a number 1-3: 9", {}, ""},
        {{"--bogus", "--level", "9"}, Outcome::Refused, "unknown option --bogus", {}, ""},
        {{"--flag", "--bogus", "--flag"}, Outcome::Refused, "unknown option --bogus", {}, "flag;"},
        {{"a", "b", "c", "--level"}, Outcome::Refused, "too many arguments: c", {}, ""},
        // A wrong value wins over too few positional arguments, counted at the end.
        {{"--level", "9"}, Outcome::Refused, "--level wants a number 1-3: 9", {}, ""},
    };
    for (const Case& c : cases) {
        // The whole argument list in quotes, to tell the cases apart in a failure message; the
        // quotes make an empty argument visible.
        std::string what;
        for (const char* a : c.args) what += std::string(" '") + a + "'";
        Demo demo;
        ParsedArguments parsed = parse(demo.syntax, c.args);
        EXPECT_EQ(parsed.outcome, c.outcome) << what;
        // A parse that is not refused must leave the error empty, whatever the table row holds.
        EXPECT_EQ(parsed.error, c.outcome == Outcome::Refused ? c.error : "") << what;
        std::vector<std::string> positional(parsed.positional.begin(), parsed.positional.end());
        // Positional arguments are compared after a successful parse only; for a refusal or help
        // their content is left open.
        if (c.outcome == Outcome::Parsed) {
            EXPECT_EQ(positional, c.positional) << what;
        }
        EXPECT_EQ(demo.log, c.log) << what;
    }
}

TEST(OptionParser, PositionalArgumentsAreArgvsOwnPointers) {
    Demo demo;
    std::vector<const char*> args = {"demo", "--name", "N", "in", "out"};
    ParsedArguments parsed = parseArguments(demo.syntax, static_cast<int>(args.size()), args.data());
    ASSERT_EQ(parsed.outcome, Outcome::Parsed);
    ASSERT_EQ(parsed.positional.size(), 2u);
    // Comparing const char* values compares addresses, not text. A command may thus keep these
    // pointers as long as its argv lives, and the same holds for a value stored by keepValue,
    // checked last.
    EXPECT_EQ(parsed.positional[0], args[3]);
    EXPECT_EQ(parsed.positional[1], args[4]);
    EXPECT_EQ(demo.name, args[2]);
}

TEST(OptionParser, ACommandWordsItsOwnMessages) {
    Demo demo;
    // One positional argument fewer than the demo normally takes, so that "out" is already too
    // many.
    demo.syntax.mostPositional = 1;
    demo.syntax.tooMany = "only one IN, please";
    // %s stands for the option as typed. The text for too many arguments above has none and is
    // printed as it is, without the surplus argument that the default wording adds.
    demo.syntax.unknownOption = "unknown option '%s'";
    demo.syntax.missingValue = "%s needs a number";
    EXPECT_EQ(parse(demo.syntax, {"in", "out"}).error, "only one IN, please");
    EXPECT_EQ(parse(demo.syntax, {"in", "--bogus"}).error, "unknown option '--bogus'");
    EXPECT_EQ(parse(demo.syntax, {"in", "--level"}).error, "--level needs a number");
    // The custom text for a missing value does not apply to a wrong one, which keeps the "wants"
    // wording.
    EXPECT_EQ(parse(demo.syntax, {"--level", "0"}).error, "--level wants a number 1-3: 0");
}

TEST(OptionParser, WithoutALimitEveryPositionalArgumentIsKept) {
    // With the limits left out, any number of positional arguments is accepted, including none, as
    // the last check shows. The first word, "add", is an ordinary positional argument here.
    const CommandSyntax syntax{.command = "tessel library", .help = "", .options = {}};
    ParsedArguments parsed = parse(syntax, {"add", "a", "b", "c", "d"});
    EXPECT_EQ(parsed.outcome, Outcome::Parsed);
    EXPECT_EQ(parsed.positional.size(), 5u);
    EXPECT_EQ(parse(syntax, {}).outcome, Outcome::Parsed);
}

TEST(OptionParser, HelpGoesToStdoutAndARefusalWithWhereTheHelpIsToStderr) {
    Demo demo;
    // Both streams are captured for each call, since the point is also that the other one stays
    // empty. Fetching a captured text ends that capture, so it has to be started again for the
    // next call.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(endParse(demo.syntax, parse(demo.syntax, {"--help"})), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kDemoHelp);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Exit code 2 marks a usage error, while help asked for is a success and gives 0.
    EXPECT_EQ(endParse(demo.syntax, parse(demo.syntax, {"in", "-x"})), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tessel demo: unknown option -x\nsee 'tessel demo --help'\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStderr();
    // For checks a command makes itself after parsing: the same two lines and the same exit code
    // as a refusal by the parser.
    EXPECT_EQ(usageError("tessel demo", "NAME must not be blank"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tessel demo: NAME must not be blank\nsee 'tessel demo --help'\n");
}

// What the value parsers make of a text: "refused", the number, or the key
// and the rest.
std::string asNumber(const char* text) {
    long value = 0;
    // Turns both results into one text, so that a table row can hold either. No number reads
    // "refused", so the two cannot be confused.
    return parseLong(text, value) ? std::to_string(value) : "refused";
}

std::string asKeyed(const char* text) {
    long key = 0;
    const char* rest = nullptr;
    // Accepts keys from 1 to 8. The brackets make an empty rest visible: "8=" gives "8 []", which
    // differs from a refusal.
    return parseKeyed(text, 1, 8, key, rest) ? std::to_string(key) + " [" + rest + "]" : "refused";
}

TEST(OptionValues, NumbersAndKeysWithinTheirRange) {
    // A leading space or plus sign is accepted, but anything after the number is not, not even a
    // space. The twenty-digit number does not fit a long and is refused rather than clamped. A key
    // ends at the first equals sign, so "3=a=b" keeps "a=b" as its rest, and in "1 =5" the space
    // before the sign spoils the key. Keys 0 and 9 lie just outside the range.
    const struct {
        const char* text;
        const char* number;
        const char* keyed;  // with keys 1-8
    } cases[] = {
        {"0", "0", "refused"},         {"42", "42", "refused"},        {"-7", "-7", "refused"},
        {"+5", "5", "refused"},        {" 5", "5", "refused"},         {"", "refused", "refused"},
        {" ", "refused", "refused"},   {"5 ", "refused", "refused"},   {"5x", "refused", "refused"},
        {"1.5", "refused", "refused"}, {"0x10", "refused", "refused"}, {"99999999999999999999", "refused", "refused"},
        {"1=5", "refused", "1 [5]"},   {"8=", "refused", "8 []"},      {"3=a=b", "refused", "3 [a=b]"},
        {" 2=x", "refused", "2 [x]"},  {"0=5", "refused", "refused"},  {"9=5", "refused", "refused"},
        {"=5", "refused", "refused"},  {"1 =5", "refused", "refused"}, {"x=5", "refused", "refused"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asNumber(c.text), c.number) << "'" << c.text << "'";
        EXPECT_EQ(asKeyed(c.text), c.keyed) << "'" << c.text << "'";
    }
}

}  // namespace
}  // namespace tessel
