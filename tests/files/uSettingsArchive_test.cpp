// The configuration folder as an archive: the proposed name, the export's entries (relative "/"
// names, none for folders), an import that keeps what the archive does not hold, and archives that
// are refused with the folder left exactly as it was (nothing half-written, no staging folder left).
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "uSettingsArchive.h"
#include "uUtilsFiles.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below the folder with its content, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[fs::relative(e.path(), folder).generic_string()] = Read(e.path());
    return out;
}

std::vector<std::string> EntryNames(const fs::path& archive) {
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    EXPECT_NE(z, nullptr);
    std::vector<std::string> names;
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names.push_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_discard(z);
    return names;
}

// A ZIP archive written byte by byte, so that it can say what a library would refuse to write:
// the same name twice, names leaving the folder, sizes that do not match the data, encryption.
struct TRawEntry {
    std::string Name;
    std::string Data;     // stored as it is
    uint32_t ClaimedSize; // the uncompressed size the headers give
    uint16_t Flags = 0;   // bit 0: encrypted
};

void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, uint16_t(v & 0xFFFF));
    Put16(s, uint16_t(v >> 16));
}

void WriteRawZip(const fs::path& file, const std::vector<TRawEntry>& entries) {
    std::string out, central;
    for (const TRawEntry& e : entries) {
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), uInt(e.Data.size()));
        const uint32_t offset = uint32_t(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, e.Flags);
        Put16(out, 0); // stored
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, crc);
        Put32(out, uint32_t(e.Data.size()));
        Put32(out, e.ClaimedSize);
        Put16(out, uint16_t(e.Name.size()));
        Put16(out, 0);
        out += e.Name + e.Data;
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, e.Flags);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, crc);
        Put32(central, uint32_t(e.Data.size()));
        Put32(central, e.ClaimedSize);
        Put16(central, uint16_t(e.Name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += e.Name;
    }
    const uint32_t at = uint32_t(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint16_t(entries.size()));
    Put16(out, uint16_t(entries.size()));
    Put32(out, uint32_t(central.size()));
    Put32(out, at);
    Put16(out, 0);
    std::ofstream(file, std::ios::binary) << out;
}

TRawEntry Entry(const std::string& name, const std::string& data) {
    return {name, data, uint32_t(data.size())};
}

class SettingsArchive : public ::testing::Test {
protected:
    void SetUp() override {
        Root = fs::temp_directory_path() / ("lw_settings_archive_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        Config = Root / "Config";
        Write(Config / "L.cfg", "[FormSettings]\nA=1\n");
        Write(Config / "Brush.cfg", "brush presets");
        Write(Config / "Data" / "Paper" / "Rough" / "paper.qim", "paper");
        fs::create_directories(Config / "Data" / "Empty");
    }
    void TearDown() override { fs::remove_all(Root); }
    // Only the configuration folder and the archives lie beside each other: no staging left.
    std::set<std::string> RootEntries() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(Root))
            out.insert(e.path().filename().string());
        return out;
    }
    fs::path Root, Config;
};

TEST_F(SettingsArchive, ProposedNameCarriesDateAndMinute) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 5;
    t.tm_mday = 17;
    t.tm_hour = 14;
    t.tm_min = 7;
    EXPECT_EQ(SettingsArchiveName(t), "LumiwashSettings_20240617_1407.zip");
}

TEST_F(SettingsArchive, ExportHoldsRelativeFileNamesAndNoFolders) {
    const fs::path cwd = fs::current_path();
    const fs::path archive = Root / "out.zip";
    ExportSettingsArchive(archive, Config);
    EXPECT_EQ(fs::current_path(), cwd); // the process's folder is left alone
    std::vector<std::string> names = EntryNames(archive);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Brush.cfg", "Data/Paper/Rough/paper.qim", "L.cfg"}));
    // Its own import gives the same folder back.
    const auto before = Snapshot(Config);
    ImportSettingsArchive(archive, Config);
    EXPECT_EQ(Snapshot(Config), before);
}

