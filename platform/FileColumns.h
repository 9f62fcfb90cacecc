// The size and date columns of a file list in German form (decimal comma, dd.MM.yyyy HH:mm),
// whatever the system locale says; file dialogs and shell views show them alike.
#pragma once
#include <QVariant>

class QFileSystemModel;
class QModelIndex;

// The display text of column 1 (size; folders keep the model's own) or 3 (last change) of a
// source index; an invalid QVariant for every other column, so the model's own text applies.
QVariant GermanFileColumnText(const QFileSystemModel& files, const QModelIndex& source);
