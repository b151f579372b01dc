// The preset manager on disk: the file it reads and writes, its list edits, its questions and the
// data folders beside the presets.
#include "uProfileManager.h"
#include "uProfileSets.h"

#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uUtilsText.h"
#include <algorithm>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace lw {
namespace {

namespace fs = std::filesystem;

// A panel with a few stored values.
class TFakePanel : public TProfileStorage {
public:
    // The map hands its pairs out in key order, Colour before Size, whatever order they were set
    // in. Tests write to it directly to play the user's edits.
    std::map<std::string, std::string> Values{{"Size", "1"}, {"Colour", "red"}};
    int Restores = 0;
    std::vector<std::pair<std::string, std::string>> SaveValues() const override {
        return {Values.begin(), Values.end()};
    }
    // Only keys the panel already holds are asked for, and one that read cannot answer keeps its
    // present value. A preset without Colour therefore leaves the panel's colour alone.
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override {
        ++Restores;
        for (auto& [k, v] : Values)
            if (auto s = read(k)) v = *s;
    }
};

// Binary mode leaves line ends as they are stored, so two reads can be compared byte for byte. A
// file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The parent folders are made first, so a test can name a file deep in a tree that does not exist
// yet. The temporary stream closes at the end of its statement, so the text is written out before
// the function returns.
void WriteText(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);)
        out.push_back(l);
    return out;
}

// "Name=..., Size=..., Colour=..." sections for the given presets.
std::string PresetFile(const std::vector<std::string>& names, int lastUsed = 0) {
    std::string s = "[Main]\nProfile Count=" + std::to_string(names.size()) +
                    "\nProfile Last Used=" + std::to_string(lastUsed) + "\n";
    // Section i gets Size i + 10 and Colour c followed by i, so a value read back tells which
    // section it started in: size 12 with colour c2 belongs to the third name, wherever it has
    // moved since.
    for (size_t i = 0; i < names.size(); ++i)
        s += "[Profile " + std::to_string(i) + "]\nName=" + names[i] + "\nSize=" + std::to_string(i + 10) +
             "\nColour=c" + std::to_string(i) + "\n";
    return s;
}

class ProfileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the suite and the test and is emptied first, so tests do not
        // see each other's files or those of an earlier run.
        Root = test::TempHome() / "pm" / (std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(Root);
        Config = Root / "Config";
        Factory = Root / "Default";
        fs::create_directories(Config);
        fs::create_directories(Factory);
    }

    // Every manager opened in a test works on the same files and the same Panel. Opening a second
    // one is how the tests check what reached the disk and not just the first manager's memory.
    std::unique_ptr<TProfileManager> Open(const std::string& type = "Brush", const std::string& sub = "",
                                          bool apply = true) {
        auto m = std::make_unique<TProfileManager>("FrTest");
        m->Init(type, Config, Factory, sub, true);
        m->InitialRestoreProfiles(&Panel, nullptr, apply, true);
        return m;
    }
    fs::path File(const std::string& type = "Brush") const { return Config / (type + ".cfg"); }

    fs::path Root, Config, Factory;
    // Managers are locals of the test body and go before the fixture's members do. That order
    // matters because a manager saves the panel's values as it is destroyed, so the panel has to
    // outlive it.
    TFakePanel Panel;
    TScriptedPrompter Prompts;
    // Declared after Prompts, so it is built after the prompter it is given and destroyed before
    // it.
    TScopedPrompter Scope{Prompts};
};

TEST_F(ProfileManagerTest, ListsPresetsInIndexOrderWhateverTheSectionOrderAndReadsGapsAsTheyStand) {
    // The count says 4 while only sections 0, 1 and 2 exist, and section 2 stands first. The list
    // has to follow the count and the numbers in the headers, not the order in the file.
    WriteText(File(), "[Profile 2]\nName=Third\nSize=3\n[Main]\nProfile Count=4\nProfile Last Used=x\n"
                      "[Profile 0]\nName=First\nSize=1\nColour=blue\n[Profile 1]\nSize=2\n");
    auto m = Open("Brush", "", false);
    // Section 3 is missing and section 1 has no name: both read as their section's name.
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"First", "Profile 1", "Third", "Profile 3"}));
    EXPECT_EQ(m->RestoreProfileLastUsed(), 2); // "x" is no index
    EXPECT_EQ(m->CurrentProfile(), -1);

    Panel.Values = {{"Size", "9"}, {"Colour", "green"}};
    m->SelectCurrentProfile(2); // no Colour key: the panel keeps its colour
    EXPECT_EQ(Panel.Values["Size"], "3");
    EXPECT_EQ(Panel.Values["Colour"], "green");
    // A missing section answers no key, so the panel still shows the 3 that the preset before it
    // put there.
    m->SelectCurrentProfile(3); // no section at all
    EXPECT_EQ(Panel.Values["Size"], "3");

    // A file without "Profile Count" lists nothing and does not fail.
    WriteText(File("SFX"), "[Profile 0]\nName=Lonely\n");
    // The answer is queued before Open because the question comes up while the manager is
    // starting.
    Prompts.PushResult(mrNo); // the empty-set question
    auto e = Open("SFX");
    EXPECT_EQ(e->ProfileCount(), 0);
    // With nothing selected the form without an index gives a placeholder text, whereas an index
    // past the end of the list gives an empty string.
    EXPECT_EQ(e->GetProfileName(), "Not selected");
    EXPECT_EQ(e->GetProfileName(5), "");
}

