// The diff engine and the line keys of the text comparison.
#include "app/diff/DiffUnit.h"
#include "platform/CodePage.h"
#include "platform/FdCloser.h"
#include "platform/ScopeGuard.h"
#include "editor/TxEditTextBuffer.h"
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>
#include <unistd.h>

namespace {

// Entries no step of the current chunk wrote: below any x forwards, above any x backwards,
// so that they never win a comparison.
constexpr int kForwardUnset = INT_MIN / 4;
constexpr int kBackwardUnset = INT_MAX / 4;

// Which sides each value occurs on: bit 0 the first, bit 1 the second. Line keys are numbered
// densely, so their range is a table a few times the items; any other values go into a map.
class TSideMarks {
public:
    TSideMarks(const int32_t* a, int n, const int32_t* b, int m)
    {
        int64_t lo = INT32_MAX, hi = INT32_MIN;
        for (const int32_t* s : {a, b})
            for (int i = 0, count = s == a ? n : m; i < count; ++i) {
                lo = std::min<int64_t>(lo, s[i]);
                hi = std::max<int64_t>(hi, s[i]);
            }
        if (hi - lo < 4 * (static_cast<int64_t>(n) + m) + 64) {
            base_ = lo;
            dense_.assign(static_cast<std::size_t>(hi - lo + 1), 0);
        }
        for (int i = 0; i < n; ++i)
            At(a[i]) |= 1;
        for (int i = 0; i < m; ++i)
            At(b[i]) |= 2;
    }
    bool OnBothSides(int32_t value) { return At(value) == 3; }

private:
    uint8_t& At(int32_t value)
    {
        return dense_.empty() ? sparse_[value] : dense_[static_cast<std::size_t>(value - base_)];
    }
    int64_t base_ = 0;
    std::vector<uint8_t, TDiffAllocator<uint8_t>> dense_;
    std::unordered_map<int32_t, uint8_t> sparse_;
};

template <typename V>
void Release(V& v)
{
    V().swap(v);
}

// The smallest diagonal >= low of the same parity as k.
int FirstDiagonal(int k, int low)
{
    if (k < low)
        k += (low - k + 1) / 2 * 2;
    return k;
}

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int j = 0; j < 8; ++j)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// The CRC is linear in its input, so similar lines give clustered values: mix before probing.
inline std::size_t SlotOf(uint32_t h, std::size_t mask)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h & mask;
}

inline bool IsDiffBlank(unsigned char c) { return c == ' ' || c == '\t'; }

} // namespace

