// Message formatting for exceptions.
#include "platform/Exception.h"
#include <QtGlobal>
#include <cstdarg>
#include <cstdio>
#include <vector>

std::string Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
        out.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(ap2);
    return out;
}

namespace {
TApplicationExceptionHandler gExceptionHandler = nullptr;
}

void SetApplicationExceptionHandler(TApplicationExceptionHandler handler) { gExceptionHandler = handler; }

void HandleApplicationException(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (gExceptionHandler)
        gExceptionHandler(e.what());
    else
        qWarning("%s", e.what());
}