TEST_F(ProfileManagerTest, SwapExchangesOnlyTheTwoHeaderLines) {
    WriteText(File(), PresetFile({"A", "B", "C"}));
    auto m = Open();
    m->Flush(); // the file as the manager writes it
    const auto before = Lines(ReadText(File()));
    // Exchanging the headers renumbers the two presets without touching a value: the bodies stay
    // where they are in the file, and A simply becomes preset 2.
    m->SwapProfiles(0, 2, true);
    const auto after = Lines(ReadText(File()));
    ASSERT_EQ(before.size(), after.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(i);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(before[changed[0]], after[changed[1]]);
    EXPECT_EQ(before[changed[0]], "[Profile 0]");
    EXPECT_EQ(before[changed[1]], "[Profile 2]");

    // Read afresh, preset 0 is the section that used to be number 2, hence size 2 + 10 = 12 and
    // colour c2.
    auto again = Open();
    EXPECT_EQ(again->ProfileNames(), (std::vector<std::string>{"C", "B", "A"}));
    again->SelectCurrentProfile(0);
    EXPECT_EQ(Panel.Values["Size"], "12");
    EXPECT_EQ(Panel.Values["Colour"], "c2");
    EXPECT_THROW(again->SwapProfiles(-1, 1, false), EProfileAssertion);
}

TEST_F(ProfileManagerTest, DeletingOneOfFourRenumbersTheRestAndDropsItsSectionAndFolder) {
    WriteText(File(), PresetFile({"A", "B", "C", "D"}));
    // Data folders carry the preset's name and not its index, so renumbering C from 2 to 1 must
    // leave its folder where it is.
    WriteText(Config / "Data/Brush/B/tex.png", "b");
    WriteText(Config / "Data/Brush/C/tex.png", "c");
    auto m = Open("Brush", "Data/Brush");
    m->SelectCurrentProfile(1);
    // Answers are taken in the order they are queued, so the one for the preset has to come before
    // the one for its texture file.
    Prompts.PushResult(mrYes); // "Delete profile 'B'?"
    Prompts.PushResult(mrYes); // "Delete texture file too?"
    m->AskAndDeleteCurrentProfile();
    EXPECT_EQ(Prompts.Records()[0].Text, "Delete profile 'B'?");
    EXPECT_EQ(Prompts.Records()[1].Text, "Delete texture file too?");
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"A", "C", "D"}));
    // The index stays at 1, but that place now belongs to C, so the selection has in effect moved
    // on to the next preset.
    EXPECT_EQ(m->CurrentProfile(), 1);
    EXPECT_EQ(Panel.Values["Size"], "12"); // C's values, applied

    TIniFile ini(File());
    // Four presets became three: the count drops and the highest section number disappears, since
    // the remaining sections close the gap.
    EXPECT_EQ(ini.ReadInteger("Main", "Profile Count", -1), 3);
    EXPECT_FALSE(ini.SectionExists("Profile 3"));
    for (const auto& s : ini.ReadSections())
        EXPECT_NE(ini.ReadString(s, "Name", ""), "B") << s;
    // D was built as section 3 with size 13 and has moved down to 2 with its values.
    EXPECT_EQ(ini.ReadString("Profile 2", "Size", ""), "13");
    EXPECT_FALSE(fs::exists(Config / "Data/Brush/B"));
    EXPECT_TRUE(fs::exists(Config / "Data/Brush/C/tex.png"));
    // Index 3 was valid before the deletion. The list now ends at 2, so the same index throws.
    EXPECT_THROW(m->DeleteProfile(3), EProfileAssertion);
}