bool TDiff::Execute(const int32_t* A, const int32_t* B, int N, int M)
{
    Clear();
    pendingAdd_.reset();
    pendingDelete_.reset();
    pendingModify_.reset();
    if (A == nullptr || B == nullptr || N < 0 || M < 0)
        return false;
    // The diagonals of a chunk reach as far as its lengths, so the vectors must too.
    if (std::max(N, M) > kMaxItems)
        return false;

    start_ = Clock::now();
    lastTick_ = start_;
    met_.reset();
    SetCancelled(false);

    int h = 0;
    while (h < N && h < M && A[h] == B[h])
        ++h;
    // The common tail goes whole: a chunk search cannot pair an equal last item.
    while (h < N && h < M && A[N - 1] == B[M - 1]) {
        --N;
        --M;
    }
    if (N <= h && M <= h)
        return true;

    TScopeGuard release([this] {
        vb_.reset();
        vf_.reset();
        a_ = nullptr;
        b_ = nullptr;
        Release(keptA_);
        Release(keptB_);
        Release(changedA_);
        Release(changedB_);
    });
    const int n = N - h, m = M - h;
    changedA_.assign(static_cast<std::size_t>(n), 1);
    changedB_.assign(static_cast<std::size_t>(m), 1);
    TDiffSequence searchedA, searchedB;
    {
        TSideMarks sides(A + h, n, B + h, m);
        auto keep = [&](const int32_t* s, int count, TDiffSequence& searched, auto& kept) {
            searched.reserve(static_cast<std::size_t>(count));
            kept.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                if (sides.OnBothSides(s[i])) {
                    searched.push_back(s[i]);
                    kept.push_back(i);
                }
        };
        keep(A + h, n, searchedA, keptA_);
        keep(B + h, m, searchedB, keptB_);
    }
    const int sn = static_cast<int>(searchedA.size()), sm = static_cast<int>(searchedB.size());
    for (int x = 0; x < sn; ++x)
        changedA_[static_cast<std::size_t>(keptA_[static_cast<std::size_t>(x)])] = 0;
    for (int y = 0; y < sm; ++y)
        changedB_[static_cast<std::size_t>(keptB_[static_cast<std::size_t>(y)])] = 0;

    maxD_ = std::max(sn, sm);
    firstLength_ = sn;
    maxForwardX_ = 0;
    minBackwardX_ = sn;
    const std::size_t size = 2 * static_cast<std::size_t>(maxD_) + 2;
    // Left unset: each chunk sets the diagonals it can reach before it reads them.
    vb_.reset(new int[size]);
    vf_.reset(new int[size]);
    a_ = searchedA.data();
    b_ = searchedB.data();

    // What is left may have a common head and tail again, which the chunk search needs gone too.
    int sh = 0, sx = sn, sy = sm;
    while (sh < sx && sh < sy && searchedA[static_cast<std::size_t>(sh)] == searchedB[static_cast<std::size_t>(sh)])
        ++sh;
    while (sh < sx && sh < sy &&
           searchedA[static_cast<std::size_t>(sx - 1)] == searchedB[static_cast<std::size_t>(sy - 1)]) {
        --sx;
        --sy;
    }
    const bool result = (sx <= sh && sy <= sh) || DiffChunk(sh, sh, sx, sy);
    if (result) {
        EmitRuns(h, h, N, M);
        FlushAdd();
        FlushDelete();
    }
    return result;
}

void TDiff::EmitRuns(int x0, int y0, int x1, int y1)
{
    auto changedA = [&](int x) { return changedA_[static_cast<std::size_t>(x - x0)] != 0; };
    auto changedB = [&](int y) { return changedB_[static_cast<std::size_t>(y - y0)] != 0; };
    // The unchanged items of both sides pair in order.
    for (int x = x0, y = y0; x < x1 || y < y1;) {
        if (x < x1 && y < y1 && !changedA(x) && !changedB(y)) {
            ++x;
            ++y;
            continue;
        }
        int xe = x, ye = y;
        while (xe < x1 && changedA(xe))
            ++xe;
        while (ye < y1 && changedB(ye))
            ++ye;
        // Added before deleted at the same place: the pairs merge into modifications.
        for (int i = y; i < ye; ++i)
            AddItem(x, i);
        for (int i = x; i < xe; ++i)
            DeleteItem(i);
        x = xe;
        y = ye;
    }
}

