// The batch window with fake loaders, a fake export and a fake sequence source: output names, the
// file list (adding, dropping, the folder fill, the texts), runs over artworks with a missing input,
// the time stamp, the converter and output-folder guards, stroke files with Start anew and Abort,
// the sequence colour maps, its stored values, its accessible names and its screenshot mid-run.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "uDialogSnapshot.h"
#include "uDialogSnapshotReady.h"
#include "uFileIO.h"
#include "uFormBatchProcess.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uSnapshotter.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// The effects panel's side of sequence mode: the maps it lists and what it was asked to load.
class TFakeSequence : public TBatchSequenceSource {
public:
    // Paths handed to the form as they stand. The sequence test fills these lists and Mode before
    // it switches the form to sequence mode.
    QStringList Ctrl, Col;
    TColorMapMode Mode = cmLoop;
    // Bare file names in call order, so a test can compare which colour map went with which frame
    // without caring about folders.
    QStringList ColorMapsUsed;
    int Runs = 0;
    QStringList ControlMapFiles() const override { return Ctrl; }
    QStringList ColorMapFiles() const override { return Col; }
    TColorMapMode ColorMapMode() const override { return Mode; }
    bool OnLoadSrcCtrlMapFrame(int, const QString&) override { return true; }
    bool OnLoadSrcColMapFrame(int, const QString& f) override {
        ColorMapsUsed << QFileInfo(f).fileName();
        return true;
    }
    // Counts the simulation calls and drops the callback it is given, so a fake run has no way to
    // stop early here.
    void PerformSim(bool, bool, const std::function<bool()>&) override { ++Runs; }
};

// Points the process-wide hooks (batch host, prompter, snapshot dialogs) at members of this
// fixture, so a run leaves its traces in Loaded, Exported, ReadyFolder and the prompter's records.
// Those hooks capture this, so TearDown has to take each of them out again before the fixture
// dies.
class BatchProcess : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        // The process id keeps test programs running side by side out of each other's folder; the
        // removal below clears what an earlier process with the same id may have left.
        Dir = fs::temp_directory_path() / ("lw_batch_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "in");
        // Named but not created. The export hook opens its file with an ofstream, which makes no
        // folders, so a picture found here shows that the run created the folder first.
        Out = Dir / "out";
        Previous = SetPrompter(&Prompter);
        SavedHost = FormBatchProcessHost;
        // Starts from an empty host, so a hook that a test needs beyond the ones below, such as
        // LoadStrokeFile, has to be set by that test.
        FormBatchProcessHost = {};
        // Reads the member at each call, so a test can flip Converter after SetUp.
        FormBatchProcessHost.ConverterAvailable = [this] { return Converter; };
        FormBatchProcessHost.LoadArtwork = [this](const std::string& f) {
            Loaded.push_back(fs::path(f).filename().string());
            return true;
        };
        // Artworks and dry-stroke maps share one recorder, so Loaded holds both kinds in the order
        // of loading.
        FormBatchProcessHost.LoadDryStrokeMap = FormBatchProcessHost.LoadArtwork;
        FormBatchProcessHost.SequenceSource = [this] { return &Seq; };
        DialogSnapshotHost = {};
        Dialog = std::make_unique<TDialogSnapshot>();
        // Stands in for the real export: it checks that the batch flag arrives both as the
        // argument and in the global parameters, then writes a small file so that tests can look
        // for it on disk.
        TDialogSnapshot::SnapShotExportHook = [this](const std::string& file, const TSnapshotParams&,
                                                     bool batch, TProgressReporter*) {
            EXPECT_TRUE(batch);
            EXPECT_TRUE(UserSnapOutputParam.IsBatchProcessing);
            std::ofstream(file) << "picture";
            Exported.push_back(fs::path(file).filename().string());
            return true;
        };
        // Replaces the modal box, which would block the test waiting for a user, and notes what it
        // would have shown.
        TDialogSnapshotReady::RunModal = [this](TDialogSnapshotReady& d) {
            ReadyFolder = d.FullPathFilename;
            // isHidden asks for the button's own state; isVisible would be false for any button of
            // a dialog that is not on screen.
            ReadyFileButton = !d.Button_File->isHidden();
            return 0;
        };
        TDialogSnapshotReady::Beep = [] {};
        // Built after the hooks are in place. Init receives a plain pointer, so Dialog has to
        // outlive Form.
        Form = std::make_unique<TFormBatchProcess>();
        Form->Init(Dialog.get());
        // The last error is global state; clearing it keeps a message from an earlier test out of
        // this one's comparisons.
        FileIOManager.LastErrorMsg.clear();
    }
    void TearDown() override {
        // The form goes before the dialog whose pointer it was given.
        Form.reset();
        Dialog.reset();
        TDialogSnapshot::SnapShotExportHook = nullptr;
        TDialogSnapshotReady::RunModal = nullptr;
        TDialogSnapshotReady::Beep = nullptr;
        FormBatchProcessHost = SavedHost;
        // Prompter is a member of the fixture, so the global pointer must leave it before it is
        // destroyed.
        SetPrompter(Previous);
        fs::remove_all(Dir);
    }
    // Makes a one-byte file in the input folder and returns its full path. The content does not
    // matter because the loaders are fakes; the existence and the extension do.
    QString Touch(const std::string& name) {
        const fs::path p = Dir / "in" / name;
        std::ofstream(p) << "x";
        return QString::fromStdString(p.string());
    }
    // "Start" with the output folder set (and the time stamp as given).
    void Start(bool stamp = false) {
        // Overwrites the field on every call, so a test of an empty output folder has to click the
        // button itself. QPushButton::click does nothing on a disabled button, so the list needs
        // at least one file first.
        Form->Edit_OutputFolder->setText(QString::fromStdString(Out.string()));
        Form->CheckBox_TimeStamp->setChecked(stamp);
        Form->Button_Start->click();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> m;
        // Keeps the plain messages and leaves out other prompts such as the folder picker. The
        // records pile up over several runs until Prompter.Clear().
        for (const TPromptRecord& r : Prompter.Records())
            if (r.Kind == TPromptKind::pkMessage) m.push_back(r.Text);
        return m;
    }

    fs::path Dir, Out;
    TScriptedPrompter Prompter;
    TPrompter* Previous = nullptr;
    TFormBatchProcessHost SavedHost;
    std::unique_ptr<TDialogSnapshot> Dialog;
    std::unique_ptr<TFormBatchProcess> Form;
    TFakeSequence Seq;
    bool Converter = true;
    std::vector<std::string> Loaded, Exported;
    // Stays empty until the ready box runs, so an empty value means that no box came.
    std::string ReadyFolder;
    // Starts as true, so a later false proves that the box ran and had its file button hidden.
    bool ReadyFileButton = true;
};

