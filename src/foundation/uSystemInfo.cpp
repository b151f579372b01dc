/*
 * Collects what the program knows about the machine and its graphics driver, and asks the user
 * what to do when OpenGL is too old. TSystemInfo::Update reads the system's text files first, then
 * hands the GL context's strings and limits to TGPUInfo, which derives vendor, memory, requirement
 * and tier from them. The values stay in the shared SystemInfo object, and the abort prompt relies
 * on the requirement result stored there. File reads go through a replaceable root folder, and
 * missing files lead to fallbacks or empty text rather than a failure.
 */
#include "uSystemInfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "uConsole.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUtilsText.h"

namespace lw {

TSystemInfo SystemInfo;

namespace {

// Prefixes the files read through Src. The uname and sysinfo calls do not follow it and describe
// the running system.
std::filesystem::path gRoot = "/";

std::filesystem::path Src(const std::string& absolute) {
    // The leading slash is cut because joining a path with an absolute one would discard the root.
    // The argument must therefore begin with a slash.
    return gRoot / absolute.substr(1);
}

// An unreadable file and an empty one both give an empty string, which callers take as the sign to
// use a fallback.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return {};
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // The reverse search finds the last character to keep, and base() points just behind it. Text
    // made of spaces alone is already empty by now.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::string Upper(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& s, const char* what) {
    return s.find(what) != std::string::npos;
}

void Log(const std::string& s) {
    if (Console) Console->Display(s, 0, false);
}

// Units are steps of 1024 and the largest is GB: 1536 becomes "1.50 KB".
std::string ByteSizeText(int64_t bytes) {
    char buf[64];
    double v = static_cast<double>(bytes);
    if (v >= 1024.0 * 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.2f GB", v / (1024.0 * 1024 * 1024));
    else if (v >= 1024.0 * 1024)
        std::snprintf(buf, sizeof buf, "%.2f MB", v / (1024.0 * 1024));
    else if (v >= 1024.0)
        std::snprintf(buf, sizeof buf, "%.2f KB", v / 1024.0);
    else
        std::snprintf(buf, sizeof buf, "%lld B", static_cast<long long>(bytes));
    return buf;
}

// Value of KEY=VALUE in os-release text, quotes removed.
std::string OsReleaseValue(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The key must stand at the start of the line, so asking for NAME does not pick up
        // PRETTY_NAME.
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string v = Trim(line.substr(key.size() + 1));
        // Quotes go only as a matching pair around the whole value; escapes inside are left as
        // they are.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

int64_t MemInfoKB(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        try {
            // stoll skips the padding and stops at the unit, so "MemTotal:   16384 kB" gives
            // 16384. A missing key or a value without a number gives -1, which keeps it apart from
            // a real 0.
            return std::stoll(line.substr(key.size() + 1));
        } catch (...) {
            return -1;
        }
    }
    return -1;
}

} // namespace

void SetSystemInfoRoot(const std::filesystem::path& Root) {
    gRoot = Root;
}

// Reads one digit on each side of the first dot and ignores the rest: "4.6.0" gives 46. Text that
// does not start that way, such as "OpenGL ES 3.2" or an empty string, gives 0 and so fails any
// positive requirement.
int32_t OpenGLVersionAsInt(const std::string& VersionText) {
    if (VersionText.size() < 3) return 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(VersionText[0]) || VersionText[1] != '.' || !digit(VersionText[2])) return 0;
    return (VersionText[0] - '0') * 10 + (VersionText[2] - '0');
}

// The first match wins, so the order matters: "CORPORATION" contains "ATI", and "NVIDIA
// CORPORATION" or "INTEL CORPORATION" would count as AMD if that entry came earlier. The names are
// upper case, so the vendor text must be too.
TGPU DetectGPU(const std::string& UpperVendor) {
    const std::pair<const char*, TGPU> order[] = {
        {"NVIDIA", TGPU::gpNvidia}, {"MICROSOFT", TGPU::gpMSGeneric},
        {"INTEL", TGPU::gpIntel},   {"ATI", TGPU::gpAMD},
        {"AMD", TGPU::gpAMD},       {"PARALLELS", TGPU::gpParallels}};
    for (auto& [name, gpu] : order)
        if (Contains(UpperVendor, name)) return gpu;
    return TGPU::gpOthers;
}

