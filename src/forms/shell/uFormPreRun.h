#pragma once
// The pre-run check's window, never shown: it reads the system and GPU information from a real
// OpenGL context (headless EGL, before any window exists) and the stored UI language from the main
// configuration file.
#include <filesystem>
#include <string>

#include "uSystemInfo.h"

namespace lw {

// The strings, limits and memory figures of a fresh headless context; empty strings when no context
// could be made (the version then reads as 0.0).
TGLContextInfo QueryHeadlessGLInfo(std::string* Error = nullptr);
// The largest number of simultaneous touches any touch device reports (0 without one).
int MaxTouchPoints();

class TFormPreRun {
public:
    // Fills SystemInfo; the detected version is kept in DetectedOpenGLVersion.
    TFormPreRun();
    // "UILanguage" under "FormSettings" of the main configuration file; -1 when absent.
    static int RestoreLanguID(const std::filesystem::path& ConfigFile);
};

// The OpenGL version text the pre-run window read: the OpenGL 3.3 core context's, or where the driver
// cannot make one, the version of its default context (empty when it gives none at all).
extern std::string DetectedOpenGLVersion;
// Why no OpenGL 3.3 core context could be made (empty when one was).
extern std::string OpenGLContextFailure;

} // namespace lw