TEST_F(SettingsArchive, ImportReplacesWhatItHoldsAndKeepsTheRest) {
    const fs::path archive = Root / "in.zip";
    WriteRawZip(archive, {Entry("L.cfg", "[FormSettings]\nA=2\n"), Entry("Data/Paper/New/paper.qim", "new")});
    ImportSettingsArchive(archive, Config);
    const auto now = Snapshot(Config);
    EXPECT_EQ(now.at("L.cfg"), "[FormSettings]\nA=2\n");
    EXPECT_EQ(now.at("Brush.cfg"), "brush presets"); // not in the archive: kept
    EXPECT_EQ(now.at("Data/Paper/Rough/paper.qim"), "paper");
    EXPECT_EQ(now.at("Data/Paper/New/paper.qim"), "new");
    EXPECT_EQ(RootEntries(), (std::set<std::string>{"Config", "in.zip"}));
}

TEST_F(SettingsArchive, BadArchivesAreRefusedAndTheFolderStaysAsItWas) {
    const fs::path good = Root / "good.zip";
    ExportSettingsArchive(good, Config);
    const std::string goodBytes = Read(good);
    struct TCase {
        const char* What;
        std::function<void(const fs::path&)> Make;
    };
    const TCase cases[] = {
        {"not a zip", [](const fs::path& f) { Write(f, "this is no archive at all"); }},
        {"truncated", [&](const fs::path& f) { Write(f, goodBytes.substr(0, goodBytes.size() / 2)); }},
        {"climbs out",
         [](const fs::path& f) {
             WriteRawZip(f, {Entry("L.cfg", "x"), Entry("../evil.cfg", "x")});
         }},
        {"absolute",
         [](const fs::path& f) {
             WriteRawZip(f, {Entry("L.cfg", "x"), Entry("/tmp/evil.cfg", "x")});
         }},
        {"the same name twice",
         [](const fs::path& f) {
             WriteRawZip(f, {Entry("L.cfg", "first"), Entry("L.cfg", "second")});
         }},
        {"size does not match",
         [](const fs::path& f) {
             WriteRawZip(f, {Entry("L.cfg", "x"), {"Brush.cfg", "abc", 10}});
         }},
        {"encrypted",
         [](const fs::path& f) {
             WriteRawZip(f, {{"L.cfg", "xxxxxxxxxxxxxxx", 3, 1}});
         }},
        {"over 256 MB",
         [](const fs::path& f) {
             WriteRawZip(
                 f, {Entry("L.cfg", "x"), {"Big.cfg", "abc", 0x7FFFFFF0u}, {"Big2.cfg", "abc", 0x7FFFFFF0u}});
         }},
    };
    const auto before = Snapshot(Config);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const fs::path archive = Root / "bad.zip";
        c.Make(archive);
        EXPECT_THROW(ImportSettingsArchive(archive, Config), EFileError);
        EXPECT_EQ(Snapshot(Config), before);
        EXPECT_TRUE(fs::is_directory(Config / "Data" / "Empty"));
        EXPECT_EQ(RootEntries(), (std::set<std::string>{"Config", "bad.zip", "good.zip"}));
    }
    EXPECT_THROW(ImportSettingsArchive(Root / "missing.zip", Config), EFileError);
}

// What the user reads of a refused archive: the same name twice is called that (not "Not a ZIP
// archive ... (File already exists)"), and an entry whose folder is a file of the archive names the
// archive and the entry, never the private folder it was unpacked into.
TEST_F(SettingsArchive, RefusalsSayWhatIsWrongWithoutPrivatePaths) {
    struct TCase {
        const char* What;
        std::vector<TRawEntry> Entries;
        std::string Says;
    };
    const TCase cases[] = {
        {"the same name twice",
         {Entry("L.cfg", "first"), Entry("L.cfg", "second")},
         "bad.zip holds two files of the same name"},
        {"a file where a folder goes",
         {Entry("Data", "a file"), Entry("Data/x.cfg", "x")},
         "\"Data/x.cfg\" of bad.zip"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        WriteRawZip(Root / "bad.zip", c.Entries);
        std::string message;
        try {
            ImportSettingsArchive(Root / "bad.zip", Config);
        } catch (const EFileError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.Says), std::string::npos) << message;
        EXPECT_EQ(message.find("Not a ZIP archive"), std::string::npos) << message;
        EXPECT_EQ(message.find(Root.string()), std::string::npos) << message;
    }
}

} // namespace
} // namespace lw
