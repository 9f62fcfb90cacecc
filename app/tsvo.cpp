// Program entry: the application object and a plain window with one editor on the file given.
#include "app/tsvo.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterURI.h"
#include "platform/Exception.h"
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <cstring>

namespace {

void ShowException(const std::string& message)
{
    // The message is taken as UTF-8. While no window is shown yet, as when the first file fails to
    // load, activeWindow is null and the box has no parent.
    QMessageBox::critical(QApplication::activeWindow(), "tessivo", QString::fromUtf8(message.c_str()));
}

} // namespace

int ProgramMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("tessivo");
    // Set before the editor is created and the file loaded.
    SetApplicationExceptionHandler(ShowException);
    QMainWindow window;
    window.setWindowTitle("tessivo");
    window.resize(900, 640);
    TTxURISyntax highlighter;
    auto* edit = new TTxEdit(&window);
    edit->Gutter()->SetShowLineNumbers(true);
    edit->Gutter()->SetAutoSize(true);
    edit->SetHighlighter(&highlighter);
    bool wrap = false;
    // "--wrap" is recognised at any position; the first other argument is the file, and later ones
    // are ignored.
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wrap") == 0)
            wrap = true;
        else if (!file)
            file = argv[i];
    }
    if (file) {
        try {
            // The title changes only once the load has returned. On a failure the message is shown
            // and the program goes on to open its window under the plain title.
            edit->Lines()->LoadFromFile(file);
            window.setWindowTitle(QString::fromLocal8Bit(file) + " - tessivo");
        } catch (const std::exception& e) {
            ShowException(e.what());
        }
    }
    edit->SetWordWrap(wrap);
    // The window takes ownership of the editor here, as its central widget.
    window.setCentralWidget(edit);
    window.show();
    edit->setFocus();
    return QApplication::exec();
}
