// Message formatting for exceptions.
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include <QtGlobal>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

// Builds message texts and decides where an unhandled failure ends up. Format runs vsnprintf
// twice, first to measure and then to write, and SystemErrorText falls back on it for a code its
// table lacks. HandleApplicationException passes a failure's text to the handler kept in
// gExceptionHandler, or to Qt's warning log while none is set.
std::string Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The measuring pass uses up ap, so the writing pass needs its own copy, taken before.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    // n doesn't count the closing zero: "%d" with 42 gives n = 2, a buffer of 3 and a text of 2
    // characters. An empty result (0) or a formatting error (negative) leaves out empty.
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

// The last handler set counts; nullptr brings back the log.
void SetApplicationExceptionHandler(TApplicationExceptionHandler handler) { gExceptionHandler = handler; }

void HandleApplicationException(const std::exception& e)
{
    // Tested before the handler and the log, so a stop the user asked for reaches neither.
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (gExceptionHandler)
        gExceptionHandler(e.what());
    else
        qWarning("%s", e.what());
}

std::string SystemErrorText(int error)
{
    // Searched from the top, first match wins. Unlike switch cases, two entries may have the same
    // number on some platform and still compile.
    static const struct {
        int error;
        const char* text;
    } kTexts[] = {
        {EPERM, "Zugriff verweigert"},
        {EACCES, "Zugriff verweigert"},
        {ENOENT, "Datei oder Ordner existiert nicht"},
        {ENOTDIR, "Ein Teil des Pfads ist kein Ordner"},
        {EISDIR, "Unter diesem Namen besteht ein Ordner"},
        {ENOSPC, "Kein Speicherplatz mehr auf dem Datenträger"},
        {EDQUOT, "Das Speicherkontingent ist erschöpft"},
        {EFBIG, "Datei zu groß"},
        {EROFS, "Der Datenträger ist schreibgeschützt"},
        {EIO, "Ein-/Ausgabefehler"},
        {ELOOP, "Zu viele symbolische Verknüpfungen"},
        {ENAMETOOLONG, "Der Name ist zu lang"},
        {EEXIST, "Die Datei existiert bereits"},
        {ENOTEMPTY, "Der Ordner ist nicht leer"},
        {EXDEV, "Das Ziel liegt auf einem anderen Dateisystem"},
        {EBUSY, "Die Datei oder das Gerät ist belegt"},
        {ETXTBSY, "Die Datei wird gerade ausgeführt"},
        {EMFILE, "Zu viele offene Dateien"},
        {ENFILE, "Zu viele offene Dateien im System"},
        {EMLINK, "Zu viele Verknüpfungen"},
        {ENOMEM, "Nicht genügend Arbeitsspeicher"},
        {ENXIO, "Das Gerät ist nicht vorhanden"},
        {ENODEV, "Das Gerät ist nicht vorhanden"},
        {EAGAIN, "Die Ressource ist vorübergehend nicht verfügbar"},
        {EINTR, "Der Vorgang wurde unterbrochen"},
        {EINVAL, "Ungültiges Argument"},
        {EBADF, "Ungültiger Dateideskriptor"},
        {EPIPE, "Die Gegenseite hat die Verbindung geschlossen"},
        {ESTALE, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig"},
        {ETIMEDOUT, "Zeitüberschreitung"},
        {EOPNOTSUPP, "Der Vorgang wird nicht unterstützt"},
    };
    for (const auto& t : kTexts)
        if (t.error == error)
            return t.text;
    return Format("Systemfehler %d", error);
}
