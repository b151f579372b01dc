/*
 * Takes over two global report hooks while an object lives; since each object saves what it found,
 * nested ones must end in reverse order.
 */
#include "uAppReportRoutes.h"

#include <cstdint>

#include "uConsole.h"
#include "uGLUtils.h"
#include "uPrompter.h"
#include "uSimBase.h"

namespace lw {

TAppReportRoutes::TAppReportRoutes()
    : FPreviousGLMessage(std::move(OnGLUtilsMessage)), FPreviousTextureOpConsole(std::move(OnTextureOpConsole)) {
    OnGLUtilsMessage = [](const std::string& text) { ShowErrorBox("Lumiwash", text); };
    OnTextureOpConsole = [](const std::string& text, int color) {
        // Tested on every call, so the console may come and go meanwhile.
        if (Console) Console->Display(text, static_cast<uint8_t>(color));
    };
}

TAppReportRoutes::~TAppReportRoutes() {
    OnGLUtilsMessage = std::move(FPreviousGLMessage);
    OnTextureOpConsole = std::move(FPreviousTextureOpConsole);
}

} // namespace lw
