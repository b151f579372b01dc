// libFuzzer harness: the message another start of the program hands over on the instance socket.
// Whatever the bytes, the parser keeps within its limits, and a message it reads whole composes back
// to the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzEntry.h"
#include "uInstanceMessage.h"

LW_FUZZ_TARGET(instance_message) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList params;
    const lw::TInstanceMessage r = lw::ParseInstanceMessage(bytes, params);
    if (params.size() > qsizetype(lw::kMaxForwardedParams)) std::abort();
    if (r != lw::TInstanceMessage::imComplete) {
        if (!params.isEmpty()) std::abort();
        return 0;
    }
    QStringList again;
    if (lw::ParseInstanceMessage(lw::ComposeInstanceMessage(params), again) !=
            lw::TInstanceMessage::imComplete ||
        again != params)
        std::abort();
    return 0;
}
