// Sorting an editor's lines.
#include "app/vy_class.h"
#include "app/print/vy_sort.h"
#include "editor/TxEditEditing.h"
#include "platform/Fonts.h"

#include <algorithm>

namespace {

// CR, LF or CR LF end a line; a break at the very end starts no empty line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines = SplitAtLineBreaks(text);
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace

void SortLines(TCustomTxEdit& editor, bool descending, bool matchCase, bool useColumns, int startCol, int endCol)
{
    TLineSortOptions options;
    options.Descending = descending;
    options.MatchCase = matchCase;
    options.UseColumns = useColumns;
    options.StartCol = startCol;
    options.EndCol = endCol;
    options.Oem = editor.Font().Charset() == OEM_CHARSET;

    const bool selection = editor.HasSelection();
    std::vector<std::string> lines = SplitLines(selection ? editor.SelectedText() : editor.BufferText());
    std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
        return CompareSortLines(a, b, options) < 0;
    });
    if (selection) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        editor.ReplaceSelectedText(text);
        return;
    }
    if (lines.empty())
        return;
    // The break after the last sorted line leaves an empty line at the end.
    lines.emplace_back();
    editor.ReplaceLineTexts(1, lines);
}
