// Test programs run on the offscreen platform with a private runtime folder, so they need no display.
// The tests of the pure layers run under a GUI application (fonts, pictures); the others under a
// widget application, and the window's tests with the program's resources.
#ifdef VEK_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/childprocess.h"

#ifdef VEK_LSAN_SUPPRESSIONS
// Built with the sanitizers: the leak check reads the suppressions kept in the tree, whoever starts
// the test program (ctest, its test listing, or a developer by hand); LSAN_OPTIONS may add to them.
extern "C" const char* __lsan_default_options() { return "suppressions=" VEK_LSAN_SUPPRESSIONS; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir runtimeDir;  // outlives the application
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    }
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
#ifdef VEK_TEST_RESOURCES
    Q_INIT_RESOURCE(vek);
#endif
    // Started again by one of its own tests as a child process: that child runs instead of the tests.
    if (const int code = childprocess::runIfAsked(); code >= 0) return code;
    return RUN_ALL_TESTS();
}
