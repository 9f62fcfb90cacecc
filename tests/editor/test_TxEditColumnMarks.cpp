// Conversions between chars and display columns on long lines with tabs, which go on from
// columns kept inside the line, against a walk from the line's start.
#include "editor/TxEdit.h"
#include "editor/TxEditColumnMarks.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kStep = static_cast<int>(TTxColumnMarks::kStep);

// Words and tabs at uneven distances, so that the stops fall anywhere against the marks.
std::string TabbedLine(std::size_t length)
{
    std::string s;
    unsigned seed = 7;
    while (s.size() < length) {
        seed = seed * 1103515245u + 12345u;
        s.append(1 + (seed >> 16) % 13, 'a' + static_cast<char>(seed % 26));
        s.append(1 + (seed >> 8) % 3, (seed & 4) ? '\t' : ' ');
    }
    s.resize(length);
    return s;
}

// The display width of each prefix of the line, walked from its start: widths[i] for i chars.
std::vector<long long> PrefixWidths(const std::string& s, int tabWidth)
{
    std::vector<long long> w(s.size() + 1, 0);
    for (std::size_t i = 0; i < s.size(); ++i)
        w[i + 1] = s[i] == '\t' ? w[i] + tabWidth - w[i] % tabWidth : w[i] + 1;
    return w;
}

struct ColumnMarks : ::testing::Test {
    TTxEdit edit;
    void SetUp() override { ShowWithTestFont(edit); }

    // Chars around each mark boundary and between them, up to past the line's end.
    std::vector<int> Chars(int length) const
    {
        std::vector<int> r = {1, 2, 3};
        std::vector<int> marks = {20 * kStep};  // where the edits below fall
        for (int at = kStep; at < length + kStep; at += kStep * 3)
            marks.push_back(at);
        for (int at : marks)
            for (int d : {-2, -1, 0, 1, 2, kStep / 2})
                r.push_back(at + d);
        for (int d : {-1, 0, 1, 2, 40})
            r.push_back(length + d);
        return r;
    }

    void ExpectPlainAnswers(const char* when, int line = 2)
    {
        SCOPED_TRACE(when);
        const std::string s = edit.LineText(line);
        const int tw = edit.TabWidth();
        const int len = static_cast<int>(s.size());
        const std::vector<long long> w = PrefixWidths(s, tw);
        ASSERT_EQ(edit.Lines()->TabExpandedLength(line - 1), w[static_cast<std::size_t>(len)]);
        // Past the end each char is one column.
        auto widthOf = [&](int chars) { return chars <= len ? w[chars] : w[len] + (chars - len); };
        auto charOf = [&](int column) {
            const int inside = static_cast<int>(std::lower_bound(w.begin(), w.end(), column) - w.begin());
            return std::max(inside <= len ? inside : len + column - static_cast<int>(w[len]), 1);
        };
        for (int c : Chars(len)) {
            const int col = static_cast<int>(widthOf(c - 1)) + 1;
            ASSERT_EQ(edit.BufferToView({c, line}).ViewColumn, col) << "char " << c;
            // The char's own column and those around it, inside a tab's run among them.
            for (int v : {col, col + 1, col - 1}) {
                if (v >= 1) {
                    ASSERT_EQ(edit.ViewToBuffer(ViewCoord(v, line)).CharPos, charOf(v)) << "column " << v;
                }
            }
        }
    }
};

TEST_F(ColumnMarks, ConversionsOnALongTabbedLineMatchTheWalkFromItsStart)
{
    const std::size_t length = TTxColumnMarks::kLongLine + 37 * TTxColumnMarks::kStep + 123;
    edit.Lines()->SetText("x\tshort\r\n" + TabbedLine(length) + "\r\n\tend");
    ExpectPlainAnswers("fresh");
    EXPECT_GT(edit.ColumnMarks().MarkCount(1), 1);

    // Edits before, on and after a mark, that add a tab or change the width by less than a tab
    // stop, that span marks or put in more than a step: the marks past each move with their bytes.
    TTxEditStringList& lines = *edit.Lines();
    const std::size_t mark = 20 * TTxColumnMarks::kStep;
    const std::string blanks(2 * TTxColumnMarks::kStep + 5, ' ');  // no tab for more than a step
    struct Edit {
        std::size_t pos, count;
        std::string text;
    } const edits[] = {
        {mark - 1, 0, "\t"}, {mark, 1, ""}, {mark + 1, 0, "abc"}, {5, 0, "\t\t"}, {length - 3, 2, "q\tz"},
        {mark - 3, 3, "w"}, {0, 0, "x"}, {mark, 0, blanks}, {mark - 2, 0, "yz"}, {3 * kStep, 3 * kStep, "\t"},
        {7, 1, std::string(3 * TTxColumnMarks::kStep, 'e')},
    };
    for (const Edit& e : edits) {
        const int before = edit.ColumnMarks().MarkCount(1);
        lines.PutPart(1, e.pos, e.count, e.text);
        ExpectPlainAnswers(("edit at " + std::to_string(e.pos)).c_str());
        EXPECT_GE(edit.ColumnMarks().MarkCount(1), before - 4) << "marks past the edit at " << e.pos << " are kept";
    }
    // Two edits before the marks are read again, the second before the first and after it.
    lines.PutPart(1, mark, 0, "\t.");
    lines.PutPart(1, 9, 2, "");
    lines.PutPart(1, mark + 5 * kStep, 1, "pq");
    ExpectPlainAnswers("three edits read at once");
    lines.PutPart(1, mark, 0, "", lines.View(1).size() - mark);  // cut the line at the mark
    ExpectPlainAnswers("cut at a mark");

    edit.SetTabWidth(3);
    ExpectPlainAnswers("tab width 3");
    lines.Insert(1, "\t\tabove");
    ExpectPlainAnswers("a line inserted above", 3);
    lines.Delete(1);
    ExpectPlainAnswers("the line above deleted");
}

} // namespace