bool TDiff::DiffChunk(int x0, int y0, int x1, int y1)
{
    if (x0 == x1) {
        for (int y = y0; y < y1; ++y)
            Added(y);
        return true;
    }
    if (y0 == y1) {
        for (int x = x0; x < x1; ++x)
            Deleted(x);
        return true;
    }
    const int32_t* A = a_;
    const int32_t* B = b_;
    const int W = x1 - x0;
    const int H = y1 - y0;
    const int delta = W - H;
    const bool oddDelta = (delta % 2) != 0;
    int* vf = vf_.get() + maxD_ + 1;
    int* vb = vb_.get() + maxD_ + 1;
    for (int k = -H - 1; k <= W; ++k) {
        vf[k] = kForwardUnset;
        vb[k] = kBackwardUnset;
    }
    vf[0] = x0;
    vb[delta] = x1;
    vf[W] = x1;
    vb[W] = x1;
    if (delta > 0) {
        vf[-H - 1] = x0;
        vb[-H - 1] = x0;
    }

    const bool progress = static_cast<bool>(OnProgress);
    for (int d = 1; d <= maxD_; ++d) {
        if (Cancelled())
            return false;
        if (progress)
            ProgressStep();

        const int lastF = std::min(d, W - 1);
        for (int k = FirstDiagonal(-d, -H); k <= lastF; k += 2) {
            int x = (k == -d || (k < d && vf[k - 1] < vf[k + 1])) ? vf[k + 1] : vf[k - 1] + 1;
            int y = y0 + (x - x0) - k;
            while (x < x1 && y < y1 && A[x] == B[y]) {
                ++x;
                ++y;
            }
            vf[k] = x;
            if (progress)
                maxForwardX_ = std::max(maxForwardX_, x);
            if (oddDelta && delta - d < k && k < delta + d && vf[k] >= vb[k]) {
                int xs = x, ys = y;
                while (xs > x0 && ys > y0 && A[xs - 1] == B[ys - 1]) {
                    --xs;
                    --ys;
                }
                if (!DiffChunk(x0, y0, xs, ys))
                    return false;
                return DiffChunk(x, y, x1, y1);
            }
        }

        const int lastB = std::min(delta + d, W - 1);
        for (int k = FirstDiagonal(delta - d, -H); k <= lastB; k += 2) {
            int x = (k == delta + d || (delta - d < k && vb[k - 1] < vb[k + 1])) ? vb[k - 1] : vb[k + 1] - 1;
            int y = y0 + (x - x0) - k;
            while (x > x0 && y > y0 && A[x - 1] == B[y - 1]) {
                --x;
                --y;
            }
            vb[k] = x;
            if (progress)
                minBackwardX_ = std::min(minBackwardX_, x);
            if (!oddDelta && -d <= k && k <= d && vf[k] >= vb[k]) {
                if (x1 == x0 + 1 && y1 == y0 + 1) {
                    Added(y0);
                    Deleted(x0);
                    return true;
                }
                if (!DiffChunk(x0, y0, x, y))
                    return false;
                while (x < x1 && y < y1 && A[x] == B[y]) {
                    ++x;
                    ++y;
                }
                return DiffChunk(x, y, x1, y1);
            }
        }
    }
    return false;
}

void TDiff::AppendModify()
{
    if (pendingModify_) {
        changes_.push_back(*pendingModify_);
        pendingModify_.reset();
    }
}

void TDiff::FlushAdd()
{
    AppendModify();
    if (pendingAdd_) {
        changes_.push_back(*pendingAdd_);
        pendingAdd_.reset();
    }
}

void TDiff::FlushDelete()
{
    AppendModify();
    if (pendingDelete_) {
        changes_.push_back(*pendingDelete_);
        pendingDelete_.reset();
    }
}

void TDiff::AddItem(int x, int y)
{
    if (pendingAdd_) {
        if (x == pendingAdd_->X && y == pendingAdd_->Y + pendingAdd_->Range) {
            ++pendingAdd_->Range;
            return;
        }
        FlushAdd();
        pendingAdd_ = TChangeRec{ckAdd, x, y, 1};
    } else if (pendingDelete_ && pendingDelete_->X == x) {
        if (pendingModify_ && pendingModify_->X + pendingModify_->Range == x &&
            pendingModify_->Y + pendingModify_->Range == y) {
            ++pendingModify_->Range;
        } else {
            AppendModify();
            pendingModify_ = TChangeRec{ckModify, x, y, 1};
        }
        if (pendingDelete_->Range == 1) {
            pendingDelete_.reset();
        } else {
            ++pendingDelete_->X;
            --pendingDelete_->Range;
        }
    } else if (pendingDelete_) {
        FlushDelete();
        pendingAdd_ = TChangeRec{ckAdd, x, y, 1};
    } else {
        pendingAdd_ = TChangeRec{ckAdd, x, y, 1};
    }
}

