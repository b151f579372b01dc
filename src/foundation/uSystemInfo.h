#pragma once
// The one record of the machine: operating system, processor, memory, touch and the graphics
// processor with its OpenGL version, limits, vendor kind, memory and performance tier. The OS half
// is read from Linux sources (/etc/os-release, uname, /proc, /sys); the GPU half is handed in as the
// strings and numbers read from a live OpenGL context by the GL layer.
#include <cstdint>
#include <filesystem>
#include <string>

namespace lw {

class TPrompter;

enum class TGPU { gpNvidia, gpAMD, gpIntel, gpParallels, gpMSGeneric, gpOthers };

// What the GL layer reads from a current context. Memory values are in kilobytes, -1 when the
// context does not offer the query (the NVIDIA memory-info and ATI free-memory extensions).
struct TGLContextInfo {
    std::string Version, Renderer, Vendor, GLSLVersion;
    int32_t MaxTextureSize = 0;
    int64_t NvTotalMemoryKB = -1;
    int64_t NvAvailMemoryKB = -1;
    int64_t AtiFreeMemoryKB = -1;
};

// major x 10 + minor of an OpenGL version text ("4.5 (Core Profile) Mesa 23.2" gives 45). Anything
// that does not begin with "<digit>.<digit>" (an empty or garbled text) gives 0.
int32_t OpenGLVersionAsInt(const std::string& VersionText);

struct TGPUInfo {
    TGPU GPUDetected = TGPU::gpOthers;
    std::string Vendor; // upper case
    std::string Renderer;
    std::string OpenGLVersion;
    std::string GLSLVersion;
    bool RequirementMet = false;
    int32_t MaxOutputSize = 0;
    int32_t MaxTextureSize = 0;
    bool NeedWarnUserOfPaperSize = false;
    bool OpenGL21Mode = false;
    int32_t GPUTier = 0;
    int32_t OpenGLVerAsInt = 0;
    // The memory figures of the last update (kilobytes, -1 when not offered).
    TGLContextInfo Memory;
    // major x 10 + minor of the last requirement checked (0 before any check).
    int32_t CheckedLevel = 0;

    // Fills the GPU half from a context's strings and limits; logs to the console when it exists.
    // The console's reduced-mode tag is that context's version measured against the last checked
    // requirement, never a flag left from a check of another context.
    void Update(const TGLContextInfo& Info);
    bool CheckRequirement(const std::string& VersionText, int Major, int Minor);
    int32_t GetTier(int32_t VerAsInt, int32_t MemGB) const;
    // Megabytes: NVIDIA's total (0 for other vendors) and the available memory by vendor.
    int32_t GetTotalMemory() const;
    int32_t GetAvailMemory(int64_t FreePhysicalBytes) const;
};

TGPU DetectGPU(const std::string& UpperVendor);

struct TSystemInfo {
    TGPUInfo GPUInfo;
    std::string CPUDetected;
    int64_t MemorySizeTotal = 0;
    int64_t MemorySizeFree = 0;
    bool TouchSupportedByOS = false;
    bool MultiTouchSupported = false;
    bool TouchDeviceDetected = false;
    bool BlendSupported = false;
    uint8_t CPUPhysicalCore = 0;
    uint8_t CPULogicalCore = 0;
    bool InfoReady = false;
    bool FIsTabletPC = false;
    bool IsWin10OrLater = false; // never on this platform; kept for the readers of the record
    std::string OSName;          // PRETTY_NAME of os-release
    int32_t OSMajor = 0, OSMinor = 0, OSBuild = 0;

    // Fills everything: the OS half from the system, the GPU half from Info. MaxTouchPoints is the
    // largest number of simultaneous touches any touch device reports (0 without one).
    void Update(const TGLContextInfo& Info, int MaxTouchPoints);
    void UpdateOS(int MaxTouchPoints);

    // True at once when the requirement is met; otherwise the error box with Abort and Ignore:
    // false for Abort, true for Ignore.
    bool CheckRequirementAndPromptQuit(TPrompter& Prompter, int Major, int Minor);
    // The warning box when VersionText is below Major.Minor; returns whether it was.
    static bool CheckIfOpenGLVersionLow(TPrompter& Prompter, const std::string& Renderer,
                                        const std::string& VersionText, int Major, int Minor);

    static int64_t GetMemorySizeFree();
    static std::string GetScreenInfo(int Width, int Height);
    static std::string GetSystemBuilderInfo();
    static std::string GetAllVideoAdaptorNames();
    bool NoClearIssue() const { return GPUInfo.GPUDetected != TGPU::gpIntel; }
    static bool Win11OrLater() { return false; }
};

// Where the Linux sources are read from ("/" normally; tests point it at a fake tree).
void SetSystemInfoRoot(const std::filesystem::path& Root);

// The process-wide record, empty and not ready until the pre-run check's update.
extern TSystemInfo SystemInfo;

} // namespace lw
