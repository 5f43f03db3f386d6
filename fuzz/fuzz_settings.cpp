// Feeds arbitrary bytes to the settings reader. A bad file may only end in the errors start-up
// reports (StepError, RuntimeError); anything else escapes and libFuzzer reports it.
#include "app/layoutfile.h"
#include "app/settingsfile.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    app::SettingsReadContext context;
    context.fontTest = [](const QString&) { return true; };
    app::Settings settings;
    try {
        platform::TextReader in = platform::TextReader::fromBytes(bytes);
        (void)app::readSettings(in, settings, context);
    } catch (const app::StepError&) {
    } catch (const platform::RuntimeError&) {
    }
    return 0;
}