void TDiff::DeleteItem(int x)
{
    if (pendingDelete_) {
        if (x == pendingDelete_->X + pendingDelete_->Range) {
            ++pendingDelete_->Range;
            return;
        }
        FlushDelete();
        pendingDelete_ = TChangeRec{ckDelete, x, 0, 1};
    } else if (pendingAdd_ && pendingAdd_->X == x) {
        if (pendingModify_ && pendingModify_->X + pendingModify_->Range == x) {
            ++pendingModify_->Range;
        } else {
            AppendModify();
            pendingModify_ = TChangeRec{ckModify, x, pendingAdd_->Y, 1};
        }
        if (pendingAdd_->Range == 1) {
            pendingAdd_.reset();
        } else {
            ++pendingAdd_->X;
            ++pendingAdd_->Y;
            --pendingAdd_->Range;
        }
    } else if (pendingAdd_) {
        FlushAdd();
        pendingDelete_ = TChangeRec{ckDelete, x, 0, 1};
    } else {
        pendingDelete_ = TChangeRec{ckDelete, x, 0, 1};
    }
}

void TDiff::ProgressStep()
{
    const Clock::time_point now = Clock::now();
    if (now - lastTick_ < std::chrono::seconds(1))
        return;
    lastTick_ = now;
    long long percent = 0;
    if (!met_ && maxForwardX_ < minBackwardX_) {
        if (firstLength_ > 0)
            percent = (static_cast<long long>(maxForwardX_) + firstLength_ - minBackwardX_) * 46 / firstLength_;
    } else {
        if (!met_)
            met_ = now;
        const auto total = (*met_ - start_).count();
        percent = total > 0 ? 46 * (now - start_).count() / total : 46;
    }
    OnProgress(this, static_cast<int>(percent));
}

uint32_t DiffLineHash(std::string_view line)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsDiffBlank(c))
            crc = kCrcTable[(crc ^ cp_tables::kAnsiLower[c]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

bool DiffLinesEqual(std::string_view a, std::string_view b)
{
    if (a == b) // most pairs the keys check are plain copies
        return true;
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && IsDiffBlank(static_cast<unsigned char>(a[i])))
            ++i;
        while (j < b.size() && IsDiffBlank(static_cast<unsigned char>(b[j])))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (cp_tables::kAnsiLower[static_cast<unsigned char>(a[i])] !=
            cp_tables::kAnsiLower[static_cast<unsigned char>(b[j])])
            return false;
        ++i;
        ++j;
    }
}

void TDiffLineKeys::Reserve(std::size_t lines)
{
    std::size_t slots = 64;
    while (slots < 2 * lines)
        slots *= 2;
    if (slots > slots_.size())
        Grow(slots);
    lines_.reserve(lines);
}

void TDiffLineKeys::Grow(std::size_t slots)
{
    auto old = std::move(slots_);
    slots_.assign(slots, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.key < 0)
            continue;
        std::size_t i = SlotOf(s.hash, mask);
        while (slots_[i].key >= 0)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

int32_t TDiffLineKeys::Key(std::string_view line, uint32_t hash)
{
    if ((lines_.size() + 1) * 2 > slots_.size())
        Grow(std::max<std::size_t>(64, slots_.size() * 2));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = SlotOf(hash, mask);; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.key < 0) {
            s.hash = hash;
            s.key = static_cast<int32_t>(lines_.size());
            lines_.push_back(line);
            return s.key;
        }
        if (s.hash == hash && DiffLinesEqual(lines_[static_cast<std::size_t>(s.key)], line))
            return s.key;
    }
}

