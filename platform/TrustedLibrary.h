// A shared library whose code runs as the user: loaded only from a file that FileTrust trusts,
// and from the very descriptor that passed the check, so that nothing can be swapped in between.
#pragma once
#include "platform/FileTrust.h"
#include <functional>
#include <string>

class TTrustedLibrary {
public:
    explicit TTrustedLibrary(const std::string& fileName);
    ~TTrustedLibrary();
    TTrustedLibrary(const TTrustedLibrary&) = delete;
    TTrustedLibrary& operator=(const TTrustedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // The check's answer; Trusted while not Loaded means the file is no library the loader takes.
    const TTrustResult& Trust() const { return trust_; }
    // Null when the library is not loaded or has no such symbol.
    void* Symbol(const char* name) const;

    // Runs between the check and the load, for tests that change the file in between.
    static void SetBeforeLoadForTest(std::function<void()> hook);

private:
    void* handle_ = nullptr;
    TTrustResult trust_;
};
