// Reading and clicking the items a shell file list shows.
#pragma once
#include "components/ShellViews.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

// The captions shown, sorted.
inline std::vector<std::string> ShownNames(TShellListView& list)
{
    QAbstractItemView* view = list.View();
    std::vector<std::string> names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names.push_back(view->model()->index(row, 0, view->rootIndex()).data().toString().toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

inline QModelIndex ShownItem(TShellListView& list, const std::string& name)
{
    QAbstractItemView* view = list.View();
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
        if (index.data().toString().toStdString() == name)
            return index;
    }
    return {};
}

// Press, release, double click and release on the item, as a real double click arrives.
inline void DoubleClickItem(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint p = view->visualRect(index).center();
    const QPointF global = view->viewport()->mapToGlobal(QPointF(p));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(p), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        QApplication::sendEvent(view->viewport(), &e);
    }
}

// A left click on the item, as a user selects it.
inline void ClickItem(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(index).center());
}
