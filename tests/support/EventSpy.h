// Watching what an object receives: how many events of one type, and for paints the region.
#pragma once
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

// Sits as an event filter on the target from construction to destruction and passes each event on,
// counting those of the chosen type; the target must outlive the spy, because the destructor still
// calls it.
class TEventSpy : public QObject {
public:
    TEventSpy(QObject* target, QEvent::Type type) : fTarget(target), fType(type) { target->installEventFilter(this); }
    ~TEventSpy() override { fTarget->removeEventFilter(this); }
    int Count() const { return fCount; }
    const QRegion& Painted() const { return fPainted; }
    void Clear()
    {
        fCount = 0;
        fPainted = QRegion();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == fType) {
            ++fCount;
            // Regions of successive paints add up until Clear().
            if (fType == QEvent::Paint)
                fPainted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }

private:
    QObject* fTarget;
    QEvent::Type fType;
    int fCount = 0;
    QRegion fPainted;
};
