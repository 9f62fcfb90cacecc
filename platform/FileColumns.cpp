// German size and date columns of file lists, file names as shown, columns fitted to them.
#include "platform/FileColumns.h"
#include "platform/CodePage.h"
#include <QDateTime>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTextDocument>
#include <QTreeView>
#include <algorithm>

// Produces the texts a file list shows: sizes and dates in a fixed German locale, and file names
// made fit for display. FileNameToDisplay does the work for names, and the tool tip, menu and
// decoded-text variants wrap it, each adding only the conversion its place needs.
// FitColumnToContent then sizes a column to such texts within limits.
QString GermanFileSizeText(std::int64_t bytes)
{
    // One decimal and steps of 1024: 1536 bytes show as 1,5 of the next unit.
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
    // A folder fails this test and falls through to the invalid QVariant, which keeps the model's
    // own text.
    if (source.column() == 1 && !files.isDir(source))
        return GermanFileSizeText(files.size(source));
    return {};
}

namespace {

// U+202A to U+202E and U+2066 to U+2069 in UTF-8: embeddings, overrides and isolates, which turn
// the characters after them around ("rlo" U+202E "txt.exe" shows as "rloexe.txt").
bool IsBidiControl(std::string_view c)
{
    // Both ranges encode to three bytes that start with E2: U+202E is E2 80 AE, U+2066 is E2 81
    // A6. The casts matter where char is signed, as 0xE2 would compare as negative.
    if (c.size() != 3 || static_cast<unsigned char>(c[0]) != 0xE2)
        return false;
    const auto b1 = static_cast<unsigned char>(c[1]), b2 = static_cast<unsigned char>(c[2]);
    return (b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9);
}

} // namespace

QString FileNameToDisplay(std::string_view bytes)
{
    QString shown;
    shown.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    // Moves i on by itself, so its callers must not add to i again. The byte 0x0A becomes "\x0A".
    auto escape = [&](std::size_t count) {
        static const char hex[] = "0123456789ABCDEF";
        for (; count > 0; --count, ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            shown += QLatin1String("\\x");
            shown += QLatin1Char(hex[c >> 4]);
            shown += QLatin1Char(hex[c & 15]);
        }
    };
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // n = 0 stands for a control character as well as for bytes that start no valid character.
        // One byte is escaped then and decoding starts afresh at the next, so the loop moves on in
        // every pass.
        const std::size_t n = c < 0x20 || c == 0x7F ? 0 : Utf8CharLength(bytes.substr(i));
        if (n == 0) {
            escape(1);
        } else if (IsBidiControl(bytes.substr(i, n))) {
            escape(n);
        } else {
            shown += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(n));
            i += n;
        }
    }
    return shown;
}

QString FileNameTextToDisplay(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    return FileNameToDisplay(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void FitColumnToContent(QTreeView& view, int column, int least, double share)
{
    // Keeps the upper bound from dropping below least, which std::clamp requires. With least 80
    // and share 0.4, a view 1000 wide allows 400, and one 100 wide gives 80 instead of 40.
    const int most = std::max(least, static_cast<int>(view.viewport()->width() * share));
    view.resizeColumnToContents(column);
    view.setColumnWidth(column, std::clamp(view.columnWidth(column), least, most));
}

QString FileNameToolTip(std::string_view bytes)
{
    // Escapes the markup characters in the name, so the tool tip's rich text shows them literally.
    return Qt::convertFromPlainText(FileNameToDisplay(bytes), Qt::WhiteSpaceNoWrap);
}

QString FileNameToMenuText(std::string_view bytes)
{
    return FileNameToDisplay(bytes).replace(QLatin1Char('&'), QLatin1String("&&"));
}