TEST_F(ProfileManagerTest, AddGoesBelowAPinnedCustomWhichCannotBeRenamedDeletedOrMoved) {
    WriteText(File(), PresetFile({"[Custom]", "A", "B"}));
    auto m = Open();
    // Being first does not lock a preset by itself, as other tests rename and delete at index 0.
    // It is the name [Custom] that switches all four commands off.
    m->SelectCurrentProfile(0);
    auto s = m->MenuStates();
    EXPECT_FALSE(s.Rename);
    EXPECT_FALSE(s.Delete);
    EXPECT_FALSE(s.MoveUp);
    EXPECT_FALSE(s.MoveDown);
    EXPECT_FALSE(m->RenameProfile("Other"));

    Panel.Values["Size"] = "77";
    // Without a pinned entry a new preset lands at index 0; here it goes to 1, just below the
    // pinned one, and becomes the current preset.
    ASSERT_TRUE(m->AddDefaultProfile("Fresh"));
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"[Custom]", "Fresh", "A", "B"}));
    EXPECT_EQ(m->CurrentProfile(), 1);
    // The new manager reads from disk, which shows that adding stored the panel's 77 under Fresh
    // straight away.
    auto again = Open();
    again->SelectCurrentProfile(1);
    EXPECT_EQ(Panel.Values["Size"], "77");
    again->SelectCurrentProfile(2);
    s = again->MenuStates();
    EXPECT_TRUE(s.Rename && s.Delete && s.MoveUp && s.MoveDown);
}

TEST_F(ProfileManagerTest, NamesThatAreTakenOrCannotBeFolderNamesAreRefusedAndAskedAgain) {
    WriteText(File(), PresetFile({"A", "B"}));
    auto m = Open();
    m->SelectCurrentProfile(1);
    // Besides the two taken names the list has path parts, both kinds of slash, a control
    // character and blank text. A preset's name is also the name of its data folder, so none of
    // these may get through.
    for (const char* bad : {"A", "B", "..", ".", "a/b", "a\\b", "tab\there", "", "  "}) {
        // Clearing also drops the records of the previous round, so that indexes 0 to 2 below
        // refer to this name alone.
        Prompts.Clear();
        Prompts.PushText(bad);
        Prompts.PushResult(mrOk); // the error box
        Prompts.PushText("Good");
        m->AskAndAddProfile();
        // One refused name makes exactly three prompts: the question, the error box and the
        // question again.
        ASSERT_EQ(Prompts.Records().size(), 3u) << bad;
        EXPECT_EQ(Prompts.Records()[1].Kind, TPromptKind::pkMessage) << bad;
        if (std::string(bad) == "A") {
            EXPECT_EQ(Prompts.Records()[1].Text, "Name duplicated. Please try again.");
        }
        // The second suggestion is the selected name made unique.
        EXPECT_EQ(Prompts.Records()[2].Text, "New Profile name:");
        // The accepted name goes in at the top. Deleting it and selecting B again gives the next
        // bad name the same starting point.
        ASSERT_EQ(m->FindProfile("Good"), 0) << bad;
        m->DeleteProfile(0);
        m->SelectCurrentProfile(1);
    }
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"A", "B"}));
    // Renaming is held to the same rules; renaming to its own name is no change.
    m->SelectCurrentProfile(0);
    Prompts.Clear();
    EXPECT_FALSE(m->RenameProfile("B"));
    EXPECT_FALSE(m->RenameProfile(".."));
    EXPECT_TRUE(m->RenameProfile("A"));
    // Only the two refused names raised a box; giving A its own name succeeds silently.
    EXPECT_EQ(Prompts.Records().size(), 2u);
    EXPECT_FALSE(m->AddDefaultProfile("B"));
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ProfileManagerTest, RenameMovesTheDataFolderOnlyInsideTheRootAndReportsAFailure) {
    WriteText(File(), PresetFile({"A", "B", ".."}));
    WriteText(Config / "Data/Brush/A/tex.png", "a");
    WriteText(Config / "Data/Brush/Taken/keep.png", "t");
    // This file lies one level above the data root, which is where a folder named ".." would lead.
    // That it survives to the end shows the deletion did not climb out.
    WriteText(Config / "Data/keep.txt", "outside the root");
    auto m = Open("Brush", "Data/Brush");
    m->SelectCurrentProfile(0);
    ASSERT_TRUE(m->RenameProfile("Renamed"));
    EXPECT_TRUE(fs::exists(Config / "Data/Brush/Renamed/tex.png"));
    EXPECT_FALSE(fs::exists(Config / "Data/Brush/A"));
    EXPECT_EQ(TIniFile(File()).ReadString("Profile 0", "Name", ""), "Renamed");

    // A folder of the new name already there (not a preset's): the rename of the folder fails.
    Prompts.Clear();
    // The call still returns true, because the preset takes its new name even though the folder
    // cannot follow. The single record is the message about the folder, and the files stay under
    // Renamed.
    ASSERT_TRUE(m->RenameProfile("Taken"));
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_NE(Prompts.Records()[0].Text.find("Failed renaming data folder"), std::string::npos);
    EXPECT_TRUE(fs::exists(Config / "Data/Brush/Renamed/tex.png"));
    EXPECT_TRUE(fs::exists(Config / "Data/Brush/Taken/keep.png"));

    // A preset named ".." from a hand-edited file has no data folder: deleting it touches nothing.
    m->SelectCurrentProfile(2);
    EXPECT_TRUE(m->GetProfilePath().empty());
    EXPECT_FALSE(m->GotDataFile());
    Prompts.Clear();
    m->DeleteProfile(2);
    EXPECT_TRUE(Prompts.Records().empty());
    EXPECT_TRUE(fs::exists(Config / "Data/keep.txt"));
}