std::vector<int32_t> DiffKeysOf(TDiffLineKeys& keys, const TTxEditStringList& lines)
{
    std::vector<int32_t> out(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        out[static_cast<std::size_t>(i)] = keys.Key(lines.View(i));
    return out;
}

namespace {

// The whole of a regular file; false where the file is missing, not a regular file, too large
// for 32-bit offsets or cannot be read whole.
bool ReadRegularFile(const std::string& fileName, std::vector<char, TDiffAllocator<char>>& bytes)
{
    // Checked before opening, so that not even the open touches a device.
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const TFdCloser closer(fd);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT_MAX)
        return false;
    try {
        bytes.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

void TDiffText::LoadFromFile(const std::string& fileName)
{
    spans_.clear();
    hashes_.clear();
    // A UTF-8 file within Windows-1252 compares as the editor shows it.
    if (!ReadRegularFile(fileName, bytes_)) {
        // The line list says why, in its words; should it read the file after all (it changed
        // meanwhile), its lines serve.
        TTxEditStringList lines;
        lines.LoadFromFile(fileName, TUtf8Decoder());
        SetText(lines.Text());
        return;
    }
    bytes_.resize(DecodeUtf8ToAnsiSize(bytes_.data(), bytes_.size()));
    Split();
}

void TDiffText::SetText(std::string_view text)
{
    spans_.clear();
    hashes_.clear();
    bytes_.assign(text.begin(), text.end());
    Split();
}

void TDiffText::Split()
{
    const char* const p = bytes_.data();
    // Lines of source text are rarely shorter on average, so the records seldom move.
    spans_.reserve(bytes_.size() / 16 + 16);
    hashes_.reserve(spans_.capacity());
    bool sawCr = false, sawLf = false;
    SplitTextLines(p, bytes_.size(), sawCr, sawLf, [&](const char* line, std::size_t length) {
        spans_.push_back(TSpan{static_cast<uint32_t>(line - p), static_cast<uint32_t>(length)});
        hashes_.push_back(DiffLineHash(std::string_view(line, length)));
    });
}

namespace {

// Runs second on a thread of its own while first runs here; an exception of either reaches the
// caller once both have ended.
void RunBoth(const std::function<void()>& first, const std::function<void()>& second)
{
    std::exception_ptr secondError;
    std::thread other([&] {
        try {
            second();
        } catch (...) {
            secondError = std::current_exception();
        }
    });
    std::exception_ptr firstError;
    try {
        first();
    } catch (...) {
        firstError = std::current_exception();
    }
    other.join();
    if (firstError)
        std::rethrow_exception(firstError);
    if (secondError)
        std::rethrow_exception(secondError);
}

// The keys of one hash partition (the top bit of the hash), written into its own vector so that
// the two partitions' threads never share a cache line; other lines' entries stay unset.
void PartitionKeys(const TDiffText& left, const TDiffText& right, uint32_t partition, TDiffSequence& out)
{
    TDiffLineKeys keys;
    // Most lines of one side recur on the other, and a partition gets about half the distinct
    // lines: the table is sized for a quarter of the longer side and grows beyond.
    keys.Reserve(static_cast<std::size_t>(std::max(left.Count(), right.Count())) / 4);
    out.resize(static_cast<std::size_t>(left.Count()) + static_cast<std::size_t>(right.Count()));
    auto number = [&](const TDiffText& side, std::size_t base) {
        for (int i = 0; i < side.Count(); ++i) {
            const uint32_t hash = side.Hash(i);
            if (hash >> 31 == partition)
                out[base + static_cast<std::size_t>(i)] =
                    2 * keys.Key(side.View(i), hash) + static_cast<int32_t>(partition);
        }
    };
    number(left, 0);
    number(right, static_cast<std::size_t>(left.Count()));
}

} // namespace

void LoadDiffSides(TDiffText& left, TDiffText& right, const TDiffLoader& loadLeft, const TDiffLoader& loadRight,
                   TDiffSequence& a, TDiffSequence& b)
{
    RunBoth([&] { loadLeft(left); }, [&] { loadRight(right); });
    // Equal lines have equal hashes, so each half of the hash range can be numbered on its own.
    TDiffSequence lower, upper;
    RunBoth([&] { PartitionKeys(left, right, 0, lower); }, [&] { PartitionKeys(left, right, 1, upper); });
    auto pick = [&](const TDiffText& side, std::size_t base, TDiffSequence& keys) {
        keys.resize(static_cast<std::size_t>(side.Count()));
        for (int i = 0; i < side.Count(); ++i) {
            const std::size_t at = base + static_cast<std::size_t>(i);
            keys[static_cast<std::size_t>(i)] = (side.Hash(i) >> 31 ? upper : lower)[at];
        }
    };
    pick(left, 0, a);
    pick(right, static_cast<std::size_t>(left.Count()), b);
}