// The output name is the last path part of the input with its old extension replaced. A ".png"
// inside the name goes too: "old.png.copy.qaw" gives "old.copy.png". With a stamp, "_Snap_" and
// the stamp come before the extension.
TEST(BatchOutputName, FormatsStampsAndNamesInOneRun) {
    struct Case {
        const char* Input;
        int Format;
        const char* Stamp;
        const char* Expected;
    } cases[] = {
        {"/a/b/Lake.qaw", ofPNG, "", "Lake.png"},
        {"/a/b/Lake.qaw", ofPSD, "", "Lake.psd"},
        {"/a/b/Lake.qaw", ofJPG, "", "Lake.jpg"},
        {"/a/b/Lake.qaw", ofBMP, "", "Lake.bmp"},
        {"/a/b/Lake.qaw", ofWEBP, "", "Lake.webp"},
        {"/a/b/Lake.qaw", ofWEBPLL, "", "Lake.webp"},
        {"/a/b/Lake.qaw", ofPNG, "20261215_0312", "Lake_Snap_20261215_0312.png"},
        {"/a/b/map.png", ofJPG, "", "map.jpg"},
        {"/a/b/old.png.copy.qaw", ofPNG, "", "old.copy.png"},
        {"../../etc/passwd", ofPNG, "", "passwd.png"},
    };
    for (const Case& c : cases) {
        // A fresh set for each case. With a shared one the two webp formats would collide, and the
        // second would come out as "Lake_2.webp".
        std::set<std::string> used;
        EXPECT_EQ(BatchOutputName("/out", c.Input, c.Format, c.Stamp, used),
                  std::string("/out/") + c.Expected)
            << c.Input << " " << c.Format;
    }
    // Two inputs of one name in one run: the second does not overwrite the first.
    std::set<std::string> used;
    // Here the set is shared, as in one run: it holds the names already given out, so the same
    // base name is numbered from 2 upwards even though the inputs lie in different folders.
    EXPECT_EQ(BatchOutputName("/out", "/x/Lake.qaw", ofPNG, "", used), "/out/Lake.png");
    EXPECT_EQ(BatchOutputName("/out", "/y/Lake.qaw", ofPNG, "", used), "/out/Lake_2.png");
    EXPECT_EQ(BatchOutputName("/out", "/z/Lake.qaw", ofPNG, "", used), "/out/Lake_3.png");
    EXPECT_EQ(BatchOutputName("/out", "/z/lake.qaw", ofPNG, "", used), "/out/lake.png")
        << "names differ by case";
}

