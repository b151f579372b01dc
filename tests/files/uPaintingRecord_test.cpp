// Painting-record files: written from one configuration folder, read into another installation's
// preset managers, and the archives a reader must refuse.
#include "uConsole.h"
#include "uPaintingRecord.h"
#include "uProfileSets.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uUtilsFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <set>
#include <sstream>

namespace lw {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so it serves for whole archives as well as text. A file that cannot be
// opened gives an empty string, just as an empty file does.
std::string ReadText(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what the file held. The stream is a temporary that closes at the end of its statement,
// so the content is complete on disk when the function returns.
void WriteText(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
}

// Sections are numbered from 0: {"A brush", "A brush 2"} gives Profile Count=2 with [Profile 0]
// and [Profile 1], and Profile Last Used=0 points at the first.
std::string PresetFile(const std::vector<std::string>& names) {
    std::string s = "[Main]\nProfile Count=" + std::to_string(names.size()) + "\nProfile Last Used=0\n";
    for (size_t i = 0; i < names.size(); ++i)
        s += "[Profile " + std::to_string(i) + "]\nName=" + names[i] + "\n";
    return s;
}

// Returns the names as a set, so the order inside the archive does not matter to the caller, and
// checks on the way that entries are deflated. An archive that will not open gives an empty set,
// which then fails the caller's comparison.
std::set<std::string> EntryNames(const fs::path& zipFile) {
    std::set<std::string> names;
    int err = 0;
    zip_t* za = zip_open(zipFile.c_str(), ZIP_RDONLY, &err);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        names.insert(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
    }
    // Closes the archive without writing. The names were copied into strings before this, because
    // the pointers from zip_get_name belong to the archive.
    zip_discard(za);
    return names;
}

// An archive with the given entries (name -> content).
void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    // ZIP_TRUNCATE drops what is already at this path. The bad-archive test writes its cases to
    // one file name, and without the flag a case would meet the file of the case before it.
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(za);
    for (const auto& [name, content] : entries) { // the contents outlive zip_close
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it and reads it in zip_close. That is why the loop binds references into the caller's
        // vector and not copies.
        zip_source_t* src = zip_source_buffer(za, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Counts the names that start with QPT_: rfind with position 0 can match only at the start, and
// the comparison adds 1 or 0.
int TempFoldersLeft() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(GetTempFolder()))
        n += e.path().filename().string().rfind("QPT_", 0) == 0;
    return n;
}

// One installation: a configuration folder with the three sets loaded into its managers.
struct TInstallation {
    // The tag goes into the preset names, so a test can tell from a name which installation a set
    // came from. The folder is wiped first and the files are written before Init is given the
    // folder.
    TInstallation(const fs::path& root, const std::string& tag) : Root(root), Sets(Model) {
        fs::remove_all(root);
        WriteText(Config() / "Colors.cfg", PresetFile({tag + " colours"}));
        WriteText(Config() / "Brush.cfg", PresetFile({tag + " brush", tag + " brush 2"}));
        WriteText(Config() / "Paper.cfg", PresetFile({tag + " paper"}));
        WriteText(Config() / "L.cfg", "[FormSettings]\nUILanguage=0\n");
        WriteText(Config() / "Data/Paper/x.qim", "sub-folder, not packed");
        Sets.Init(Config(), Root / "Default");
    }
    fs::path Config() const { return Root / "Config"; }
    fs::path Root;
    // Must stay declared before Sets, whose constructor takes it: members are built in this order
    // and destroyed in reverse.
    TSettingsModel Model;
    TProfileSets Sets;
};

class PaintingRecordTest : public ::testing::Test {
protected:
    // Gives each test a folder named after it, emptied of an earlier run, with its own temporary
    // folder inside, so that leftovers can be counted per test.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = test::TempHome() / "qpt" / info->name();
        fs::remove_all(Root);
        fs::create_directories(Root / "tmp");
        SetCustomTempFolder((Root / "tmp").string());
    }
    void TearDown() override { SetCustomTempFolder(""); }

    // A record written on installation A.
    fs::path WriteRecord(TInstallation& a, const std::string& name = "Record.qpt") {
        // The staged name is deliberately unlike the record's: the entry is named after the
        // archive, so Record.qpt holds Record.QST whatever the staged file was called.
        const fs::path staged = Root / "staging" / "any-name.tmp";
        WriteText(staged, "# Lumiwash Stroke File v0.6\nB 1 2 3\n");
        const fs::path qpt = Root / "out" / name;
        fs::create_directories(qpt.parent_path());
        // Saving consumes the staged file, as the next check shows, so every call has to write a
        // new one first.
        SaveToQPTFile(qpt, staged, a.Config(), true);
        EXPECT_FALSE(fs::exists(staged));
        return qpt;
    }

    // The hooks hold references to the fixture and to b, so both must outlive them. StrokeOK is
    // read when the hook runs, not when it is made. The stroke text is copied at once, because the
    // unpacked file goes with the temporary folder.
    TQPTLoadHooks Hooks(TInstallation& b) {
        TQPTLoadHooks h;
        h.LoadStrokeFile = [this](const fs::path& qst) {
            StrokeText = ReadText(qst);
            return StrokeOK;
        };
        h.LoadProfileSets = [&b](const fs::path& folder) {
            return LoadProfileSetsFromFolder(b.Sets, folder);
        };
        // Backups go under Root/userdata, which nothing else in the fixture creates, so a test can
        // take its absence to mean that no backup was made.
        h.BackupProfileSets = [this, &b] { return BackupProfileSetFiles(b.Config(), Root / "userdata"); };
        h.OnMessage = [this](const std::string& text, bool isError) { Messages.push_back({text, isError}); };
        return h;
    }

    fs::path Root;
    TScriptedPrompter Prompts;
    // Declared after Prompts, which it is built on, so it is also destroyed before it.
    TScopedPrompter Scope{Prompts};
    std::string StrokeText;
    bool StrokeOK = true;
    std::vector<std::pair<std::string, bool>> Messages;
};

TEST_F(PaintingRecordTest, ARecordReadOnAnotherInstallationReplacesItsThreeSetsAfterABackup) {
    TInstallation a(Root / "A", "A");
    TInstallation b(Root / "B", "B");
    const fs::path qpt = WriteRecord(a);
    // The stroke file sits at the top level and the configuration files under Settings/.
    // Data/Paper/x.qim from the sub-folder must not appear.
    EXPECT_EQ(EntryNames(qpt), (std::set<std::string>{"Settings/Brush.cfg", "Settings/Colors.cfg",
                                                      "Settings/L.cfg", "Settings/Paper.cfg", "Record.QST"}));
    // Taken before the load, since afterwards the only copy of b's own brushes should be the one
    // in the backup.
    const std::string bBrush = ReadText(b.Config() / "Brush.cfg");
    const std::string bL = ReadText(b.Config() / "L.cfg");

    ASSERT_TRUE(LoadRecordingFromQPTFile(qpt, Hooks(b)));
    EXPECT_EQ(StrokeText, "# Lumiwash Stroke File v0.6\nB 1 2 3\n");
    EXPECT_EQ(b.Sets.Colors().ProfileNames(), (std::vector<std::string>{"A colours"}));
    EXPECT_EQ(b.Sets.Brush().ProfileNames(), (std::vector<std::string>{"A brush", "A brush 2"}));
    EXPECT_EQ(b.Sets.Paper().ProfileNames(), (std::vector<std::string>{"A paper"}));
    EXPECT_EQ(ReadText(b.Config() / "L.cfg"), bL); // other configuration files are not applied

    // The reader's own sets were kept, and it was told where.
    std::vector<fs::path> backups;
    for (const auto& e : fs::directory_iterator(Root / "userdata/PresetBackup"))
        backups.push_back(e.path());
    ASSERT_EQ(backups.size(), 1u);
    // The folder name depends on the clock, so only its length is compared: 8 digits, an
    // underscore and 6 digits make 15.
    EXPECT_EQ(backups[0].filename().string().size(), std::string("yyyymmdd_hhnnss").size());
    EXPECT_EQ(ReadText(backups[0] / "Brush.cfg"), bBrush);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_FALSE(Messages[0].second);
    EXPECT_NE(Messages[0].first.find(backups[0].string()), std::string::npos);
    EXPECT_EQ(TempFoldersLeft(), 0);
}

TEST_F(PaintingRecordTest, ARenamedRecordLoadsNothingAndLeavesTheSettings) {
    TInstallation a(Root / "A", "A");
    TInstallation b(Root / "B", "B");
    const fs::path qpt = WriteRecord(a);
    // The copy still holds Record.QST, while the reader looks for an entry matching the archive's
    // present name, Other.QST.
    const fs::path renamed = qpt.parent_path() / "Other.qpt";
    fs::copy_file(qpt, renamed);
    const std::string before = ReadText(b.Config() / "Brush.cfg");
    bool strokeLoaded = false;
    auto hooks = Hooks(b);
    // Notes the call and returns true, so a reader that got this far would carry on to the presets
    // and fail the later checks too.
    hooks.LoadStrokeFile = [&](const fs::path&) { return strokeLoaded = true; };
    EXPECT_FALSE(LoadRecordingFromQPTFile(renamed, hooks));
    EXPECT_FALSE(strokeLoaded);
    EXPECT_EQ(ReadText(b.Config() / "Brush.cfg"), before);
    EXPECT_EQ(b.Sets.Brush().ProfileNames(), (std::vector<std::string>{"B brush", "B brush 2"}));
    EXPECT_FALSE(fs::exists(Root / "userdata"));
    EXPECT_EQ(TempFoldersLeft(), 0);

    // A batch run says it on the console, not in a box.
    TConsole console;
    // Console is a global pointer to a local object, so it is set back to null before the test
    // ends.
    Console = &console;
    hooks.OnMessage = nullptr;
    hooks.Batch = true;
    // Forgets earlier prompts, so the check for an empty list speaks for the batch call alone.
    Prompts.Clear();
    EXPECT_FALSE(LoadRecordingFromQPTFile(renamed, hooks));
    Console = nullptr;
    EXPECT_TRUE(Prompts.Records().empty());
    ASSERT_FALSE(console.Lines().empty());
    EXPECT_NE(console.Lines().back().Text.find("Other.QST"), std::string::npos);
}

TEST_F(PaintingRecordTest, BadArchivesAreRefusedWithAMessageAndTouchNothing) {
    TInstallation b(Root / "B", "B");
    const std::string settings = PresetFile({"Evil"});
    struct TCase {
        const char* Label;
        std::vector<std::pair<std::string, std::string>> Entries; // empty: not a zip at all
    };
    // The climbing and absolute cases include a matching Bad.QST, so a missing stroke file cannot
    // be the reason for their refusal. In the last case Settings is a file, yet
    // Settings/Colors.cfg needs it as a folder.
    const TCase cases[] = {
        {"not a zip", {}},
        {"climbs out", {{"Bad.QST", "x"}, {"../escaped.cfg", "x"}, {"Settings/Colors.cfg", settings}}},
        {"climbs out deeper", {{"Bad.QST", "x"}, {"Settings/../../escaped.cfg", "x"}}},
        {"absolute", {{"Bad.QST", "x"}, {"/tmp/escaped.cfg", "x"}}},
        {"no stroke file", {{"Settings/Colors.cfg", settings}, {"Other.QST", "x"}}},
        {"a file where a folder goes", {{"Bad.QST", "x"}, {"Settings", "x"}, {"Settings/Colors.cfg", settings}}},
    };
    const std::string before = ReadText(b.Config() / "Colors.cfg");
    for (const TCase& c : cases) {
        const fs::path qpt = Root / "Bad.qpt";
        if (c.Entries.empty())
            WriteText(qpt, "PK but not really a zip archive");
        else
            WriteZip(qpt, c.Entries);
        // The fixture's members keep their values between cases, so the last case's message or
        // stroke text would otherwise be counted here.
        Messages.clear();
        StrokeText.clear();
        EXPECT_FALSE(LoadRecordingFromQPTFile(qpt, Hooks(b))) << c.Label;
        // Stops the test unless there is exactly one message, because the next checks index into
        // the list.
        ASSERT_EQ(Messages.size(), 1u) << c.Label;
        EXPECT_TRUE(Messages[0].second) << c.Label;
        EXPECT_EQ(Messages[0].first.find((Root / "tmp").string()), std::string::npos)
            << c.Label << ": the message names the temporary folder: " << Messages[0].first;
        EXPECT_TRUE(StrokeText.empty()) << c.Label;
        EXPECT_EQ(ReadText(b.Config() / "Colors.cfg"), before) << c.Label;
        EXPECT_FALSE(fs::exists(Root / "escaped.cfg")) << c.Label;
        // Seen from a folder directly inside Root/tmp, ../escaped.cfg and
        // Settings/../../escaped.cfg both land here; one level further up is Root itself.
        EXPECT_FALSE(fs::exists(Root / "tmp/escaped.cfg")) << c.Label;
        EXPECT_EQ(TempFoldersLeft(), 0) << c.Label;
    }
}

TEST_F(PaintingRecordTest, AFailedStrokeLoadOrAMissingPaperSetGivesFalseWithoutLeftovers) {
    TInstallation a(Root / "A", "A");
    TInstallation b(Root / "B", "B");
    const fs::path qpt = WriteRecord(a);
    StrokeOK = false;
    EXPECT_FALSE(LoadRecordingFromQPTFile(qpt, Hooks(b)));
    // The stroke file is loaded before the sets, so its failure leaves b's presets as they were.
    EXPECT_EQ(b.Sets.Colors().ProfileNames(), (std::vector<std::string>{"B colours"}));
    EXPECT_EQ(TempFoldersLeft(), 0);

    // Written without a paper set: colours and brushes arrive, the result is false.
    StrokeOK = true;
    fs::remove(a.Config() / "Paper.cfg");
    const fs::path noPaper = WriteRecord(a, "NoPaper.qpt");
    // False does not mean that nothing changed: the sets found in the record are already replaced,
    // and only the missing one keeps b's presets.
    EXPECT_FALSE(LoadRecordingFromQPTFile(noPaper, Hooks(b)));
    EXPECT_EQ(b.Sets.Colors().ProfileNames(), (std::vector<std::string>{"A colours"}));
    EXPECT_EQ(b.Sets.Brush().ProfileNames(), (std::vector<std::string>{"A brush", "A brush 2"}));
    EXPECT_EQ(b.Sets.Paper().ProfileNames(), (std::vector<std::string>{"B paper"}));
    EXPECT_EQ(TempFoldersLeft(), 0);
}

TEST_F(PaintingRecordTest, SavingKeepsAnOldArchiveWhenTheStrokeFileIsMissing) {
    TInstallation a(Root / "A", "A");
    const fs::path qpt = WriteRecord(a);
    // The whole archive is kept as bytes, so even a rewrite with the same entries could show up as
    // a difference.
    const std::string old = ReadText(qpt);
    EXPECT_THROW(SaveToQPTFile(qpt, Root / "missing.QST", a.Config(), true), EFileError);
    EXPECT_EQ(ReadText(qpt), old);
    // Any file beside the archive with another extension would be a partial one left by the failed
    // save.
    for (const auto& e : fs::directory_iterator(qpt.parent_path()))
        EXPECT_EQ(e.path().extension(), ".qpt") << e.path();
}

} // namespace
} // namespace lw
