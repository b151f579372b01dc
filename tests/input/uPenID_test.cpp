// Pen identities: the digitizer report's bytes, the current pen and its changes, and the switcher
// that creates and selects each pen's profile in a profile list on disk.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "uConsole.h"
#include "uPenID.h"
#include "uProfileManager.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// A panel with one stored value.
class TFakePanel : public TProfileStorage {
public:
    std::string Size = "1";
    std::vector<std::pair<std::string, std::string>> SaveValues() const override { return {{"Size", Size}}; }
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override {
        if (auto s = read("Size")) Size = *s;
    }
};

class PenID : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = test::TempHome() / "penid" / info->name();
        Fresh();
        Pen.FOnPenIDChange = [this](uint64_t id) { Changes.push_back(id); };
    }
    void TearDown() override { PenIDSwitcher = TPenIDSwitcher{}; }
    // An empty pen-ID profile list on disk, bound to a switcher at its start values.
    void Fresh() {
        PenIDSwitcher = TPenIDSwitcher{};
        Profiles.reset(); // it writes its file as it goes
        fs::remove_all(Root);
        fs::create_directories(Root / "Config");
        fs::create_directories(Root / "Default"); // no factory presets
        Profiles = Open();
        PenIDSwitcher = TPenIDSwitcher{};
        PenIDSwitcher.Init(Profiles.get());
        PenIDSwitcher.OnCreateIDAssociation = [this](const TPenIDAssociation& a) {
            Events.push_back("create " + a.DisplayProfileName);
        };
        PenIDSwitcher.OnApplyIDAssociation = [this](const TPenIDAssociation&) { Events.push_back("apply"); };
        Pen = TWacomPenID{};
        Events.clear();
    }
    std::unique_ptr<TProfileManager> Open() {
        auto m = std::make_unique<TProfileManager>("FrPenID");
        m->AskForDefaultOnLoadingEmptySet = false;
        m->Init("PenID", Root / "Config", Root / "Default", "", false);
        m->InitialRestoreProfiles(&Panel, nullptr, false, false);
        return m;
    }

    fs::path Root;
    TFakePanel Panel;
    std::unique_ptr<TProfileManager> Profiles;
    TWacomPenID Pen;
    std::vector<std::string> Events;
    std::vector<uint64_t> Changes;
};

std::array<uint8_t, 15> Report(std::array<uint8_t, 7> bytes8to14) {
    std::array<uint8_t, 15> r{};
    for (size_t i = 0; i < 7; ++i)
        r[8 + i] = bytes8to14[i];
    return r;
}

} // namespace

