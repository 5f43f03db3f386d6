// Feeds arbitrary bytes to the layout reader, whole and by stages, and to the template version
// check. A bad file may only end in StepError / RuntimeError; anything else escapes and libFuzzer
// reports it.
#include "app/layoutfile.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        platform::TextReader in = platform::TextReader::fromBytes(bytes);
        QString version;
        (void)app::readLayout(in, version);
    } catch (const app::StepError&) {
    } catch (const platform::RuntimeError&) {
    }
    // The stages as start-up calls them, the screen record first and the body on its own.
    try {
        platform::TextReader in = platform::TextReader::fromBytes(bytes);
        QString version;
        app::LayoutFile layout;
        layout.screen = app::readScreenRecord(in, version);
        app::readFontAndOffsetRecords(in, version, layout);
        app::readFieldRecords(in, version, layout);
    } catch (const app::StepError&) {
    } catch (const platform::RuntimeError&) {
    }
    (void)app::layoutVersionKey(bytes);
    (void)app::templateIsNewer(bytes, bytes);
    return 0;
}
