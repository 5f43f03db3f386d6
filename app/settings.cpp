#include "app/settings.h"

#include "app/mainwindow.h"
#include "platform/folders.h"

#include <QFile>

// Until the full settings file: a header line is enough to mark the data folder as set up.
void Settings::IniWrite() {
    trapped(w, QStringLiteral("IniWrite"), [&] {
        w.Traceit(QStringLiteral("IniWrite"));
        platform::setCurrentDirectory(w.paths.DataFolder);
        QFile f(QStringLiteral("VEK.Ini"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QStringLiteral("' VEK settings\r\n'Program version: %1\r\n").arg(w.version.AppVersionText).toLatin1());
    });
}

bool Settings::IniRead(int& step) {
    step = 200;
    platform::setCurrentDirectory(w.paths.DataFolder);
    if (!QFile::exists(QStringLiteral("VEK.Ini"))) {
        step = 500;
        return false;
    }
    step = 400;
    return true;
}
