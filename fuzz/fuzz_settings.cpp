// Feeds arbitrary bytes to the settings reader. A bad file may only end in the errors start-up
// reports (StepError, RuntimeError); anything else escapes and libFuzzer reports it. Settings the
// reader accepts are written back as IniWrite writes them and read again: from the second reading
// on, nothing may change.
#include "app/layoutfile.h"
#include "app/settingsfile.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

std::optional<app::Settings> readBytes(const QByteArray& bytes) {
    app::SettingsReadContext context;
    context.fontTest = [](const QString&) { return true; };
    app::Settings settings;
    try {
        platform::TextReader in = platform::TextReader::fromBytes(bytes);
        (void)app::readSettings(in, settings, context);
        return settings;
    } catch (const app::StepError&) {
    } catch (const platform::RuntimeError&) {
    }
    return std::nullopt;
}

QByteArray written(const app::Settings& s) {
    app::SettingsEnvironment env;
    env.AppVersionText = QStringLiteral("1.1.29(00)");
    return app::writeSettings(s, env);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<app::Settings> first = readBytes(bytes);
    if (!first) return 0;
    const std::optional<app::Settings> second = readBytes(written(*first));
    if (!second) {
        std::fprintf(stderr, "settings round trip: the written file does not read back\n%s\n",
                     written(*first).constData());
        std::abort();
    }
    const std::optional<app::Settings> third = readBytes(written(*second));
    if (!third || !(*third == *second)) {
        std::fprintf(stderr, "settings round trip: the third reading differs from the second\n%s\n",
                     written(*second).constData());
        std::abort();
    }
    return 0;
}
