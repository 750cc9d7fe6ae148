#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "files/filter_factory.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

TEST(FilterFactory, FilesConvertAsShown) {
    const struct {
        const char* file;
        int result;
        const char* source;
    } cases[] = {
        {"example_join.afs", 0, "!{fonlysel=1}\r\nR=r+1;\r\nG=1+1;\r\nB=b\r\nb+2;\r\nA=a;\r\n"},
        {"example_names.afs", 0, "!{fonlysel=1}\r\nR=r+c;\r\nG=g*255/2;\r\nB=cnv_b(0,1,2,3,4)+R;\r\nA=a;\r\n"},
        {"short_header.afs", 2, ""},
        {"module_1.08.tsm", 2, ""},
    };
    for (const auto& c : cases) {
        auto def = std::make_unique<FilterDefinition>();
        std::strcpy(def->sourceText, "old");
        EXPECT_EQ(ConvertFilterFactory(*def, fixture(c.file).c_str()), c.result) << c.file;
        EXPECT_STREQ(def->sourceText, c.source) << c.file;
    }
    auto def = std::make_unique<FilterDefinition>();
    std::strcpy(def->sourceText, "old");
    EXPECT_EQ(ConvertFilterFactory(*def, "/no/such.afs"), 1);
    EXPECT_STREQ(def->sourceText, "old");
}

TEST(FilterFactory, NamesAndEscapes) {
    const std::string header = "%RGB-1.0\r0\r0\r0\r0\r0\r0\r0\r0\r";
    const struct {
        std::string expressions;  // after the header, as in the file
        const char* source;
    } cases[] = {
        // Names are whole identifiers: ca and zz stay, z at the end of the data counts.
        {"ca+z+1\r\rzz+C+1\r\rI+U+V+1\r\rz", "R=ca+0+1;\r\nG=zz+255+1;\r\nB=255+255+255+1;\r\nA=3;\r\n"},
        // A name right before the CR that ends its line stays as it is.
        {"1+z\r\rc\r\rR\r\rcnv", "R=1+z;\r\nG=c;\r\nB=R;\r\nA=cnv_a;\r\n"},
        // The byte after \r is taken as it is, even a CR.
        {"1\\r\r\r2\r\r3\r\r4", "R=1\r\n\r2;\r\nG=3;\r\nB=4;\r\nA=;\r\n"},
        // A single line break joins two lines.
        {"r+\rg\r\rb\r\ra\r\rx", "R=r+g;\r\nG=b;\r\nB=a;\r\nA=x;\r\n"},
    };
    for (const auto& c : cases) {
        std::string text = header + c.expressions;
        auto def = std::make_unique<FilterDefinition>();
        ASSERT_EQ(convertFilterFactoryBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), *def), 0);
        EXPECT_EQ(std::string(def->sourceText), std::string("!{fonlysel=1}\r\n") + c.source) << c.expressions;
    }
}

}  // namespace
}  // namespace tessel
