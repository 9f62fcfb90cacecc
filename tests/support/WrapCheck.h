// Whether an editor's word wrap, kept up to date through its edits, holds what a fresh wrap of
// its text gives.
#pragma once
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditWordWrap.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Every row's length, and both conversions at the given chars (from 1) of the 1-based line and at
// a few rows.
inline void ExpectRowsOfAFreshWrap(TCustomTxEdit& edit, int line, std::initializer_list<int> chars)
{
    auto* wrap = static_cast<TTxWordWrapPlugin*>(edit.WordWrapper());
    ASSERT_NE(wrap, nullptr);
    TTxWordWrapPlugin full(&edit);
    ASSERT_EQ(wrap->RowCount(), full.RowCount());
    for (int r = 1; r <= full.RowCount(); ++r)
        ASSERT_EQ(wrap->GetRowLength(r), full.GetRowLength(r)) << "row " << r;
    for (const int c : chars)
        ASSERT_EQ(wrap->BufferToDisplayPos(BufferCoord(c, line)), full.BufferToDisplayPos(BufferCoord(c, line)));
    for (const int row : {2, 300, full.RowCount() - 1})
        ASSERT_EQ(wrap->DisplayToBufferPos(ViewCoord(5, row)), full.DisplayToBufferPos(ViewCoord(5, row)));
}

// Types each text at its char (from 1) of the 1-based line, checks, takes its last char back with
// Backspace and checks again.
template <class Check>
void TypeAndTakeBack(TCustomTxEdit& edit, int line, const std::vector<std::pair<int, std::string>>& edits,
                     Check check)
{
    for (const auto& [at, text] : edits) {
        SCOPED_TRACE(at);
        edit.SetCaretPosition(BufferCoord(at, line));
        for (char ch : text)
            edit.ProcessCommand(ecChar, ch);
        check();
        edit.ProcessCommand(ecDeleteLastChar);
        check();
    }
}
