// A file read into a line list of its own by a worker thread, for an editor tab to take once it
// is whole. The worker touches nothing but its own list and decoder, and tells how far it is
// through atomics; what it raises reaches the taker as it would have reached a load in one go.
#pragma once
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <thread>

// Runs after each piece a load in one go reads (tests change the file there); none by default.
void SetLoadPieceHookForTest(std::function<void()> hook);
const std::function<void()>& LoadPieceHookForTest();

class TBackgroundLoad {
public:
    // Starts the worker at once, decoding UTF-8 when decode. onEnd runs on the worker when it is
    // through (the waiting thread's loop is woken there); it must be safe to call from any thread.
    TBackgroundLoad(std::string fileName, bool decode, int tabWidth, std::function<void()> onEnd);
    // Cancels and waits for the worker: the list and its memory go with this.
    ~TBackgroundLoad();
    TBackgroundLoad(const TBackgroundLoad&) = delete;
    TBackgroundLoad& operator=(const TBackgroundLoad&) = delete;

    const std::string& FileName() const { return fileName_; }
    bool Decodes() const { return decode_; }
    // The worker stops after the piece it reads; the take then raises ETxLoadCancelled.
    void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
    bool Ended() const { return ended_.load(std::memory_order_acquire); }
    // How far the read is, 0..100.
    int Percent() const;
    // Waits for the worker, then hands its lines to target in one change and the decoder's state
    // to decoder (when given). Raises what the load raised, ETxLoadCancelled once cancelled,
    // leaving target as it was. Once only.
    void TakeInto(TTxEditStringList& target, TUtf8Decoder* decoder);
    // Workers pause so long after each piece, so that tests see a load running.
    static void SetPieceDelayForTest(int ms);

private:
    void Run() noexcept;

    const std::string fileName_;
    const bool decode_;
    TTxEditStringList lines_;
    TUtf8Decoder decoder_;
    const std::function<void()> onEnd_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
    std::exception_ptr error_;
    // Last: it starts once everything it uses is in place.
    std::thread worker_;
};
