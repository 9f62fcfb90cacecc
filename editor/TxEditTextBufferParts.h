// What the line list's units share and nothing outside them uses: the update a change runs in,
// the block a text is read into, and the bytes of the format's break.
#pragma once
#include "editor/TxEditTextBuffer.h"
#include "platform/ScopeGuard.h"
#include <cstddef>

namespace text_buffer {

// Runs f inside one update that is closed on every way out.
template <typename F>
void Updating(TStrings& list, F&& f)
{
    list.BeginUpdate();
    TScopeGuard end([&list] { list.EndUpdate(); });
    f();
}

// Not zeroed: the read fills it.
TTxTextBlock NewBlock(std::size_t size);

inline std::size_t TerminatorLength(TLineEndingFormat f) { return f == lefCrLf ? 2 : 1; }

inline const char* Terminator(TLineEndingFormat f) { return f == lefCrLf ? "\r\n" : (f == lefLf ? "\n" : "\r"); }

} // namespace text_buffer