TEST_F(BatchProcess, ListAddingDroppingAndItsTexts) {
    // The extension is right, so only the missing file can be the reason for refusal. The next
    // call turns it round: the file exists and its extension is wrong.
    EXPECT_FALSE(Form->AddFile(QString::fromStdString((Dir / "in" / "gone.qaw").string()), {".qaw"}));
    EXPECT_EQ(FileIOManager.LastErrorMsg, "File not exist");
    EXPECT_FALSE(Form->AddFile(Touch("a.png"), {".qaw"}));
    EXPECT_EQ(FileIOManager.LastErrorMsg, "File type not recognized");
    EXPECT_EQ(Form->FileCount(), 0);
    EXPECT_FALSE(Form->Button_Start->isEnabled());
    EXPECT_FALSE(Form->Button_Clear->isEnabled());
    EXPECT_EQ(Form->Button_Clear->text(), "Clear(0)");
    EXPECT_EQ(Form->Caption(), "Batch Process");

    // The result is the number of files that were taken, and the caption and the button text
    // follow that count.
    EXPECT_EQ(Form->AddFiles({Touch("one.qaw"), Touch("two.qaw")}, {".qaw"}), 2);
    EXPECT_EQ(Form->Button_Clear->text(), "Clear(2)");
    EXPECT_TRUE(Form->Button_Start->isEnabled());
    EXPECT_EQ(Form->Caption(), "Batch Process - 2 files");
    Form->Button_Clear->click();
    EXPECT_EQ(Form->FileCount(), 0);
    EXPECT_TRUE(Form->ShowDragFileHint());
    EXPECT_EQ(Form->Caption(), "Batch Process");

    // A dry-stroke map written in capitals is no ".png" when dropped, but the folder fill lists it;
    // a dropped folder is no file.
    Form->ComboBox_SrcType->setCurrentIndex(sfDryStrokeMap);
    const QString upper = Touch("X.PNG");
    Touch("b.bmp");
    Touch("a.png");
    // Neither entry gets in: the drop compares the extension by case, and the folder is refused
    // although it exists.
    Form->DropFiles({upper, QString::fromStdString((Dir / "in").string())});
    EXPECT_EQ(Form->FileCount(), 0);
    Form->Edit_InputFolder->setText(QString::fromStdString((Dir / "in").string()));
    Form->Button_Reload->click();
    QStringList names;
    for (const QString& f : Form->FileList())
        names << QFileInfo(f).fileName();
    // "a.png" before "X.PNG" shows a sort that ignores case, since by character code X (88) comes
    // before a (97). "b.bmp" would stand between them in one sorted list, so the extensions are
    // listed one after the other.
    EXPECT_EQ(names, QStringList({"a.png", "X.PNG", "b.bmp"}))
        << "the pictures by name, the bitmaps after them";
    EXPECT_FALSE(Form->ShowDragFileHint());
    // Only stroke files show their options.
    EXPECT_FALSE(Form->XPTOptionsEnabled());
    Form->ComboBox_SrcType->setCurrentIndex(sfStrokeFile);
    EXPECT_TRUE(Form->XPTOptionsEnabled());
    EXPECT_TRUE(Form->CheckBox_SavePackagedQPT->isHidden()) << "it has no job yet";
    // Changing the source type was enough to take the list from three entries to none; Reload was
    // not pressed again.
    EXPECT_EQ(Form->FileCount(), 0) << "the folder holds no stroke file";
}

