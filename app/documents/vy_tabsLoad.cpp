/*
 * Loads a text file on a worker thread that starts in the constructor and fills a private line
 * list. The loader's progress callback publishes byte counts and carries the cancel flag back as
 * its return value. TakeInto joins the worker, then either throws or hands over the lines, while
 * destruction cancels and joins.
 */
#include "app/documents/vy_tabsLoad.h"
#include "platform/Exception.h"
#include <chrono>
#include <utility>

namespace {
std::atomic<int> gPieceDelayMs{0};
std::function<void()> gLoadPieceHook;
} // namespace

void SetLoadPieceHookForTest(std::function<void()> hook) { gLoadPieceHook = std::move(hook); }
const std::function<void()>& LoadPieceHookForTest() { return gLoadPieceHook; }

void TBackgroundLoad::SetPieceDelayForTest(int ms) { gPieceDelayMs = ms; }

TBackgroundLoad::TBackgroundLoad(std::string fileName, bool decode, int tabWidth, std::function<void()> onEnd)
    : fileName_(std::move(fileName)), decode_(decode), onEnd_(std::move(onEnd))
{
    lines_.SetTabWidth(tabWidth);
    // Started last, because Run uses lines_ at once and the tab width must already be set.
    worker_ = std::thread([this] { Run(); });
}

TBackgroundLoad::~TBackgroundLoad()
{
    Cancel();
    if (worker_.joinable())
        worker_.join();
}

void TBackgroundLoad::Run() noexcept
{
    try {
        // Passed by reference so that the decoder's state stays in decoder_, where TakeInto copies
        // it from.
        const TTxFileDecoder decode = decode_ ? TTxFileDecoder(std::ref(decoder_)) : TTxFileDecoder();
        lines_.LoadFromFile(fileName_, decode, [this](std::size_t done, std::size_t total) {
            total_.store(total, std::memory_order_relaxed);
            done_.store(done, std::memory_order_relaxed);
            if (const int delay = gPieceDelayMs.load(std::memory_order_relaxed))
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            return !cancel_.load(std::memory_order_relaxed);
        });
    } catch (...) {
        // An exception leaving this noexcept thread function would terminate the program, so it is
        // kept for TakeInto to rethrow.
        error_ = std::current_exception();
    }
    ended_.store(true, std::memory_order_release);
    // Runs on the worker thread, after failures too, with ended_ already set.
    if (onEnd_)
        onEnd_();
}

int TBackgroundLoad::Percent() const
{
    const std::size_t total = total_.load(std::memory_order_relaxed);
    // With 512 of 2048 done this gives 25; a zero total gives 0.
    return total > 0 ? static_cast<int>(done_.load(std::memory_order_relaxed) * 100 / total) : 0;
}

void TBackgroundLoad::TakeInto(TTxEditStringList& target, TUtf8Decoder* decoder)
{
    if (worker_.joinable())
        worker_.join();
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    // A load cancelled after its last piece is cancelled all the same: its taker has been told.
    if (cancel_.load(std::memory_order_relaxed))
        throw ETxLoadCancelled("Das Laden von \"" + fileName_ + "\" wurde abgebrochen");
    target.TakeLines(lines_);
    if (decoder)
        *decoder = decoder_;
}
