// Cleanup at the end of a scope, on the normal path and when an exception leaves it.
#pragma once
#include <exception>
#include <utility>

// Runs the cleanup when the guard goes out of scope, unless it was dismissed: dismiss it once
// the work succeeded for a cleanup that belongs to the failure path only.
template <typename F>
class TScopeGuard {
public:
    explicit TScopeGuard(F cleanup) : cleanup_(std::move(cleanup)), exceptions_(std::uncaught_exceptions()) {}
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;

    // A cleanup that fails on the normal path raises its error; while an exception unwinds the
    // scope, a second one would end the program, so the first one goes on.
    ~TScopeGuard() noexcept(false)
    {
        if (!active_)
            return;
        if (std::uncaught_exceptions() > exceptions_) {
            try {
                cleanup_();
            } catch (...) {
            }
        } else {
            cleanup_();
        }
    }

    void Dismiss() { active_ = false; }

private:
    F cleanup_;
    int exceptions_;
    bool active_ = true;
};