TEST_F(ProfileManagerTest, ApplyIfFoundAddsOnlyWhenAskedAndSaysWhetherTheNameExisted) {
    WriteText(File(), PresetFile({"A", "B"}));
    auto m = Open();
    m->SelectCurrentProfile(0);
    // Writing the file once beforehand puts it in the manager's own layout, so any difference
    // found later would come from the call under test.
    m->Flush();
    const std::string before = ReadText(File());
    // An unknown name with both flags off changes neither the file nor the list. The adding call
    // further down returns false as well, because the result tells whether the name existed before
    // the call.
    EXPECT_FALSE(m->ApplyIfFound("Nope", false, false));
    EXPECT_EQ(ReadText(File()), before);
    EXPECT_EQ(m->ProfileCount(), 2);

    Panel.Values["Size"] = "55";
    EXPECT_FALSE(m->ApplyIfFound("Nope", true, true));
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"Nope", "A", "B"}));
    EXPECT_EQ(m->GetProfileName(), "Nope");
    bool skippedWhileApplying = false;
    // The flag is up only while the preset is being applied, so it has to be read from inside the
    // callback; once the call returns it is down again.
    m->OnAfterProfileChange = [&](int) { skippedWhileApplying = m->SkipApplySavedParams(); };
    EXPECT_TRUE(m->ApplyIfFound("B", false, true));
    EXPECT_TRUE(skippedWhileApplying);
    EXPECT_FALSE(m->SkipApplySavedParams());
    EXPECT_EQ(Panel.Values["Size"], "11");
}

TEST_F(ProfileManagerTest, ACancelledChangeKeepsThePreviousPresetAndItsValues) {
    WriteText(File(), PresetFile({"A", "B", "C"}));
    auto m = Open();
    m->SetCurrentProfile(0, false);
    int asked = 0;
    // The callback gets the index about to be selected and refuses only 2. Setting cancelled is
    // all it needs to do to stop the change.
    m->OnBeforeProfileChange = [&](bool& cancelled, int index) {
        ++asked;
        cancelled = index == 2;
    };
    Panel.Values["Size"] = "42"; // the user's edit of A
    m->SetCurrentProfile(2, false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m->CurrentProfile(), 0);
    EXPECT_EQ(Panel.Values["Size"], "42");
    // The next save goes to A, never into the refused C.
    m->Flush();
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadString("Profile 0", "Size", ""), "42");
    // C keeps its own 2 + 10 = 12. A 42 here would mean that the refused preset had become the
    // target of the save.
    EXPECT_EQ(ini.ReadString("Profile 2", "Size", ""), "12");
}