bool TGPUInfo::CheckRequirement(const std::string& VersionText, int Major, int Minor) {
    OpenGLVersion = VersionText;
    OpenGLVerAsInt = OpenGLVersionAsInt(VersionText);
    CheckedLevel = Major * 10 + Minor;
    OpenGL21Mode = OpenGLVerAsInt < Major * 10 + Minor;
    RequirementMet = !OpenGL21Mode;
    return RequirementMet;
}

int32_t TGPUInfo::GetTier(int32_t VerAsInt, int32_t MemGB) const {
    // Memory decides only for NVIDIA, where an unknown size counts as 0 and gives tier 2. AMD and
    // Intel go by the OpenGL version: 4.4 is tier 1 on both, while 4.5 lifts only AMD to 2.
    switch (GPUDetected) {
    case TGPU::gpNvidia:
        return MemGB >= 4 ? 3 : 2;
    case TGPU::gpAMD:
        return VerAsInt >= 45 ? 2 : (VerAsInt == 44 ? 1 : 0);
    case TGPU::gpIntel:
        // The two words are looked for separately, so text between them, as in "Iris(R) Xe", does
        // not prevent the match.
        if (Contains(Renderer, "Iris") && Contains(Renderer, "Xe")) return 2;
        return VerAsInt >= 44 ? 1 : 0;
    default:
        return 0;
    }
}

// In megabytes, and known for NVIDIA only. The 0 for other vendors means no figure, not a card
// without memory.
int32_t TGPUInfo::GetTotalMemory() const {
    if (GPUDetected != TGPU::gpNvidia || Memory.NvTotalMemoryKB < 0) return 0;
    return static_cast<int32_t>(Memory.NvTotalMemoryKB / 1024);
}

// In megabytes. The argument matters only for Intel, where free system memory stands in for
// graphics memory; the others use the driver's figures, and a negative one gives 0.
int32_t TGPUInfo::GetAvailMemory(int64_t FreePhysicalBytes) const {
    switch (GPUDetected) {
    case TGPU::gpNvidia:
        return Memory.NvAvailMemoryKB < 0 ? 0 : static_cast<int32_t>(Memory.NvAvailMemoryKB / 1024);
    case TGPU::gpAMD:
        return Memory.AtiFreeMemoryKB < 0 ? 0 : static_cast<int32_t>(Memory.AtiFreeMemoryKB / 1024);
    case TGPU::gpIntel:
        return static_cast<int32_t>(FreePhysicalBytes / 1024 / 1024);
    default:
        return 0;
    }
}

// The order counts: the vendor is put in upper case before it is detected, and both vendor and
// memory figures must be stored before the total is read, which the tier needs at the end.
void TGPUInfo::Update(const TGLContextInfo& Info) {
    OpenGLVersion = Info.Version;
    Renderer = Info.Renderer;
    GLSLVersion = Info.GLSLVersion;
    Vendor = Upper(Info.Vendor);
    Memory = Info;
    MaxTextureSize = Info.MaxTextureSize;
    // Twice the texture size, but at most 32768: 8192 gives 16384, and 16384 or more gives 32768.
    // Comparing with half the limit first avoids doubling a large value.
    MaxOutputSize = MaxTextureSize < 32768 / 2 ? 2 * MaxTextureSize : 32768;
    NeedWarnUserOfPaperSize =
        Contains(Renderer, "HD Graphics 3000") || Contains(Renderer, "HD Graphics 2000");
    GPUDetected = DetectGPU(Vendor);

    OpenGLVerAsInt = OpenGLVersionAsInt(OpenGLVersion);
    OpenGL21Mode = OpenGLVerAsInt < CheckedLevel;
    // The total is read whether or not anyone is shown it: the tier depends on it.
    int32_t total = GetTotalMemory();
    char buf[256];
    std::snprintf(buf, sizeof buf, "GPU: %s; GL %s%s", Renderer.c_str(), OpenGLVersion.c_str(),
                  OpenGL21Mode ? " [OpenGL 2.1 Mode]" : "");
    Log(buf);
    std::snprintf(buf, sizeof buf, "Max Texture Size: %d   Max Output Size: %d", MaxTextureSize,
                  MaxOutputSize);
    Log(buf);
    // Passing 0 is harmless here, because only the Intel case reads the argument and it has no
    // branch below.
    if (GPUDetected == TGPU::gpNvidia)
        Log("GPU Mem Free/Total: " + FormatMegabytes(GetAvailMemory(0)) + " / " + FormatMegabytes(total));
    else if (GPUDetected == TGPU::gpAMD)
        Log("GPU Mem Free: " + FormatMegabytes(GetAvailMemory(0)));

    RequirementMet = CheckRequirement(OpenGLVersion, 2, 1);
    // Whole gigabytes, rounded down: 4095 MB counts as 3, so an NVIDIA card needs the full 4096 to
    // reach tier 3.
    GPUTier = GetTier(OpenGLVerAsInt, total / 1024);
}

