// German size and date columns of file lists, and file names as shown.
#include "platform/FileColumns.h"
#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

QString GermanFileSizeText(std::int64_t bytes)
{
    return QLocale(QLocale::German, QLocale::Germany).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString GermanFileDateText(const QDateTime& when)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(when, QStringLiteral("dd.MM.yyyy HH:mm"));
}

QVariant GermanFileColumnText(const QFileSystemModel& files, const QModelIndex& source)
{
    if (source.column() == 3)
        return GermanFileDateText(files.lastModified(source));
    if (source.column() == 1 && !files.isDir(source))
        return GermanFileSizeText(files.size(source));
    return {};
}

namespace {
// The length of the valid UTF-8 character at s[i], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    char32_t cp;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // No overlong forms, surrogates or code points beyond Unicode.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}
} // namespace

QString FileNameToDisplay(std::string_view bytes)
{
    QString shown;
    shown.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = c < 0x20 || c == 0x7F ? 0 : Utf8Length(bytes, i);
        if (n == 0) {
            static const char hex[] = "0123456789ABCDEF";
            shown += QLatin1String("\\x");
            shown += QLatin1Char(hex[c >> 4]);
            shown += QLatin1Char(hex[c & 15]);
            ++i;
        } else {
            shown += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(n));
            i += n;
        }
    }
    return shown;
}