// Enter in the input folder lists its files; the window's default button ("Start") stays unpressed.
TEST_F(BatchProcess, EnterInTheInputFolderFillsTheListAndStartsNothing) {
    Touch("a.qaw");
    Touch("b.qaw");
    Form->Edit_OutputFolder->setText(QString::fromStdString(Out.string()));
    Form->show();
    ASSERT_TRUE(test::WaitUntil([&] { return Form->isVisible(); }));
    Form->Edit_InputFolder->setFocus();
    Form->Edit_InputFolder->setText(QString::fromStdString((Dir / "in").string()));
    // A line edit lets Return travel on to its dialog, which would then press the default button.
    // The empty Loaded and Exported below show that the key stopped at the input folder.
    QTest::keyClick(Form->Edit_InputFolder, Qt::Key_Return);
    EXPECT_EQ(Form->FileCount(), 2);
    EXPECT_TRUE(Loaded.empty());
    EXPECT_TRUE(Exported.empty());
    EXPECT_TRUE(Form->isVisible()) << "the window is still open";
    // Enter elsewhere is the dialog's: it starts the run.
    Form->Edit_OutputFolder->setFocus();
    QTest::keyClick(Form->Edit_OutputFolder, Qt::Key_Return);
    // Only the count is compared, because this test leaves the time stamp box as it is and the
    // names depend on it.
    EXPECT_EQ(Exported.size(), 2u);
}

TEST_F(BatchProcess, MissingArtworkIsSkippedAndReported) {
    const QString missing = QString::fromStdString((Dir / "in" / "second.qaw").string());
    Form->AddFiles({Touch("first.qaw"), Touch("third.qaw")}, {".qaw"});
    // AddFile would refuse a missing file, so the path goes straight into the memo, whose lines
    // are the list the run reads. It stands in the middle to show that the run carries on after
    // it.
    Form->Memo_Files->setPlainText(Form->FileList()[0] + "\n" + missing + "\n" + Form->FileList()[1]);
    Start();
    EXPECT_EQ(Loaded, (std::vector<std::string>{"first.qaw", "third.qaw"}));
    EXPECT_EQ(Exported, (std::vector<std::string>{"first.png", "third.png"}));
    EXPECT_TRUE(fs::exists(Out / "first.png"));
    const auto m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0],
              "Skipped 1 files:\r" + missing.toStdString() + " (File not exist)\rLast Error: File not exist");
    EXPECT_EQ(ReadyFolder, Out.string()) << "the ready box names the output folder";
    EXPECT_FALSE(ReadyFileButton);
    EXPECT_EQ(Form->result(), QDialog::Accepted) << "Start ends the window";
    // Both flags are global and outlive the window, so the run has to reset them; otherwise a
    // later single snapshot would still count as part of a batch.
    EXPECT_FALSE(UserSnapOutputParam.IsBatchProcessing);
    EXPECT_FALSE(FileIOManager.IsBatchProcessing);
}

TEST_F(BatchProcess, TimeStampOffWritesTheSameNamesAgain) {
    Form->AddFiles({Touch("a.qaw")}, {".qaw"});
    Start(false);
    // The names already used are remembered within one run only. If they carried over, this second
    // run would write "a_2.png".
    Start(false);
    EXPECT_EQ(Exported, (std::vector<std::string>{"a.png", "a.png"}));
    Start(true);
    ASSERT_EQ(Exported.size(), 3u);
    // Tests the beginning of the name only, since the rest of the stamp changes with the time of
    // the run.
    EXPECT_EQ(Exported[2].rfind("a_Snap_", 0), 0u) << Exported[2];
}

TEST_F(BatchProcess, NoConverterOrNoOutputFolderProcessesNothing) {
    Form->AddFiles({Touch("a.qaw")}, {".qaw"});
    Converter = false;
    Start();
    Converter = true;
    // The scripted prompter answers from its queue, so the answer must be pushed before the click
    // that asks for it.
    Prompter.PushCancel(); // the folder picker for the empty output folder
    Form->Edit_OutputFolder->clear();
    Form->Button_Start->click();
    // Covers both attempts at once: the one without a converter and the one whose folder picker
    // was cancelled.
    EXPECT_TRUE(Loaded.empty());
    EXPECT_TRUE(Exported.empty());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    // A folder chosen in the picker is used.
    Prompter.PushFiles({Out});
    Form->Edit_OutputFolder->clear();
    Form->Button_Start->click();
    EXPECT_EQ(Exported.size(), 1u);
    // The picked folder is written back into the field, not just used for this run.
    EXPECT_EQ(Form->Edit_OutputFolder->text().toStdString(), Out.string());
}

