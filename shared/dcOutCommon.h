// Types shared by the bordered and splitter panels.
#pragma once
#include "platform/Alignment.h"
#include "platform/Object.h"
#include "platform/Set.h"
#include <cstdint>
#include <functional>
#include <string>

enum TBorderSide { bdLeft, bdTop, bdRight, bdBottom };
using TBorderSides = TSet<TBorderSide, 4>;
inline TBorderSides AllBorderSides() { return TBorderSides{bdLeft, bdTop, bdRight, bdBottom}; }

enum TAlignmentType { atHorizontal, atVertical };

// How a child sits in its parent: at an edge, filling the rest, or placed freely.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
inline bool IsEdgeAlign(TAlign a) { return a == alTop || a == alBottom || a == alLeft || a == alRight; }
inline bool IsHorizontalEdge(TAlign a) { return a == alLeft || a == alRight; }

enum TBevelCut { bvNone, bvLowered, bvRaised };

using TPositiveInteger = int; // 1 .. 2147483647
using TDCVersion = std::string;

using TSmoothVisibleEvent = std::function<void(TObject* Sender, bool NewVisibleValue)>;
