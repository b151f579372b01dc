#pragma once
// Where the lower layers' report hooks lead while the program runs: the GL helpers' messages (a
// missing shader program or image file) become error boxes of the current prompter, and the texture
// engine's diagnostic lines ("ProcessTex %s %d ms", ...) go to the debug console while it exists.
#include <functional>
#include <string>

namespace lw {

// Routes the hooks for its lifetime; the destructor puts the previous handlers back. Create it after
// the prompters the boxes go to, so that it ends before them.
class TAppReportRoutes {
public:
    TAppReportRoutes();
    ~TAppReportRoutes();
    TAppReportRoutes(const TAppReportRoutes&) = delete;
    TAppReportRoutes& operator=(const TAppReportRoutes&) = delete;

private:
    std::function<void(const std::string& text)> FPreviousGLMessage;
    std::function<void(const std::string& text, int color)> FPreviousTextureOpConsole;
};

} // namespace lw