TEST_F(BatchProcess, StrokeFilesStartAnewAndAbortDuringPlayback) {
    std::vector<std::pair<bool, bool>> plays;
    // The abort question is handed to the loader, not to the playback, so it is copied here for
    // the playback fake to ask later.
    std::function<bool()> aborting;
    FormBatchProcessHost.LoadStrokeFile = [&](const std::string&, const std::function<bool()>& a) {
        aborting = a;
        return true;
    };
    FormBatchProcessHost.PerformStrokeFile = [&](bool anew, bool skipUndo) {
        plays.emplace_back(anew, skipUndo);
    };
    Form->ComboBox_SrcType->setCurrentIndex(sfStrokeFile);
    Form->AddFiles({Touch("a.qst"), Touch("b.qst")}, {".qst"});
    Form->CheckBox_SkipUndo->setChecked(false);
    Start();
    // Each pair is (start anew, skip undo). The true comes from CheckBox_StartAnew, which this
    // test leaves untouched; the false comes from the box cleared above.
    EXPECT_EQ(plays, (std::vector<std::pair<bool, bool>>{{true, false}, {true, false}}));
    EXPECT_EQ(Exported, (std::vector<std::string>{"a.png", "b.png"}));

    // Abort pressed while the first file plays: the playback's question says stop, nothing is exported.
    plays.clear();
    // The first run left its names, folder and messages behind; without this clearing the checks
    // after the abort would see them.
    Exported.clear();
    ReadyFolder.clear();
    Prompter.Clear();
    FormBatchProcessHost.PerformStrokeFile = [&](bool anew, bool skipUndo) {
        plays.emplace_back(anew, skipUndo);
        EXPECT_FALSE(aborting());
        // The click is handled at once, inside the playback call of the running batch, so the same
        // question changes its answer from one line to the next.
        Form->Button_Abort->click();
        EXPECT_TRUE(aborting()) << "the recorder window's abort question";
    };
    Start();
    // One playback for two files: the second was not begun. The message counts finished files,
    // hence 0 of 2.
    EXPECT_EQ(plays.size(), 1u);
    EXPECT_TRUE(Exported.empty());
    const auto m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], "Batch processing is aborted at (0 / 2).");
    EXPECT_TRUE(ReadyFolder.empty()) << "no ready box after an abort";
}

TEST_F(BatchProcess, AStrokeFileThatFailsToLoadOrPlayIsSkippedWithItsReason) {
    // The first refused at loading, the second failing in its playback (the GPU refusing a draw), the
    // third played and exported: the run goes on and the report gives each reason.
    FormBatchProcessHost.LoadStrokeFile = [](const std::string& f, const std::function<bool()>&) {
        if (fs::path(f).filename() == "empty.qst") {
            // A loader that returns false gives its reason through the global last error; the
            // playback below reports its failure by throwing instead. The run must turn both into
            // a skip reason.
            FileIOManager.LastErrorMsg = "The stroke file holds no strokes or commands: " + f;
            return false;
        }
        return true;
    };
    int played = 0;
    FormBatchProcessHost.PerformStrokeFile = [&played](bool, bool) {
        // The counter sees only files that loaded. "empty.qst" does not get this far, so 1 is
        // "damaged.qst" and 2 is "good.qst".
        if (++played == 1) throw std::runtime_error("Memory viewer render: GL_INVALID_VALUE");
    };
    bool dried = false;
    // The return type has to be written out: a body that only throws would be deduced as void and
    // would not fit a callback returning bool.
    FormBatchProcessHost.AdvanceWhileDrying = [&dried]() -> bool {
        dried = true;
        throw std::runtime_error("drying failed");
    };
    Form->ComboBox_SrcType->setCurrentIndex(sfStrokeFile);
    const QString empty = Touch("empty.qst"), damaged = Touch("damaged.qst"), good = Touch("good.qst");
    Form->AddFiles({empty, damaged, good}, {".qst"});
    Start();
    EXPECT_EQ(Exported, (std::vector<std::string>{"good.png"}));
    // The skipped files and their reasons are parallel lists in the order of the run, so index 0
    // is "empty.qst" in both.
    EXPECT_EQ(Form->SkippedFiles(), (QStringList{empty, damaged}));
    ASSERT_EQ(Form->SkipReasons().size(), 2);
    EXPECT_TRUE(Form->SkipReasons()[0].contains("no strokes")) << Form->SkipReasons()[0].toStdString();
    EXPECT_TRUE(Form->SkipReasons()[1].contains("GL_INVALID_VALUE")) << Form->SkipReasons()[1].toStdString();
    EXPECT_TRUE(dried);
    const auto m = Messages();
    // The skip report comes first and the drying failure second. The latter costs no file:
    // "good.png" is still exported and the window still ends as accepted.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NE(m[0].find(damaged.toStdString() + " (Playback failed: Memory viewer render: GL_INVALID_VALUE)"),
              std::string::npos)
        << m[0];
    EXPECT_NE(m[1].find("drying failed"), std::string::npos) << m[1];
    EXPECT_EQ(Form->result(), QDialog::Accepted);
}

