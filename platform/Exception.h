// Exception: the base of every failure the program raises, carrying a message text.
#pragma once
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
    std::string Message() const { return what(); }
};

// Error of a file operation (open, read, write, rename).
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// A stop the user asked for: it unwinds like a failure, but nobody is told of it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// Error of a list operation (index, capacity).
class EListError : public Exception {
public:
    using Exception::Exception;
};

// printf-style formatting into a std::string; the messages are written as "%d" patterns.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A failure no caller handled (inside an event handler, which no exception may leave): passed to
// the handler the program installs, which shows it; without one it is logged.
using TApplicationExceptionHandler = void (*)(const std::string& message);
void SetApplicationExceptionHandler(TApplicationExceptionHandler handler);
void HandleApplicationException(const std::exception& e);

// Runs f inside an event handler: a failure goes to the application's handler and the program goes on.
template <typename F>
void RunReportingFailures(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    }
}