int64_t TSystemInfo::GetMemorySizeFree() {
    int64_t availKB = MemInfoKB(ReadText(Src("/proc/meminfo")), "MemAvailable");
    // MemAvailable is preferred because it counts cache the kernel can give back, which freeram
    // leaves out; the fallback therefore tends to be lower. If both fail the result is 0.
    if (availKB >= 0) return availKB * 1024;
    struct sysinfo si {};
    if (sysinfo(&si) != 0) return 0;
    return static_cast<int64_t>(si.freeram) * si.mem_unit;
}

void TSystemInfo::UpdateOS(int MaxTouchPoints) {
    std::string osr = ReadText(Src("/etc/os-release"));
    if (osr.empty()) osr = ReadText(Src("/usr/lib/os-release"));
    OSName = OsReleaseValue(osr, "PRETTY_NAME");
    if (OSName.empty()) OSName = OsReleaseValue(osr, "NAME");
    if (OSName.empty()) OSName = "Linux";
    IsWin10OrLater = false;

    std::string release, machine;
    std::string procRelease = Trim(ReadText(Src("/proc/sys/kernel/osrelease")));
    struct utsname u {};
    // With another root, uname would mix the running kernel into the data of that folder, so the
    // release then comes from its file and the machine name stays empty.
    if (gRoot == "/" && uname(&u) == 0) {
        release = u.release;
        machine = u.machine;
    } else {
        release = procRelease;
    }
    // Zeroed first because sscanf leaves the numbers it cannot read untouched. "6.8.0-45-generic"
    // gives 6, 8 and 0, and parsing stops at the hyphen.
    OSMajor = OSMinor = OSBuild = 0;
    std::sscanf(release.c_str(), "%d.%d.%d", &OSMajor, &OSMinor, &OSBuild);
    // Names such as x86_64 and aarch64 carry the "64". Without a machine name the program's own
    // pointer size decides.
    bool is64 = machine.empty() ? sizeof(void*) == 8 : Contains(machine, "64");
    char buf[512];
    std::snprintf(buf, sizeof buf, "OS: %s (%d.%d) Build %d %s", OSName.c_str(), OSMajor, OSMinor, OSBuild,
                  is64 ? "64-bit" : "32-bit");
    Log(buf);

    // Processor: the first model name; logical = processor entries; physical = distinct cores.
    std::istringstream cpu(ReadText(Src("/proc/cpuinfo")));
    std::string line, model, physId = "0";
    int logical = 0;
    std::set<std::pair<std::string, std::string>> cores;
    while (std::getline(cpu, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (key == "processor") {
            ++logical;
            // Each processor entry starts again at package 0, so one without a "physical id" does
            // not inherit the package of the entry before it.
            physId = "0";
        } else if (key == "model name" && model.empty()) {
            model = value;
        } else if (key == "physical id") {
            physId = value;
        } else if (key == "core id") {
            // Core numbers repeat in each package, so the pair is what identifies a core. Two
            // threads of one core insert the same pair and count once. The package line has to
            // come before this one within an entry.
            cores.insert({physId, value});
        }
    }
    CPUDetected = Trim(model);
    // Limited to 255 before the cast, since a larger count would wrap around in the 8-bit field:
    // 256 would become 0.
    CPULogicalCore = static_cast<uint8_t>(std::min(logical, 255));
    // Some processors list no core ids; the logical count is then used for both figures.
    CPUPhysicalCore = static_cast<uint8_t>(std::min<size_t>(cores.empty() ? logical : cores.size(), 255));

    std::string meminfo = ReadText(Src("/proc/meminfo"));
    int64_t totalKB = MemInfoKB(meminfo, "MemTotal");
    if (totalKB >= 0) {
        MemorySizeTotal = totalKB * 1024;
    } else {
        struct sysinfo si {};
        MemorySizeTotal = sysinfo(&si) == 0 ? static_cast<int64_t>(si.totalram) * si.mem_unit : 0;
    }
    MemorySizeFree = GetMemorySizeFree();
    Log("CPU: " + CPUDetected);
    Log("Mem Free/Total: " + ByteSizeText(MemorySizeFree) + " / " + ByteSizeText(MemorySizeTotal) + " ");

    // Alpha-blended windows and touch input are always offered by the platform here.
    TouchSupportedByOS = true;
    BlendSupported = true;
    Log("Max Touch Count: " + std::to_string(MaxTouchPoints));
    // A single touch point means a touch device is present, but not multi-touch.
    MultiTouchSupported = MaxTouchPoints > 1;
    TouchDeviceDetected = MaxTouchPoints > 0;
}

void TSystemInfo::Update(const TGLContextInfo& Info, int MaxTouchPoints) {
    UpdateOS(MaxTouchPoints);
    GPUInfo.Update(Info);
    // Set last, after both halves are filled in, so the flag is not raised over partial data.
    InfoReady = true;
}

std::string TSystemInfo::GetScreenInfo(int Width, int Height) {
    return "Screen resolution: " + std::to_string(Width) + " x " + std::to_string(Height);
}

std::string TSystemInfo::GetSystemBuilderInfo() {
    try {
        // Any field that cannot be opened throws, and the handler below turns it into the returned
        // text. One unreadable field thus replaces the whole description, but no exception for it
        // reaches the caller.
        auto field = [](const char* name) {
            auto p = Src(std::string("/sys/class/dmi/id/") + name);
            std::ifstream f(p);
            if (!f) throw std::runtime_error("Cannot read " + p.string());
            std::string s;
            std::getline(f, s);
            return Trim(s);
        };
        std::string vendor = field("sys_vendor");
        std::string product = field("product_name");
        std::string version = field("product_version");
        return "Machine = " + vendor + " " + product + " " + version;
    } catch (const std::exception& e) {
        return std::string("Machine = ") + e.what();
    }
}

std::string TSystemInfo::GetAllVideoAdaptorNames() {
    // Display controllers on the PCI bus (class 0x03xxxx), named from pci.ids when it is installed.
    std::vector<std::pair<std::string, std::string>> ids; // vendor, device (lower-case hex, no 0x)
    std::error_code ec;
    auto dir = Src("/sys/bus/pci/devices");
    if (std::filesystem::is_directory(dir, ec)) {
        std::vector<std::filesystem::path> devs;
        for (auto& e : std::filesystem::directory_iterator(dir, ec))
            devs.push_back(e.path());
        // Directory order is not defined, so sorting by path keeps the adaptors in the same order
        // from call to call.
        std::sort(devs.begin(), devs.end());
        for (auto& d : devs) {
            std::string cls = Trim(ReadText(d / "class"));
            if (cls.rfind("0x03", 0) != 0) continue;
            // Brings the kernel's "0x8086" with its line end into the form the id list uses,
            // "8086". Without this the lookups below would not match.
            auto hex = [](std::string s) {
                s = Trim(s);
                if (s.rfind("0x", 0) == 0) s = s.substr(2);
                for (auto& c : s)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return s;
            };
            ids.emplace_back(hex(ReadText(d / "vendor")), hex(ReadText(d / "device")));
        }
    }
    std::map<std::string, std::string> vendorNames, deviceNames;
    // The id list is long, so it is read only when there is an adaptor to name.
    if (!ids.empty()) {
        std::ifstream db(Src("/usr/share/misc/pci.ids"));
        if (!db) db.open(Src("/usr/share/hwdata/pci.ids"));
        std::string line, vendor;
        while (db && std::getline(db, line)) {
            if (line.empty() || line[0] == '#') continue;
            if (line[0] != '\t' && line.size() > 6) {
                // Remembered for the indented device lines that follow, which do not repeat their
                // vendor.
                vendor = line.substr(0, 4);
                vendorNames[vendor] = Trim(line.substr(4));
            } else if (line.size() > 7 && line[0] == '\t' && line[1] != '\t') {
                // Device numbers are unique only within a vendor, so the key holds both. Lines
                // indented by two tabs describe subsystems and are passed over.
                deviceNames[vendor + ":" + line.substr(1, 4)] = Trim(line.substr(5));
            }
        }
    }
    std::string out;
    for (auto& [v, d] : ids) {
        // A device missing from the list, or with no list installed, still appears by its numbers,
        // as "PCI vendor:device".
        std::string name;
        auto dn = deviceNames.find(v + ":" + d);
        if (dn != deviceNames.end())
            name = (vendorNames.count(v) ? vendorNames[v] + " " : "") + dn->second;
        else
            name = "PCI " + v + ":" + d;
        if (!out.empty()) out += " | ";
        out += name;
    }
    return out;
}

} // namespace lw

