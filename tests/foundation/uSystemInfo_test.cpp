/*
 * Feeds made-up OpenGL context descriptions and a fake system tree to the hardware detection and
 * checks what it concludes. A context goes through TGPUInfo::Update, which derives vendor, tier,
 * size limits and memory, and writes lines to the global Console when one is set. TSystemInfo
 * reads its files below a root folder that the last test redirects. Console and that root outlast
 * a single test, so each test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "uConsole.h"
#include "uSystemInfo.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {
// Fills in the fields the tests vary; the memory fields keep the defaults of TGLContextInfo unless
// a test sets them afterwards.
TGLContextInfo Gl(std::string vendor, std::string renderer, std::string version, int maxTex = 16384) {
    TGLContextInfo i;
    i.Vendor = std::move(vendor);
    i.Renderer = std::move(renderer);
    i.Version = std::move(version);
    i.MaxTextureSize = maxTex;
    return i;
}

// Makes the missing parent folders first, since opening a stream does not create them. The file is
// closed when the statement ends, so it can be read at once.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}
} // namespace

TEST(SystemInfo, VersionTextsIncludingGarbageReadAsNumbers) {
    const std::pair<const char*, int> cases[] = {{"4.5 (Core Profile) Mesa 23.2.1", 45},
                                                 {"3.0", 30},
                                                 {"2.1 Mesa", 21},
                                                 {"", 0},
                                                 {"garbage", 0},
                                                 {"4", 0},
                                                 {"OpenGL ES 3.2", 0},
                                                 {"4.x", 0}};
    // The number is major times ten plus minor, so "4.5 ..." gives 45. The text must start with
    // both digits and the dot between them: "4", "4.x" and a leading "OpenGL ES" all give 0.
    for (auto [text, v] : cases)
        EXPECT_EQ(OpenGLVersionAsInt(text), v) << text;

    TGPUInfo g;
    EXPECT_TRUE(g.CheckRequirement("2.1", 2, 1));
    EXPECT_FALSE(g.CheckRequirement("2.1", 3, 0));
    // The failed check sets this flag: 2.1 reads as 21, below the 30 needed for 3.0.
    EXPECT_TRUE(g.OpenGL21Mode);
    // An empty or unparsable version is 0.0: it fails the requirement instead of ending anything.
    EXPECT_FALSE(g.CheckRequirement("", 3, 0));
    EXPECT_EQ(g.OpenGLVerAsInt, 0);
    // The same object passes again after a failure, so an earlier result does not stick.
    EXPECT_TRUE(g.CheckRequirement("3.0", 3, 0));
}

TEST(SystemInfo, VendorDetectionIsSubstringOnUpperCaseInOrder) {
    // The order of the vendor checks matters because "CORPORATION" contains "ATI". NVIDIA and
    // Microsoft must be tried before AMD, or "Microsoft Corporation" would be taken for an AMD
    // card.
    const std::pair<const char*, TGPU> cases[] = {{"NVIDIA Corporation", TGPU::gpNvidia},
                                                  {"Intel", TGPU::gpIntel},
                                                  {"iNtEl Open Source", TGPU::gpIntel},
                                                  {"Microsoft Corporation", TGPU::gpMSGeneric},
                                                  {"ATI Technologies", TGPU::gpAMD},
                                                  {"Some CORPORATION", TGPU::gpAMD}, // "ATI" inside a word
                                                  {"AMD", TGPU::gpAMD},
                                                  {"Parallels", TGPU::gpParallels},
                                                  {"Mesa", TGPU::gpOthers},
                                                  {"", TGPU::gpOthers}};
    for (auto [vendor, gpu] : cases) {
        TGPUInfo g;
        g.Update(Gl(vendor, "r", "4.5"));
        EXPECT_EQ(g.GPUDetected, gpu) << vendor;
    }
}

TEST(SystemInfo, OutputSizeLimitAndPaperWarning) {
    // The output limit is twice the texture size, capped at 32768: 8192 gives 16384, while 32768
    // stays as it is. A texture size of 0 gives 0.
    const std::pair<int, int> cases[] = {{16384, 32768}, {8192, 16384}, {32768, 32768}, {0, 0}};
    for (auto [tex, out] : cases) {
        TGPUInfo g;
        g.Update(Gl("Mesa", "llvmpipe", "4.5", tex));
        EXPECT_EQ(g.MaxOutputSize, out) << tex;
    }
    TGPUInfo g;
    g.Update(Gl("Intel", "Intel(R) HD Graphics 3000", "3.1"));
    EXPECT_TRUE(g.NeedWarnUserOfPaperSize);
}

TEST(SystemInfo, TierTable) {
    struct Case {
        const char* vendor;
        const char* renderer;
        const char* version;
        int64_t nvTotalKB;
        int tier;
    };
    // Memory is in KB, so 8 * 1024 * 1024 is 8 GB. It separates tier 3 from tier 2 for NVIDIA, and
    // a value of -1 lands in tier 2 like the 2 GB card. The AMD rows differ by GL version alone,
    // and the Intel rows by renderer name and version.
    const Case cases[] = {{"NVIDIA", "GTX", "4.6", 8 * 1024 * 1024, 3},
                          {"NVIDIA", "GTX", "4.6", 2 * 1024 * 1024, 2},
                          {"NVIDIA", "GTX", "4.6", -1, 2},
                          {"AMD", "Radeon", "4.4.0", -1, 1},
                          {"AMD", "Radeon", "4.6.0", -1, 2},
                          {"AMD", "Radeon", "3.3.0", -1, 0},
                          {"Intel", "Iris Xe Graphics", "4.6", -1, 2},
                          {"Intel", "UHD Graphics", "4.6", -1, 1},
                          {"Intel", "HD Graphics", "4.3", -1, 0},
                          {"Mesa", "llvmpipe", "4.5", -1, 0}};
    for (auto& c : cases) {
        auto info = Gl(c.vendor, c.renderer, c.version);
        info.NvTotalMemoryKB = c.nvTotalKB;
        TGPUInfo g;
        g.Update(info);
        EXPECT_EQ(g.GPUTier, c.tier) << c.vendor << " " << c.renderer << " " << c.version;
    }
}

TEST(SystemInfo, NvidiaMemoryCountsWithAndWithoutConsole) {
    auto info = Gl("NVIDIA Corporation", "RTX", "4.6");
    info.NvTotalMemoryKB = 8 * 1024 * 1024;
    info.NvAvailMemoryKB = 6 * 1024 * 1024;
    // The first half needs no console to be set, to show that the memory figures and the tier do
    // not depend on one.
    ASSERT_EQ(Console, nullptr);
    TGPUInfo g;
    g.Update(info);
    // The total is returned in MB: 8 * 1024 * 1024 KB divided by 1024 is 8192.
    EXPECT_EQ(g.GetTotalMemory(), 8192);
    EXPECT_EQ(g.GPUTier, 3);

    TConsole c;
    Console = &c;
    TGPUInfo g2;
    g2.Update(info);
    // The console is a local object, so the global pointer has to be cleared before the test ends,
    // or later tests would write to a dead object.
    Console = nullptr;
    EXPECT_EQ(g2.GPUTier, 3);
    EXPECT_EQ(c.LineTexts(), (std::vector<std::string>{"GPU: RTX; GL 4.6",
                                                       "Max Texture Size: 16384   Max Output Size: 32768",
                                                       "GPU Mem Free/Total: 6.00 GB / 8.00 GB"}));
}

// The console's lines describe the context handed in: a check made earlier against another version
// (a context that could not be made reads as version 0.0) does not tag a 4.5 context.
TEST(SystemInfo, ConsoleLinesDescribeTheContextHandedIn) {
    TConsole c;
    Console = &c;
    TGPUInfo g;
    // An empty version reads as 0 and fails, which leaves OpenGL21Mode set before the 4.5 context
    // arrives. The tag must then be missing from that context's line and present on the 2.1 one.
    g.CheckRequirement("", 3, 3);
    ASSERT_TRUE(g.OpenGL21Mode);
    g.Update(Gl("Mesa", "llvmpipe (LLVM 15)", "4.5 (Core Profile) Mesa 22.3.6", 16384));
    g.CheckRequirement("2.1", 3, 3);
    g.Update(Gl("Mesa", "old", "2.1 Mesa"));
    Console = nullptr;
    EXPECT_EQ(c.LineTexts(),
              (std::vector<std::string>{"GPU: llvmpipe (LLVM 15); GL 4.5 (Core Profile) Mesa 22.3.6",
                                        "Max Texture Size: 16384   Max Output Size: 32768",
                                        "GPU: old; GL 2.1 Mesa [OpenGL 2.1 Mode]",
                                        "Max Texture Size: 16384   Max Output Size: 32768"}));
}

TEST(SystemInfo, AvailableMemoryByVendor) {
    TGPUInfo g;
    auto info = Gl("ATI Technologies", "Radeon", "4.6");
    // The free memory is given in KB and returned in MB, so 2048 becomes 2.
    info.AtiFreeMemoryKB = 2048;
    g.Update(info);
    EXPECT_EQ(g.GetAvailMemory(0), 2);
    g.Update(Gl("ATI Technologies", "Radeon", "4.6")); // the query failed: 0
    // A new Update replaces the earlier reading; the 2 from the previous context must not remain.
    EXPECT_EQ(g.GetAvailMemory(0), 0);
    g.Update(Gl("Intel", "UHD", "4.6"));
    // For Intel the result comes from the argument, which is in bytes: 3 * 1024 * 1024 gives 3 MB.
    // The Mesa context below ignores the same argument and gives 0.
    EXPECT_EQ(g.GetAvailMemory(int64_t(3) * 1024 * 1024), 3);
    g.Update(Gl("Mesa", "llvmpipe", "4.5"));
    EXPECT_EQ(g.GetAvailMemory(int64_t(3) * 1024 * 1024), 0);
}

TEST(SystemInfo, LinuxSourcesFromAFakeTree) {
    fs::path root = test::TempHome() / "fakeroot";
    Write(root / "etc/os-release",
          "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    Write(root / "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    // Three logical processors on two cores: the first two share physical id 0 and core id 0, so
    // they count as one physical core. The first model name has extra blanks around it, which must
    // be trimmed.
    Write(root / "proc/cpuinfo",
          "processor\t: 0\nmodel name\t:  Test CPU @ 3.0GHz \nphysical id\t: 0\ncore id\t: 0\n\n"
          "processor\t: 1\nmodel name\t: Test CPU @ 3.0GHz\nphysical id\t: 0\ncore id\t: 0\n\n"
          "processor\t: 2\nmodel name\t: Test CPU @ 3.0GHz\nphysical id\t: 0\ncore id\t: 1\n");
    // MemFree is far smaller than MemAvailable, so the check on free memory shows which of the two
    // is used.
    Write(root / "proc/meminfo",
          "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\n");
    Write(root / "sys/class/dmi/id/sys_vendor", "ACME\n");
    Write(root / "sys/class/dmi/id/product_name", "Box 9\n");
    Write(root / "sys/class/dmi/id/product_version", "1.0\n");
    Write(root / "sys/bus/pci/devices/0000:01:00.0/class", "0x030000\n");
    Write(root / "sys/bus/pci/devices/0000:01:00.0/vendor", "0x10de\n");
    Write(root / "sys/bus/pci/devices/0000:01:00.0/device", "0x1b80\n");
    // A second device of another class, which must not turn up in the list of video adaptors.
    Write(root / "sys/bus/pci/devices/0000:00:1f.0/class", "0x060100\n");

    // The root is shared by the whole process and also steers the static functions below, so it is
    // set once the tree is written and reset before the live reading.
    SetSystemInfoRoot(root);
    TSystemInfo s;
    s.Update(Gl("Mesa", "llvmpipe", "4.5"), 10);
    EXPECT_EQ(s.OSName, "Debian GNU/Linux 12 (bookworm)");
    // Major and minor come from the kernel release 6.1.0, not from the 12 in the distribution's
    // name.
    EXPECT_EQ(s.OSMajor, 6);
    EXPECT_EQ(s.OSMinor, 1);
    EXPECT_EQ(s.CPUDetected, "Test CPU @ 3.0GHz");
    EXPECT_EQ(s.CPULogicalCore, 3);
    EXPECT_EQ(s.CPUPhysicalCore, 2);
    // The file counts in units of 1024 bytes, and the fields hold bytes.
    EXPECT_EQ(s.MemorySizeTotal, int64_t(16000000) * 1024);
    EXPECT_EQ(s.MemorySizeFree, int64_t(8000000) * 1024);
    EXPECT_TRUE(s.MultiTouchSupported);
    EXPECT_TRUE(s.InfoReady);
    EXPECT_EQ(TSystemInfo::GetSystemBuilderInfo(), "Machine = ACME Box 9 1.0");
    EXPECT_EQ(TSystemInfo::GetAllVideoAdaptorNames(), "PCI 10de:1b80");

    // One missing file replaces the whole machine line with a message. The files are read anew on
    // each call, so the removal shows at once.
    fs::remove(root / "sys/class/dmi/id/product_version");
    std::string m = TSystemInfo::GetSystemBuilderInfo();
    EXPECT_EQ(m.rfind("Machine = Cannot read ", 0), 0u) << m;
    SetSystemInfoRoot("/");

    TSystemInfo live;
    // This reads the real machine, whose values differ from host to host, so the sizes are just
    // checked to be above zero.
    live.UpdateOS(0);
    EXPECT_GT(live.MemorySizeTotal, 0);
    EXPECT_GT(live.CPULogicalCore, 0);
    EXPECT_FALSE(live.TouchDeviceDetected);
    EXPECT_EQ(TSystemInfo::GetScreenInfo(1600, 1000), "Screen resolution: 1600 x 1000");
}
