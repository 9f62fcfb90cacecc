// Editor tests: text dragged onto an editor through synthesized drag events.
#pragma once
#include "editor/TxEdit.h"
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

// The middle of the cell of p, in viewport pixels.
inline QPoint PixelOf(const TCustomTxEdit& e, TBufferCoord p)
{
    return e.ViewCoordToPixels(e.BufferToView(p)) + QPoint(0, e.LineHeight() / 2);
}

// Sends a drag that enters, moves and drops at p; answers whether the drop was accepted.
inline bool DragAndDrop(TCustomTxEdit& target, QMimeData& data, QPoint p, Qt::KeyboardModifiers keys)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(p, actions, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target.viewport(), &enter);
    QDragMoveEvent move(p, actions, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target.viewport(), &move);
    QDropEvent drop(QPointF(p), actions, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target.viewport(), &drop);
    return enter.isAccepted() && drop.isAccepted();
}