namespace lw {

namespace {
// sFirst must match the order of the placeholders in the text: true for one %s followed by two %d,
// false for the reverse. Translations have to keep that order as well, because the arguments are
// passed by position. Results longer than the buffer are cut off.
std::string FormatRequirement(const std::string& f, int Major, int Minor, const std::string& s, bool sFirst) {
    // The translated texts keep their printf placeholders; fill them in order.
    char buf[1024];
    if (sFirst)
        std::snprintf(buf, sizeof buf, f.c_str(), s.c_str(), Major, Minor);
    else
        std::snprintf(buf, sizeof buf, f.c_str(), Major, Minor, s.c_str());
    return buf;
}
} // namespace

// True means the program may go on. The decision comes from the last stored requirement check, so
// that must have run before; Major and Minor here only fill in the message.
bool TSystemInfo::CheckRequirementAndPromptQuit(TPrompter& Prompter, int Major, int Minor) {
    if (GPUInfo.RequirementMet) return true;
    // A driver that gives no context at all has no version to name.
    const std::string found = GPUInfo.OpenGLVersion.empty() ? _("None") : GPUInfo.OpenGLVersion;
    std::string text = FormatRequirement(_("OpenGL version %d.%d is required but version %s is detected."),
                                         Major, Minor, found, false) +
                       " " + _("Please upgrade your graphics card.") + "\r\r" +
                       _("We are going to abort running this app.");
    TMessageRequest r;
    r.Kind = TMsgKind::mkError;
    r.Caption = "Lumiwash";
    r.Text = text;
    r.Buttons = StandardButtons({mrAbort, mrIgnore});
    r.DefaultResult = mrAbort;
    // Closing the box with Escape counts as Abort, so going on takes a deliberate choice of
    // Ignore.
    r.EscapeResult = mrAbort;
    if (Prompter.MessageBox(r) == mrAbort) return false;
    if (Console) Console->Display("User ignored OpenGL requirement");
    return true;
}

// Returns true when the version is too low, after the user has closed the warning. It judges only
// the texts passed in and neither reads nor changes the stored GPU data. An empty version counts
// as 0, hence the "None" in the message.
bool TSystemInfo::CheckIfOpenGLVersionLow(TPrompter& Prompter, const std::string& Renderer,
                                          const std::string& VersionText, int Major, int Minor) {
    if (OpenGLVersionAsInt(VersionText) >= Major * 10 + Minor) return false;
    std::string text =
        FormatRequirement(
            _("The OpenGL version supported by your graphics card is only %s (< %d.%d)."), Major, Minor,
            (VersionText.empty() ? _("None") : VersionText) + (Renderer.empty() ? "" : " [" + Renderer + "]"),
            true) +
        "\r\r" +
        _("This suggests that you may have an old card or the graphics driver is not up-to-date, which may "
          "keep "
          "Lumiwash from running optimally.") +
        "\r\r" + _("Please check if a newer driver is available for your card.");
    TMessageRequest r;
    r.Kind = TMsgKind::mkWarning;
    r.Caption = "Lumiwash";
    r.Text = text;
    r.Buttons = StandardButtons({mrOk});
    Prompter.MessageBox(r);
    return true;
}

} // namespace lw
