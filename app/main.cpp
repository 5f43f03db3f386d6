/*
 * Builds the main window from the joined command-line arguments and runs its load step; the event
 * loop is entered only if that step did not end the program.
 */
#include "app/frame.h"
#include "app/mainwindow.h"
#include "forms/events.h"
#include "platform/input.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(vek);  // the resources live in the static library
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
    // QCoreApplication::exit does nothing before exec() runs, so an EndProgram call made during
    // Form_Load has to be picked up here.
    if (w.Ended) return w.ExitCode;
    return app.exec();
}
