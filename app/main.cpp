#include "app/frame.h"
#include "app/mainwindow.h"
#include "forms/events.h"
#include "platform/input.h"
#include "platform/printers.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

int run() {
    QApplication::setApplicationName(QStringLiteral("VEK"));
    platform::installKeyTracker();
    QStringList args = QApplication::arguments();
    args.removeFirst();
    MainWindow w(args.join(QLatin1Char(' ')));
    try {
        w.frame->Form_Load();
    } catch (const forms::ProgramEnd& end) {
        return end.code;
    }
    if (w.Ended) return w.ExitCode;
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(vek);  // the resources live in the static library; not from inside a namespace
    const int code = run();
    // The window is gone and has written what it keeps. A print server call given up on may still
    // be inside Qt's printing code on its own thread, which would go on into the application's
    // freed printing support if the server answered now: the program ends without taking it down.
    if (platform::printServerCallsLeft() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
