// JSON strings: UTF-8 as it is, every byte that does not decode as "\udcXX", the way
// Python's os.fsdecode names it, so that os.fsencode gives the bytes back.

#include "cli/CJson.h"

#include <gtest/gtest.h>

namespace tarvek::test {
namespace {

TEST(Json, EscapesBytesThatDoNotDecodeOneByOne)
{
    struct Case {
        const char* pszBytes;
        const char* pszJson;
    };
    const Case cases[] = {
        {"trial.wdq", R"("trial.wdq")"},
        {"a\"b\\c\n\x1f", R"("a\"b\\c\u000a\u001f")"},
        // Two, three and four bytes, each at the ends of its range.
        {"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xef\xbf\xbf \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf",
         "\"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xef\xbf\xbf \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf\""},
        {"M\xc3\xbcller", "\"M\xc3\xbcller\""},
        // Latin-1: é alone.
        {"caf\xe9.wdq", R"("caf\udce9.wdq")"},
        // Overlong forms of "/" and of U+07FF, surrogate U+D800, beyond U+10FFFF.
        {"\xc0\xaf", R"("\udcc0\udcaf")"},
        {"\xe0\x9f\xbf", R"("\udce0\udc9f\udcbf")"},
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
        {"\xf5\xff\xfe", R"("\udcf5\udcff\udcfe")"},
        // Cut short: by the end of the text, by a character, by another sequence's start.
        {"\xe2\x82", R"("\udce2\udc82")"},
        {"\xe2\x82"
         "A",
         R"("\udce2\udc82A")"},
        {"\xe2\x82\xe2\x82\xac", "\"\\udce2\\udc82\xe2\x82\xac\""},
        // A continuation byte on its own.
        {"\x80x", R"("\udc80x")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonString(c.pszBytes), c.pszJson) << c.pszJson;
}

} // namespace
} // namespace tarvek::test