TEST_F(BatchProcess, SequenceColourMaps) {
    // Three control maps meet two colour maps. Looping takes the frame number modulo 2, which
    // gives 0, 1, 0; first-only stays at 0 for all three frames.
    struct Case {
        TColorMapMode Mode;
        QStringList Used;
    } cases[] = {{cmLoop, {"c0.png", "c1.png", "c0.png"}}, {cmFirstOnly, {"c0.png", "c0.png", "c0.png"}}};
    Seq.Ctrl = {"/m/k0.png", "/m/k1.png", "/m/k2.png"};
    Seq.Col = {"/m/c0.png", "/m/c1.png"};
    for (const Case& c : cases) {
        Seq.Mode = c.Mode;
        Seq.ColorMapsUsed.clear();
        Seq.Runs = 0;
        Exported.clear();
        // The maps exist for the run.
        fs::create_directories(Dir / "m");
        // Only the control maps are written to disk, since they are the files of the run. The path
        // is rebuilt from the bare name, so the second case arrives at the same paths again.
        for (QString& f : Seq.Ctrl) {
            f = QString::fromStdString((Dir / "m" / QFileInfo(f).fileName().toStdString()).string());
            std::ofstream(f.toStdString()) << "x";
        }
        // Has to follow the changes to Seq, because the form takes its file list and colour map
        // mode from the source. In the second case the form is already in sequence mode, and the
        // call must still pick up the new mode.
        Form->SetOutputSequenceMode(true);
        EXPECT_EQ(Form->Caption(), "Sequence Output");
        EXPECT_TRUE(Form->Button_Clear->isHidden());
        EXPECT_EQ(Form->FileCount(), 3);
        EXPECT_EQ(Form->ColorMapMode(), c.Mode);
        Start();
        EXPECT_EQ(Seq.ColorMapsUsed, c.Used) << c.Mode;
        EXPECT_EQ(Seq.Runs, 3);
        EXPECT_EQ(Exported, (std::vector<std::string>{"k0.png", "k1.png", "k2.png"}));
    }
    Form->SetOutputSequenceMode(false);
    EXPECT_EQ(Form->Caption(), "Batch Process");
    // Leaving sequence mode also empties the control maps, so they cannot slip into an ordinary
    // batch.
    EXPECT_TRUE(Form->Memo_CtrlMaps->toPlainText().isEmpty());
}

