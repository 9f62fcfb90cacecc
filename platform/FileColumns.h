// The size and date columns of a file list in German form (decimal comma, dd.MM.yyyy HH:mm),
// whatever the system locale says; file dialogs and shell views show them alike. And a file
// name's bytes as shown, and as Qt's file classes take them.
#pragma once
#include <QFile>
#include <QVariant>
#include <cstdint>
#include <string>
#include <string_view>

class QDateTime;

class QFileSystemModel;
class QModelIndex;
class QTreeView;

// The display text of column 1 (size; folders keep the model's own) or 3 (last change) of a
// source index; an invalid QVariant for every other column, so the model's own text applies.
QVariant GermanFileColumnText(const QFileSystemModel& files, const QModelIndex& source);

QString GermanFileSizeText(std::int64_t bytes);
QString GermanFileDateText(const QDateTime& when);

// A file name's bytes as text: UTF-8 decoded, and every byte that is no part of a valid UTF-8
// character, or a control character, as "\xNN", so that every name shows on one line; the bytes
// of a bidirectional embedding, override or isolate too, so that none shows the name reversed.
QString FileNameToDisplay(std::string_view bytes);
// The same for a name (or a text that holds one) decoded already.
QString FileNameTextToDisplay(const QString& name);
// A tool tip that shows the name as FileNameToDisplay does: a tool tip takes a text that looks
// like markup for markup.
QString FileNameToolTip(std::string_view bytes);
// A name as a menu or button text: as FileNameToDisplay shows it, with '&' doubled, so that it
// shows as itself and makes no shortcut letter.
QString FileNameToMenuText(std::string_view bytes);

// A file name's bytes to hand to a Qt class that must have text, and back, through QFile's own
// mapping. A byte that is no part of valid UTF-8 does not survive the way there and back, so
// names are kept, opened and compared as bytes; to show a name, FileNameToDisplay.
inline QString FileNameToQString(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }
inline std::string QStringToFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// Widens column to its content once rows are in (never below least), but to at most share of
// the view's width, so that one long entry leaves the other columns in view.
void FitColumnToContent(QTreeView& view, int column, int least, double share);
