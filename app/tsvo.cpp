// Program entry: the application object and the main window.
#include "app/tsvo.h"
#include <QApplication>
#include <QMainWindow>

int ProgramMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("tessivo");
    QMainWindow window;
    window.setWindowTitle("tessivo");
    window.resize(900, 640);
    window.show();
    return QApplication::exec();
}