TEST_F(BatchProcess, ValuesSurviveInTheSettingsFile) {
    const fs::path file = Dir / "Lumiwash.cfg";
    {
        TIniFile ini(file);
        Form->Edit_InputFolder->setText("/in/put");
        Form->Edit_OutputFolder->setText("/out/put");
        Form->ComboBox_SrcType->setCurrentIndex(sfDryStrokeMap);
        Form->CheckBox_TimeStamp->setChecked(false);
        Form->CheckBox_QuadrantFolders->setChecked(true);
        Form->Edit_FolderFormat->setText("Part_%d");
        Form->CheckBox_StartAnew->setChecked(false);
        // The test creates neither of these files, yet both are expected back: restoring takes the
        // list as text and does not drop missing files.
        Form->Memo_Files->setPlainText("/x/a.png\n/x/b.png");
        Form->SaveToStorage(ini);
        // Writes the settings to disk. The reading object below is a separate one, opened after
        // this scope has closed, so the values really pass through the file.
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile ini(file);
    // A new form without Init or any input, so what it shows after the restore was read from the
    // file.
    TFormBatchProcess again;
    again.RestoreFromStorage(ini);
    EXPECT_EQ(again.Edit_InputFolder->text(), "/in/put");
    EXPECT_EQ(again.Edit_OutputFolder->text(), "/out/put");
    EXPECT_EQ(again.SrcFileMode(), sfDryStrokeMap);
    EXPECT_FALSE(again.CheckBox_TimeStamp->isChecked());
    EXPECT_TRUE(again.CheckBox_QuadrantFolders->isChecked());
    EXPECT_FALSE(again.Edit_FolderFormat->isHidden()) << "the quadrant check's handling ran";
    EXPECT_EQ(again.Edit_FolderFormat->text(), "Part_%d");
    EXPECT_FALSE(again.CheckBox_StartAnew->isChecked());
    EXPECT_EQ(again.FileList(), QStringList({"/x/a.png", "/x/b.png"}));
    EXPECT_FALSE(again.XPTOptionsEnabled()) << "the source type's handling ran";
}

// Every control a screen reader reaches has a name; the window mid-run is saved as
// build/artifacts/batch.png (batch-2x.png at twice the scale, batch-de.png in German).
TEST_F(BatchProcess, AccessibleNamesAndScreenshotMidRun) {
    const std::string lang = std::getenv("LW_TEST_LANGUAGE") ? std::getenv("LW_TEST_LANGUAGE") : "en_US";
    test::UseInterfaceLanguage(lang);
    {
        // The inner scope destroys this form before the interface language is switched back.
        TFormBatchProcess f;
        f.Init(Dialog.get());
        f.ComboBox_SrcType->setCurrentIndex(sfStrokeFile);
        f.CheckBox_QuadrantFolders->setChecked(true);
        f.Edit_InputFolder->setText(QString::fromStdString((Dir / "in").string()));
        FormBatchProcessHost.LoadStrokeFile = [](const std::string&, const std::function<bool()>&) {
            return true;
        };
        f.AddFiles({Touch("Morning.qst"), Touch("Noon.qst"), Touch("Evening.qst")}, {".qst"});
        f.show();
        // Lets the pending show and layout events run, so that visibility and sizes are settled
        // before they are checked.
        QCoreApplication::processEvents();
        for (QWidget* w : f.findChildren<QWidget*>()) {
            // A focus policy of zero is Qt::NoFocus: the keyboard cannot reach such a widget, so
            // it needs no name here.
            if (!w->isVisible() || !w->focusPolicy()) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_TRUE(a);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
        }
        // On Linux this link leads to the running test program. Two steps up from it and into
        // "artifacts" means that a program in build/bin would save to build/artifacts, whatever
        // the working directory is.
        const fs::path art = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
        fs::create_directories(art);
        const double scale = f.devicePixelRatioF();
        const std::string name =
            std::string("batch") + (scale > 1.5 ? "-2x" : "") + (lang == "de" ? "-de" : "") + ".png";
        bool shot = false;
        // Called from inside the run, which is the one moment when the progress panel can be
        // caught in its working state. The shot flag keeps a later step 3 from repeating the
        // checks and overwriting the picture.
        f.OnProgressStep = [&](int step) {
            if (step != 3 || shot) return;
            shot = true;
            EXPECT_FALSE(f.Panel_Progress->isHidden());
            EXPECT_EQ(f.Label_Progress->text(), "1 / 3");
            EXPECT_EQ(f.MarkedLine(), 1);
            const test::TPageFit fit = test::CheckPageFit(f.ClientPanel(), f.ClientPanel()->width());
            EXPECT_EQ(fit.PastTheEdge, "");
            f.grab().save(QString::fromStdString((art / name).string()));
        };
        f.Edit_OutputFolder->setText(QString::fromStdString(Out.string()));
        f.Button_Start->click();
        // The click returns after the run has ended, so the flag is final here. Without this check
        // a run that skipped step 3 would pass with none of the checks above made.
        EXPECT_TRUE(shot);
    }
    // The interface language holds for the whole process, and other tests compare English texts
    // such as "Batch Process".
    test::UseInterfaceLanguage("en_US");
}

} // namespace
} // namespace lw