// Presets are saved into as the panel changes (at the next switch): the manager tells whether the
// panel's values differ from the selected preset, and Revert puts the stored ones back.
TEST_F(ProfileManagerTest, AnEditShowsAsModifiedUntilRevertedOrSwitchedAndTheFactorySetComesBack) {
    WriteText(File(), PresetFile({"Default", "Wide"}));
    WriteText(Factory / "Brush.cfg", PresetFile({"Default", "Wide"}));
    auto m = Open();
    m->SetCurrentProfile(0, false);
    struct Case {
        const char* name;
        std::string size; // the panel's size after the edit
        bool modified;
    };
    // Values are compared as numbers with a small tolerance and not as text: 10.0 and
    // 10.0000000001 both count as the stored 10, while 9 does not. A text comparison would report
    // an edit wherever a number is merely written differently.
    const Case cases[] = {
        {"untouched", "10", false},
        {"the same number written otherwise", "10.0", false},
        {"a size dragged to 9", "9", true},
        {"a tiny float difference", "10.0000000001", false},
    };
    for (const Case& c : cases) {
        Panel.Values["Size"] = c.size;
        EXPECT_EQ(m->CurrentProfileModified(), c.modified) << c.name;
    }
    // Revert: the stored values, nothing written.
    Panel.Values["Size"] = "9";
    Panel.Values["Colour"] = "green";
    const std::string before = ReadText(File());
    m->RevertProfile();
    EXPECT_EQ(Panel.Values["Size"], "10");
    EXPECT_EQ(Panel.Values["Colour"], "c0");
    EXPECT_FALSE(m->CurrentProfileModified());
    EXPECT_EQ(ReadText(File()), before);
    EXPECT_EQ(m->CurrentProfile(), 0);
    // A key the preset lacks is not a change (its restore keeps the panel's value).
    Panel.Values["Extra"] = "x";
    EXPECT_FALSE(m->CurrentProfileModified());
    // The extra key has to go before the switch below, which stores whatever the panel hands out
    // and would write it into the preset.
    Panel.Values.erase("Extra");
    // Switching with an edit stores it (the presets' rule); the factory set brings it back.
    Panel.Values["Size"] = "9";
    m->SetCurrentProfile(1, false);
    EXPECT_FALSE(m->CurrentProfileModified());
    EXPECT_EQ(TIniFile(File()).ReadString("Profile 0", "Size", ""), "9");
    // By now the user's file holds 9 for Default, while the factory file still has the 10 it was
    // written with, so a 10 in the panel can only have come from the factory set.
    ASSERT_TRUE(m->RestoreFactoryDefault(true));
    m->SetCurrentProfile(0, false);
    EXPECT_EQ(Panel.Values["Size"], "10");
    // Nothing selected or nothing bound: never modified.
    TProfileManager none("FrNone");
    EXPECT_FALSE(none.CurrentProfileModified());
}

TEST_F(ProfileManagerTest, AnEmptySetAsksForTheFactorySetAndShowsNoSuccess) {
    WriteText(File(), PresetFile({"A"}));
    WriteText(Root / "empty.cfg", "[Main]\nProfile Count=0\n");
    WriteText(Factory / "Brush.cfg", PresetFile({"F1", "F2"}));
    auto m = Open();
    Prompts.PushFiles({Root / "empty.cfg"});
    Prompts.PushResult(mrNo);
    m->ImportWholeSet();
    // The first record is the file dialog and the second the question about the empty set.
    ASSERT_EQ(Prompts.Records().size(), 2u);
    EXPECT_EQ(Prompts.Records()[1].Text, "Profile set loaded from Brush.cfg is empty and this may cause "
                                         "malfunctioning.\n\rShall we fix tihs by loading default profiles?");
    // Declining keeps the empty set that was just loaded; the former preset A does not come back.
    EXPECT_EQ(m->ProfileCount(), 0);

    Prompts.Clear();
    Prompts.PushFiles({Root / "empty.cfg"});
    Prompts.PushResult(mrYes);
    m->ImportWholeSet();
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"F1", "F2"}));
    ASSERT_EQ(Prompts.Records().size(), 2u); // no success box: the loaded set was empty

    // A whole set with presets: preset 0 applied and a success box.
    Prompts.Clear();
    WriteText(Root / "set.cfg", PresetFile({"X", "Y"}));
    Prompts.PushFiles({Root / "set.cfg"});
    m->ImportWholeSet();
    EXPECT_EQ(m->GetProfileName(), "X");
    EXPECT_EQ(Panel.Values["Size"], "10");
    ASSERT_EQ(Prompts.Records().size(), 2u);
    EXPECT_EQ(Prompts.Records()[1].MsgKind, TMsgKind::mkInformation);

    // "Save..." copies the set as last written.
    Prompts.Clear();
    // Nothing has made the out folder at this point, so the export has to create it before it can
    // copy.
    Prompts.PushFiles({Root / "out/exported.cfg"});
    m->ExportWholeSet();
    EXPECT_EQ(ReadText(Root / "out/exported.cfg"), ReadText(File()));
    ASSERT_EQ(Prompts.Records().size(), 2u);
    EXPECT_EQ(Prompts.Records()[1].Text,
              "File " + (Root / "out/exported.cfg").string() + " exported sucessfully.");
}

