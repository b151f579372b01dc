// The batch window and the import options dialog in the running program under Xvfb, with a scripted
// prompter: two artworks saved, then File > Export > "Batch Process..." over their folder writes two
// PNGs and the ready box names the folder; a stroke file replays into a PNG; File > Import as
// Reference... asks the dialog and "Ref. Image" shows the picture as the overlay; a picture handed to
// the artwork loader asks the same; a paste asks only while the option is on.
#include "MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>
#include <unistd.h>

#include "TestSupport.h"
#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uClipboardOps.h"
#include "uDialogImportOptions.h"
#include "uDialogSnapshot.h"
#include "uDialogSnapshotBinding.h"
#include "uDialogSnapshotReady.h"
#include "uExtraImage.h"
#include "uFileIO.h"
#include "uFormBatchProcess.h"
#include "uFormRecorder.h"
#include "uFormRecorderBinding.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFormSettingsStorages.h"
#include "uFrBarSpinEdit.h"
#include "uImageCodecs.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uRecorderPlayback.h"
#include "uSettingDefs.h"
#include "uSnapshotter.h"
#include "uStrokeRecorder.h"
#include "uStrokeRecorderBinding.h"
#include "uZipManager.h"

namespace lw {
namespace {

class BatchApp : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        BindArtworkFiles(*Sim);
        Snapshotter.Init(Sim.get());
        Dir = test::TempHome() / ("batch_app_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "in");
        StrokeRecorder = &Rec;
        Form->Logic().Playback->Bind(Rec);
        EngineHooks = std::make_unique<TStrokeRecorderBinding>(Rec, *Sim, Form->Logic().Composition());
        Panel = std::make_unique<TFormSettings>(&Settings);
        Panel->SettingsFileExistedAtStart = false;
        Storages = BindSettingsWindowStorages(*Panel, Settings, Dir);
        BindSettingsWindow(*Form, *Panel, *Sim);
        ASSERT_TRUE(Panel->Init());
        Recorder = BindFormRecorder(*Form, Panel.get());
        ExportIni = std::make_unique<TIniFile>(Dir / "L_extra.cfg");
        BindSnapshotExport(*Form, Panel.get(), ExportIni.get());
        CurrentArtworkFile.InitAsNewArtworkFile();
        TDialogSnapshotReady::Beep = [] {};
        TDialogSnapshotReady::RunModal = [this](TDialogSnapshotReady& d) {
            Ready.Message = d.Label_Message->text().toStdString();
            Ready.Path = d.FullPathFilename;
            Ready.FileButton = !d.Button_File->isHidden();
            ++Ready.Count;
            return 0;
        };
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    void TearDown() override {
        ZipManager.WaitForThread();
        DialogSnapshotHost = {};
        FormBatchProcessHost = {};
        TDialogSnapshotReady::RunModal = nullptr;
        TDialogSnapshotReady::Beep = nullptr;
        TDialogImportOptions::RunModal = nullptr;
        TDialogSnapshot::SnapShotExportHook = nullptr;
        Snapshotter.Init(nullptr);
        Recorder.reset();
        Panel.reset();
        Storages.reset();
        EngineHooks.reset();
        if (Form) Form->Logic().Playback->Unbind();
        StrokeRecorder = nullptr;
        if (!Dir.empty()) fs::remove_all(Dir);
        TMainWindowFixture::TearDown();
    }
    void PaintAndSave(double y, const char* name) {
        const int w = Canvas->width(), h = Canvas->height();
        Drag(QPoint(w / 4, int(h * y)), QPoint(w * 3 / 4, int(h * y)), 14);
        GL->MakeCurrent();
        Form->Action_DryCompletely->trigger();
        for (int i = 0; i < 10; ++i)
            Frame();
        Prompts.PushFiles({Dir / "in" / name});
        ASSERT_TRUE(Form->ArtworkOps().UserSaveArtWork(false, true, false));
        ZipManager.WaitForThread();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(fs::exists(Dir / "in" / name));
    }
    // File > Export, "Batch Process...", the source type, the input folder, the output folder, Start.
    void RunBatch(TSrcFileMode mode) {
        DialogSnapshotHost.RunModal = [this](TDialogSnapshot& d) {
            // A small output chosen in the open dialog is what the batch writes.
            d.BarSpinEdit_Output_Scale->SetValue(0.5f);
            ChosenDim = d.OutputDim();
            EXPECT_FALSE(d.Button_BatchProcess->isHidden());
            EXPECT_TRUE(d.Button_BatchProcess->isEnabled());
            d.Button_BatchProcess->click();
            return int(mrCancel);
        };
        FormBatchProcessHost.RunModal = [this, mode](TFormBatchProcess& f) {
            f.ComboBox_SrcType->setCurrentIndex(mode);
            f.Edit_InputFolder->setText(QString::fromStdString((Dir / "in").string()));
            f.Button_Reload->click();
            Listed = f.FileCount();
            f.Edit_OutputFolder->setText(QString::fromStdString((Dir / "out").string()));
            f.CheckBox_TimeStamp->setChecked(false);
            f.Button_Start->click();
            return f.result();
        };
        GL->MakeCurrent();
        Form->Action_Export_Snapshot->trigger();
    }
    static QImage Png(const fs::path& p) {
        return QImage(QString::fromStdString(p.string())).convertToFormat(QImage::Format_RGB32);
    }
    // Pixels darker than the paper.
    static int PaintedPixels(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 200;
        return n;
    }
    std::string Write(const char* name, const TPixels32& p) {
        const std::string f = (Dir / name).string();
        std::ofstream(f, std::ios::binary) << EncodePNG(p);
        return f;
    }
    static TPixels32 Picture() {
        TPixels32 p;
        p.SetSize(64, 48, 0xFF2060C0);
        return p;
    }

    TStrokeRecorder Rec;
    std::unique_ptr<TStrokeRecorderBinding> EngineHooks;
    std::unique_ptr<TFormSettings> Panel;
    std::shared_ptr<void> Storages, Recorder;
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
    fs::path Dir;
    int Listed = 0;
    std::unique_ptr<TIniFile> ExportIni;
    TDim2D ChosenDim{0, 0};
    struct {
        std::string Message, Path;
        bool FileButton = true;
        int Count = 0;
    } Ready;
};

TEST_F(BatchApp, TwoArtworksAndAStrokeFileBecomeImages) {
    PaintAndSave(0.3, "one.qaw");
    Form->Action_Clear_Artwork->trigger();
    for (int i = 0; i < 5; ++i)
        Frame();
    PaintAndSave(0.7, "two.qaw");
    // A damaged artwork among them is skipped with its reason, without a box of its own.
    std::ofstream(Dir / "in" / "damaged.qaw") << "not an artwork";
    Prompts.Clear();
    RunBatch(sfArtwork);
    EXPECT_EQ(Listed, 3);
    ASSERT_EQ(Prompts.Records().size(), 1u);
    const std::string report = Prompts.Records()[0].Text;
    // The file's name with its own reason, then the last error.
    EXPECT_EQ(report.rfind("Skipped 1 files:\r" + (Dir / "in" / "damaged.qaw").string() + " (", 0), 0u) << report;
    EXPECT_GT(report.find(")\rLast Error: "), report.find(" (") + 2) << "the reason is given: " << report;
    EXPECT_GT(report.size(), report.find("Last Error: ") + 12) << "the reason is given";
    EXPECT_FALSE(fs::exists(Dir / "out" / "damaged.png"));
    fs::remove(Dir / "in" / "damaged.qaw");
    const QImage one = Png(Dir / "out" / "one.png"), two = Png(Dir / "out" / "two.png");
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    EXPECT_EQ(one.width(), ChosenDim.Width);
    EXPECT_EQ(one.height(), ChosenDim.Height);
    EXPECT_GT(PaintedPixels(one), 50);
    EXPECT_GT(PaintedPixels(two), 50);
    one.save(QString::fromStdString((Artifacts() / "batch-one.png").string()));
    two.save(QString::fromStdString((Artifacts() / "batch-two.png").string()));
    // Each is its own artwork: the stroke in the upper third, then in the lower third.
    EXPECT_NE(one, two);
    EXPECT_EQ(Ready.Count, 1);
    EXPECT_EQ(Ready.Message, "Snapshot is now ready. Would you like to open it?");
    EXPECT_EQ(fs::path(Ready.Path), Dir / "out");
    EXPECT_FALSE(Ready.FileButton);
    EXPECT_FALSE(FileIOManager.IsBatchProcessing);
    EXPECT_FALSE(UserSnapOutputParam.IsBatchProcessing);

    // A stroke file replays into its picture (on a cleared paper: "Start anew").
    fs::copy_file(fs::path(LW_SOURCE_DIR) / "tests/data/strokes/scripted_painting.QST",
                  Dir / "in" / "scripted_painting.qst");
    RunBatch(sfStrokeFile);
    EXPECT_EQ(Listed, 1);
    const QImage replay = Png(Dir / "out" / "scripted_painting.png");
    ASSERT_FALSE(replay.isNull());
    EXPECT_GT(PaintedPixels(replay), 50);
    EXPECT_EQ(Ready.Count, 2);
    ASSERT_NE(FormRecorder(), nullptr);
    EXPECT_FALSE(FormRecorder()->OnGetAborting) << "the batch window is gone: nobody to ask";
}

TEST_F(BatchApp, PicturesAskWhereTheyGo) {
    const std::string file = Write("ref.png", Picture());
    int asked = 0;
    const char* press = "Button_Overlay";
    TDialogImportOptions::RunModal = [&](TDialogImportOptions& d) {
        ++asked;
        EXPECT_EQ(d.Caption(), "Image Import (64 x 48 px)");
        d.findChild<QPushButton*>(press)->click();
        return d.result();
    };
    // File > Import as Reference...: the dialog, "Ref. Image", the overlay shows it.
    int undoBefore = UndoManager->UndoStack.Count();
    ASSERT_NE(Form->Action_ImportAsReference, nullptr);
    EXPECT_EQ(Form->Action_ImportAsReference->text(), "Import as Reference...");
    Prompts.PushFiles({file});
    GL->MakeCurrent();
    Form->Action_ImportAsReference->trigger();
    EXPECT_EQ(asked, 1);
    ASSERT_NE(Overlay, nullptr);
    EXPECT_TRUE(Overlay->Loaded);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoBefore + 1) << "one undo step for the overlay";
    EXPECT_EQ(Settings.Int(TSettingsCtl::DefaultDestination), idOverlay);

    // Cancel imports nothing.
    press = "ButtonCancel";
    Prompts.PushFiles({file});
    undoBefore = UndoManager->UndoStack.Count();
    Form->Action_ImportAsReference->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoBefore);

    // A picture handed to the artwork loader (opened, dropped) asks the same dialog.
    press = "Button_SettledPaint";
    const TLayerTexels before = ReadLayer();
    Form->ArtworkOps().LoadArtworkWithChecking(file, false);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(ReadLayer() == before) << "the picture went into the settled paint";

    // A paste asks while the option is on; with it off it goes where the last one went.
    press = "Button_Overlay";
    ASSERT_TRUE(Form->ClipboardOps().PastePicture(Picture()));
    EXPECT_EQ(asked, 4);
    Settings.SetBool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog, false);
    Settings.SetInt(TSettingsCtl::DefaultDestination, idOverlay);
    Overlay->Loaded = false;
    ASSERT_TRUE(Form->ClipboardOps().PastePicture(Picture()));
    EXPECT_EQ(asked, 4) << "no dialog with the option off";
    EXPECT_TRUE(Overlay->Loaded);
}

} // namespace
} // namespace lw
