// Waiting for what the event loop delivers (watchers, threads, other processes).
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until done() holds or ms have passed; answers done().
template <typename Done>
bool SpinUntil(Done done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