TEST_F(ProfileManagerTest, StartWithoutAnyFileCopiesTheFactorySetAndAMissingFactoryAsksOnlyOnce) {
    // The factory file names index 1 as last used, so a first start comes up on F2 with size 1 +
    // 10 = 11 and not on the first preset.
    WriteText(Factory / "Brush.cfg", PresetFile({"F1", "F2"}, 1));
    auto m = Open();
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"F1", "F2"}));
    EXPECT_EQ(m->CurrentProfile(), 1);
    EXPECT_EQ(Panel.Values["Size"], "11");

    Prompts.Clear();
    Prompts.PushResult(mrOk);  // "Error Notice": no factory file for this kind
    Prompts.PushResult(mrYes); // fix it: the factory file is missing still
    auto e = Open("SFX");
    EXPECT_EQ(e->ProfileCount(), 0);
    int questions = 0;
    // Each prompt whose text contains "is empty" adds one, and other messages do not count.
    // Answering Yes leaves the set empty once more, so without a stop the same question would keep
    // coming back.
    for (const auto& r : Prompts.Records())
        questions += r.Text.find("is empty") != std::string::npos;
    EXPECT_EQ(questions, 1);
}

TEST_F(ProfileManagerTest, FactoryResetOfPapersMergesTheFactoryDataFolders) {
    WriteText(Factory / "Paper.cfg", PresetFile({"Xuan"}));
    // The two sides write different text to the same relative path, so the content found
    // afterwards shows whose copy won.
    WriteText(Factory / "Data/Paper/Xuan/PaperData1.qim", "factory");
    WriteText(File("Paper"), PresetFile({"Xuan", "Mine"}));
    WriteText(Config / "Data/Paper/Xuan/PaperData1.qim", "changed");
    WriteText(Config / "Data/Paper/Xuan/extra.png", "mine");
    WriteText(Config / "Data/Paper/Mine/PaperData1.qim", "mine");
    auto m = Open("Paper", "Data/Paper");
    m->CopyWholeDefautFolder = true;
    bool vetoAsked = false;
    // The lambda assigns and returns in one expression: it records that it was asked and, by
    // returning true, lets the reset go on.
    m->OnBeforeProceedFactoryReset = [&](TProfileManager&) { return vetoAsked = true; };
    ASSERT_TRUE(m->RestoreFactoryDefault(true));
    EXPECT_TRUE(vetoAsked);
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"Xuan"}));
    EXPECT_EQ(ReadText(Config / "Data/Paper/Xuan/PaperData1.qim"), "factory");
    EXPECT_EQ(ReadText(Config / "Data/Paper/Xuan/extra.png"), "mine");
    // Mine has left the preset list, but its folder stays on disk, because the reset lays factory
    // files over the user's tree and does not empty it first.
    EXPECT_TRUE(fs::exists(Config / "Data/Paper/Mine/PaperData1.qim"));
    m->OnBeforeProceedFactoryReset = [](TProfileManager&) { return false; };
    EXPECT_FALSE(m->RestoreFactoryDefault(true));

    // A start without a preset file brings the missing factory data but keeps the user's files.
    fs::remove(File("Paper"));
    WriteText(Config / "Data/Paper/Xuan/PaperData1.qim", "changed again");
    fs::remove_all(Config / "Data/Paper/Mine");
    WriteText(Factory / "Data/Paper/Rough/PaperData1.qim", "rough");
    TProfileManager start("FrStart");
    // Set before Init because Init itself does the copying when it finds no preset file. Nothing
    // else is called on this manager before the checks.
    start.CopyWholeDefautFolder = true;
    start.Init("Paper", Config, Factory, "Data/Paper", true);
    // The same path had the opposite outcome in the reset above, where the factory text replaced
    // the user's. At a start only what is missing is filled in, here the Rough folder and the
    // preset file.
    EXPECT_EQ(ReadText(Config / "Data/Paper/Xuan/PaperData1.qim"), "changed again");
    EXPECT_EQ(ReadText(Config / "Data/Paper/Rough/PaperData1.qim"), "rough");
    EXPECT_TRUE(fs::exists(File("Paper")));
}

