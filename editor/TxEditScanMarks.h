// Highlighter states saved at marks inside long lines, so that a reader far into one (a paint, a
// token or bracket lookup) goes on from the nearest mark before it instead of scanning the line
// from its start: a key on a line of megabytes costs what it costs on a short one.
#pragma once
#include "editor/TxEditHighlighter.h"
#include <cstddef>
#include <climits>
#include <cstdint>
#include <vector>

class TTxScanMarkCache {
public:
    // Lines shorter than this are scanned from their start: that costs less than the bookkeeping.
    static constexpr std::size_t kLongLine = 256 * 1024;
    // Bytes between two marks of a line: a reader walks about this much before what it needs.
    static constexpr int kStep = 1024;
    // Long lines whose marks are kept, the one read longest ago going first.
    static constexpr int kLines = 4;
    // A reader farther than this past the last state kept first scans up to it in parts of this
    // size, each going on from the newest state the one before took: no part of a line of a
    // gigabyte is copied for the highlighter whole.
    static constexpr std::size_t kScanPart = 512 * 1024;
    // Edits before the latest whose waiting states are told apart; those of older ones go.
    static constexpr std::size_t kOlderEdits = 16;

    TTxScanMarkCache();
    TTxScanMarkCache(const TTxScanMarkCache&) = delete;
    TTxScanMarkCache& operator=(const TTxScanMarkCache&) = delete;

    // For a reader of the 0-based line of length bytes from byte from on, the line beginning with
    // startRange: the state to go on from (nullptr: from the line's start). The marks of the walk
    // that follows go to Recorder(), which belongs to this line until the next call.
    const TTxScanState* Before(int line, std::uintptr_t startRange, std::size_t length, std::size_t from);
    TTxScanMarks* Recorder() { return &recorder_; }
    // Where the last state kept at or before byte before lies on the line as Before takes it
    // (0: none).
    std::size_t Reached(int line, std::uintptr_t startRange, std::size_t length, std::size_t before) const;

    // The line's bytes from from to to changed (to in the new text); it is now length bytes long.
    // reach: the highlighter's ScanReach; the marks this close before the change are dropped. The
    // marks after it are moved with the bytes and wait (Moved): a scan of the new text that meets
    // one in the same state makes it and all after it right again.
    void Changed(int line, std::size_t from, std::size_t to, std::size_t length, int reach);
    // Where the first moved mark before byte before lies (-1: none). A walk past it, with its marks
    // going to Recorder(), decides it.
    int MovedBefore(int line, std::size_t before);
    void DropMoved(int line);
    void Inserted(int index, int count);
    void Deleted(int index, int count);
    void Clear();

    // The marks kept of the line, and those moved that wait (tests).
    int MarkCount(int line) const;
    int MovedCount(int line) const;

private:
    // The states of a line in place order, cut into chunks that each hold their places relative
    // to an offset of their own: an edit shifts the chunks after it by their offsets, not each of
    // tens of thousands of states, and marks begin or stop to wait without being copied.
    struct TChunk {
        std::vector<TTxScanState> states;  // pos and tokenStart less delta
        long long delta = 0;
        long long firstToken = 0;  // the least tokenStart among them, less delta
        void Recount();
    };
    struct TAt {
        std::size_t chunk = 0, index = 0;
    };
    struct TLineMarks {
        int line = -1;
        std::uintptr_t startRange = 0;
        std::size_t length = 0;
        unsigned long used = 0;
        std::vector<TChunk> chunks;
        // The states from this place on wait (moved past an edit); those before it are kept.
        long long movedFrom = kNoneMoved;
        // Where the states that waited already before the last edits begin, each edit's own (the
        // oldest last): a scan that meets a state in the same state makes right only those moved
        // by the same edit, as the older ones were not known right for the text it changed.
        std::vector<long long> olderFrom;
        void Reset()
        {
            chunks.clear();
            movedFrom = kNoneMoved;
            olderFrom.clear();
        }
        bool AtEnd(TAt at) const { return at.chunk >= chunks.size(); }
        long long PosAt(TAt at) const { return chunks[at.chunk].states[at.index].pos + chunks[at.chunk].delta; }
        TTxScanState StateAt(TAt at) const;
        // The first state at or past pos.
        TAt LowerBound(long long pos) const;
        TAt Next(TAt at) const;
        // The state before at (false: none).
        bool Prev(TAt at, TAt& before) const;
        // The last state kept (not waiting) at or before pos (false: none).
        bool KeptAtOrBefore(long long pos, TAt& at) const;
        void Insert(TAt at, const TTxScanState& state);
        // Drops the states from place from up to, not with, place to.
        void Erase(long long from, long long to);
        // Moves the states at or past place from by delta, and the token starts among them at
        // or past tokenFrom.
        void Shift(long long from, long long delta, long long tokenFrom);
        // movedFrom made the place of the first state that waits, or none, and the older
        // edits' places before it forgotten.
        void SettleMovedFrom();
        std::size_t CountBefore(long long pos) const;
        std::size_t Count() const;
    };
    static constexpr long long kNoneMoved = LLONG_MAX;
    // States in a chunk: a change within one moves at most about this many.
    static constexpr std::size_t kChunk = 256;
    class TRecorder : public TTxScanMarks {
    public:
        TLineMarks* line = nullptr;
        void Mark(const TTxScanState& state) override;
        // Next for a walk on from byte pos: a moved mark is met exactly where it lies.
        void AimFrom(int pos);
    };
    TLineMarks* Find(int line);
    const TLineMarks* Find(int line) const;

    std::vector<TLineMarks> lines_;
    TRecorder recorder_;
    TTxScanState before_;  // what Before gives
    unsigned long clock_ = 0;
};