TEST_F(PenID, ReportBytesGiveIdentityVendorAndType) {
    struct Case {
        const char* Name;
        std::array<uint8_t, 7> Bytes;
        int32_t Vendor, Type;
        uint64_t Identity;
        const char* Profile; // the profile made, or nothing
        bool Line;
    };
    const Case cases[] = {
        {"type 2050 beyond the type range", {0x02, 0x08, 0x78, 0x56, 0x34, 0x12, 0x01}, 4, 2050, 0x112345678ull,
         nullptr, false},
        {"in range: the low 32 bits are the key", {0x12, 0x04, 0x00, 0x00, 0x00, 0xC0, 0x05}, 23, 1042,
         0x5C0000000ull, "C0000000", true},
        {"vendor 0 beyond the vendor range", {0x12, 0x04, 0, 0, 0, 0, 0}, 0, 1042, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        TConsole console;
        console.InDebugMode = true;
        TConsole* was = Console;
        Console = &console;
        int32_t vendor = -1, type = -1;
        const auto r = Report(c.Bytes);
        EXPECT_EQ(ReadPenID(r.data(), r.size(), Pen, vendor, type), c.Identity);
        Console = was;
        EXPECT_EQ(vendor, c.Vendor);
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(Pen.FVendorID, c.Vendor);
        EXPECT_EQ(Pen.FTypeID, c.Type);
        EXPECT_EQ(Pen.FPenID, c.Profile ? c.Identity : 0u);
        EXPECT_EQ(Profiles->ProfileNames(), c.Profile ? std::vector<std::string>{c.Profile} : std::vector<std::string>{});
        bool line = false;
        for (const std::string& l : console.LineTexts())
            line = line || l.find("Vend: 17, Type 412, SN 5c0000000") != std::string::npos;
        EXPECT_EQ(line, c.Line);
    }
}

TEST_F(PenID, AShortReportReadsNothing) {
    int32_t vendor = -1, type = -1;
    const auto r = Report({0x12, 0x04, 0x00, 0x00, 0x00, 0xC0, 0x05});
    EXPECT_EQ(ReadPenID(r.data(), 14, Pen, vendor, type), 0u);
    EXPECT_EQ(ReadPenID(nullptr, 15, Pen, vendor, type), 0u);
    EXPECT_EQ(vendor, -1);
    EXPECT_EQ(Pen.FVendorID, 1);
    EXPECT_EQ(Pen.FPenID, 0u);
    EXPECT_FALSE(RegisterPenRawInput(0));
}

TEST_F(PenID, PensCreateTheirProfilesAndSwitchFromTheSecondOn) {
    Pen.SetPenID(0xABCD0001ull);
    // The first pen: its profile, named after the pen, and nothing applied.
    EXPECT_EQ(Events, std::vector<std::string>{"create [ID] Pen 1"});
    EXPECT_FALSE(PenIDSwitcher.MultiPenMode);
    Pen.SetPenID(0xABCD0001ull); // the same pen again
    Panel.Size = "2";
    Pen.SetPenID(0x1200000002ull); // a second pen: its key is the low 32 bits
    EXPECT_EQ(Events, (std::vector<std::string>{"create [ID] Pen 1", "create [ID] Pen 2", "apply"}));
    EXPECT_TRUE(PenIDSwitcher.MultiPenMode);
    Panel.Size = "3"; // saved into the second pen's profile at the switch
    Events.clear();
    Pen.SetPenID(0xABCD0001ull); // back to the first: selected and applied
    EXPECT_EQ(Events, std::vector<std::string>{"apply"});
    EXPECT_EQ(Profiles->GetProfileName(), "ABCD0001");
    EXPECT_EQ(Panel.Size, "1") << "what was set before the second pen came is the second pen's";
    Pen.SetPenID(0x1200000002ull);
    EXPECT_EQ(Panel.Size, "3");
    EXPECT_EQ(Changes, (std::vector<uint64_t>{0xABCD0001ull, 0x1200000002ull, 0xABCD0001ull, 0x1200000002ull}));
    // The list was written at once: a fresh manager over the same file has both pens.
    PenIDSwitcher.Init(nullptr);
    Profiles.reset();
    const auto again = Open();
    EXPECT_EQ(again->ProfileCount(), 2);
    EXPECT_GE(again->FindProfile("ABCD0001"), 0);
    EXPECT_GE(again->FindProfile("2"), 0);
}

TEST_F(PenID, IdentitiesThatAreNoPenAndADisabledSwitcherChangeNothing) {
    for (const uint64_t id : {uint64_t{0}, uint64_t{1}, std::numeric_limits<uint64_t>::max()})
        Pen.SetPenID(id);
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(Pen.FPenID, 0u);
    EXPECT_EQ(Profiles->ProfileCount(), 0);

    PenIDSwitcher.Enabled = false;
    Pen.SetPenID(77);
    EXPECT_EQ(Changes, std::vector<uint64_t>{77}); // the pen is known, but no profile is made
    EXPECT_EQ(Profiles->ProfileCount(), 0);
    EXPECT_TRUE(Events.empty());
    // Beyond the vendor range (the stylus's vendor stays as the last report set it).
    PenIDSwitcher.Enabled = true;
    Pen.FVendorID = 31;
    Pen.SetPenID(78);
    EXPECT_EQ(Profiles->ProfileCount(), 0);
}

TEST(PenIDAssociation, ProfileNameAndAssign) {
    TPenIDAssociation a{0x1A2B, 1, 2, 3, "[ID] Pen 1"};
    EXPECT_EQ(a.GetProfileName(), "1A2B");
    TPenIDAssociation b;
    b.DisplayProfileName = "kept";
    b.Assign(a);
    EXPECT_EQ(b.PenID, 0x1A2B);
    EXPECT_EQ(b.LayerIndex, 3);
    EXPECT_EQ(b.DisplayProfileName, "kept");
    b.PenID = -1;
    EXPECT_EQ(b.GetProfileName(), "FFFFFFFF");
}