TEST_F(ProfileManagerTest, ChoosingAPresetWhileAPenIdentityIsSelectedCopiesIntoIt) {
    WriteText(File("PenID"), PresetFile({"[ID] Pen 1", "Soft", "Hard"}));
    auto m = Open("PenID");
    m->SelectCurrentProfile(0);
    int selected = 0;
    m->OnItemSelected = [&] { ++selected; };
    // Hard serves as a source here and not as the new selection: its size 2 + 10 = 12 is written
    // into section 0, whose name stays. The selection callback runs although the index does not
    // move.
    m->SelectLoadingViaList(2);
    EXPECT_EQ(m->CurrentProfile(), 0);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(TIniFile(File("PenID")).ReadString("Profile 0", "Size", ""), "12");
    EXPECT_EQ(TIniFile(File("PenID")).ReadString("Profile 0", "Name", ""), "[ID] Pen 1");
    // Without a pen identity selected, a node is simply chosen.
    m->SelectCurrentProfile(1);
    m->SelectLoadingViaList(2);
    EXPECT_EQ(m->CurrentProfile(), 2);
}

TEST_F(ProfileManagerTest, CyclingWrapsBothWays) {
    WriteText(File(), PresetFile({"A", "B", "C"}, 2));
    auto m = Open();
    ASSERT_EQ(m->CurrentProfile(), 2);
    // False steps forward and true steps back: from the last index 2 to 0, then from 0 to 2 again.
    m->CycleProfile(false);
    EXPECT_EQ(m->CurrentProfile(), 0);
    m->CycleProfile(true);
    EXPECT_EQ(m->CurrentProfile(), 2);
    EXPECT_EQ(Panel.Values["Size"], "12");
}

