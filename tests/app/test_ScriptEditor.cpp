// The script editor: the tag stripper of the host routines.
#include "app/vy_scred.h"
#include <gtest/gtest.h>

namespace {

struct TagCase {
    const char* name;
    const char* in;
    const char* out;
};

class DeleteHTMLTagsTable : public ::testing::TestWithParam<TagCase> {};

TEST_P(DeleteHTMLTagsTable, StripsTagsThenDecodesOnce)
{
    EXPECT_EQ(DeleteHTMLTags(GetParam().in), GetParam().out);
}

// Decoding goes over the text once: "&amp;lt;" gives "&lt;" and stops there, not "<". An unknown
// entity, or one without its semicolon, stays as written.
const TagCase kTagCases[] = {
    {"BoldWordAndAmpersand", "<b>Wort</b>&amp;", "Wort&"},
    {"NestedTag", "<a<b>>x", "x"},
    {"LoneCloser", "a>b", "ab"},
    {"DecodedAmpersandStartsNoEntity", "&amp;lt;", "&lt;"},
    {"NonBreakingSpace", "x&nbsp;y", "x y"},
    {"Quotes", "&quot;q&quot;", "\"q\""},
    {"UnclosedTagRunsToTheEnd", "<offen", ""},
    {"UnknownEntityStays", "a &auml; &lt", "a &auml; &lt"},
};

// The last argument names each case after its name field. gtest wants these unique and without
// blanks or punctuation, so new rows need such names too.
INSTANTIATE_TEST_SUITE_P(Table, DeleteHTMLTagsTable, ::testing::ValuesIn(kTagCases),
                         [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

} // namespace