TEST_F(ProfileManagerTest, RearrangeAndMovesFollowTheHeadersAndKeepThePanelsEdit) {
    WriteText(File(), PresetFile({"A", "B", "C"}));
    auto m = Open();
    m->SetCurrentProfile(1, false);
    Panel.Values["Size"] = "99"; // unsaved edit of B
    // B moves from 1 to 0 and stays the current preset. Putting its stored size of 11 back into
    // the panel during the move would lose the user's 99.
    m->MoveCurentItemUp();
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(m->GetProfileName(), "B");
    EXPECT_EQ(Panel.Values["Size"], "99");
    m->MoveCurentItemDown();
    // Two steps take B from 0 to 2, the last place, where the menu no longer offers a move down.
    m->MoveCurentItemDown();
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_FALSE(m->MenuStates().MoveDown);

    // From A, C, B the new place 0 takes old 2 (B), place 1 takes old 0 (A) and place 2 takes old
    // 1 (C).
    m->Rearrange({2, 0, 1}, true); // new i takes old newOrder[i]
    EXPECT_EQ(m->ProfileNames(), (std::vector<std::string>{"B", "A", "C"}));
    auto again = Open();
    again->SelectCurrentProfile(0);
    EXPECT_EQ(Panel.Values["Size"], "99");
    // The order must name each index exactly once. {0, 1} is too short for three presets, and {0,
    // 0, 1} repeats 0 and leaves out 2. Both throw before anything has moved, as the unchanged
    // list shows.
    EXPECT_THROW(again->Rearrange({0, 1}, true), EProfileAssertion);
    EXPECT_THROW(again->Rearrange({0, 0, 1}, true), EProfileAssertion);
    EXPECT_EQ(again->ProfileNames(), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(ProfileManagerTest, StateIsWrittenAtTheEndUnlessPausedAndNamesStayUtf8) {
    WriteText(File(), PresetFile({"A", "B"}));
    {
        auto m = Open();
        m->SetCurrentProfile(0, false);
        // C3 A9 is the UTF-8 form of an e with an acute accent. Spelling the bytes as escapes
        // keeps the test independent of the encoding this source is saved in.
        ASSERT_TRUE(m->RenameProfile("Aquarelle \xC3\xA9t\xC3\xA9"));
    }
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadInteger("Main", "Profile Last Used", -1), 0);
    EXPECT_EQ(ini.ReadString("Profile 0", "Name", ""), "Aquarelle \xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(IsValidUtf8(ReadText(File())));

    const std::string before = ReadText(File());
    {
        auto m = Open();
        // The pause has to hold for all that follows: the switch, the explicit Flush, the added
        // preset and the manager's end. Each of these would otherwise write, and the file is
        // compared as a whole.
        m->SetPauseFlush(true);
        m->SetCurrentProfile(1, false);
        Panel.Values["Size"] = "1234";
        m->Flush();
        m->AddDefaultProfile("While paused");
    }
    EXPECT_EQ(ReadText(File()), before);
}

TEST(ProfileSets, ModelPresetsRoundTripWithScrambledKeysAndLoadFromAFolder) {
    const fs::path root = test::TempHome() / "sets";
    fs::remove_all(root);
    TScriptedPrompter prompts;
    // The prompter has to be in place before Init, which already asks its questions when it finds
    // no files.
    TScopedPrompter scope(prompts);
    TSettingsModel model;
    TProfileSets sets(model);
    sets.Init(root / "Config", root / "Default"); // no factory files: empty sets, questions answered No
    TProfileManager& brush = sets.Brush();
    ASSERT_TRUE(brush.AddDefaultProfile("Mine"));

    // Some preset-bound brush value, changed, saved and restored.
    std::optional<TSettingId> id;
    // Takes the first fractional float setting that is kept in presets and has a real range, so
    // the test does not hang on one particular control.
    for (const auto& d : SettingDefsOf(TSettingOwner::soBrush))
        if (d.Store == TSettingStore::stPreset && d.Kind == TSettingKind::skFloat && d.Max > d.Min &&
            !d.Has(TSettingFlag::sfWhole)) {
            // An id is the setting's index in the full table, so the distance from the table's
            // start gives it. This works only because d refers to an entry of that table and is
            // not a copy.
            id = TSettingId(static_cast<uint16_t>(&d - AllSettingDefs().data()));
            break;
        }
    ASSERT_TRUE(id);
    const auto& def = SettingDef(*id);
    // A quarter of the way up lies inside the range and away from Max, which is used below to
    // overwrite it: a range of 0 to 1 would give 0.25.
    const float chosen = static_cast<float>(def.Min + (def.Max - def.Min) * 0.25);
    model.SetFloat(*id, chosen);
    brush.Flush();
    const std::string text = ReadText(root / "Config/Brush.cfg");
    EXPECT_EQ(text.find(SettingStoredKey(def)), std::string::npos); // the key is stored scrambled
    EXPECT_NE(text.find(ScrambleText(SettingStoredKey(def), 0x5A31)), std::string::npos);
    // The model is moved off the saved value first; otherwise the check after ReApplyProfile would
    // pass even if nothing had been restored.
    model.SetFloat(*id, static_cast<float>(def.Max));
    brush.ReApplyProfile();
    EXPECT_FLOAT_EQ(model.Float(*id), chosen);

    // A folder with colours and brushes but no papers: the first two load, the result is false.
    const fs::path folder = root / "Record";
    WriteText(folder / "Colors.cfg", PresetFile({"Warm", "Cold"}));
    WriteText(folder / "Brush.cfg", PresetFile({"Round"}));
    // This preset has to survive the failed load, which shows that a missing file does not empty
    // the set it belongs to.
    ASSERT_TRUE(sets.Paper().AddDefaultProfile("Kept"));
    // The progress: the start, each step, and the end (step -1) also when a step failed.
    std::vector<std::pair<std::string, int>> progress;
    sets.OnProgress = [&](const std::string& detail, int step, int) { progress.push_back({detail, step}); };
    EXPECT_FALSE(LoadProfileSetsFromFolder(sets, folder));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), (std::pair<std::string, int>{"config", 0}));
    EXPECT_EQ(progress.back().second, -1);
    // Step 3 belongs to the papers, so without their file it is not announced at all.
    EXPECT_EQ(std::count_if(progress.begin(), progress.end(), [](const auto& p) { return p.second == 3; }),
              0);
    EXPECT_EQ(sets.Colors().ProfileNames(), (std::vector<std::string>{"Warm", "Cold"}));
    EXPECT_EQ(sets.Brush().ProfileNames(), (std::vector<std::string>{"Round"}));
    EXPECT_EQ(sets.Paper().ProfileNames(), (std::vector<std::string>{"Kept"}));
    WriteText(folder / "Paper.cfg", PresetFile({"Rough"}));
    progress.clear();
    EXPECT_TRUE(LoadProfileSetsFromFolder(sets, folder));
    EXPECT_EQ(progress.back().second, -1);
    // The end mark is the last entry, so the papers' step is the one just before it.
    EXPECT_EQ(progress[progress.size() - 2], (std::pair<std::string, int>{"loading papers", 3}));
    EXPECT_EQ(sets.Paper().ProfileNames(), (std::vector<std::string>{"Rough"}));
}

} // namespace
} // namespace lw
