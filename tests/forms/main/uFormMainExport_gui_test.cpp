// File > Export as a user does it, in process under Xvfb: paint a stroke, open the export dialog
// (its preview shows the stroke), save a PNG through the file dialog and read the ready box; the file
// equals the writer's output for the same choices. "Copy" puts the same picture on the clipboard.
// Cancel, and a preview render that fails, leave the painting's render mode, the export flags and
// the thumbnail caches as they were. Screenshots: build/artifacts/export-dialog.png and
// build/artifacts/snapshot-ready.png. Prints the preview's timings (first render, scale change).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "MainWindowFixture.h"
#include "uArtworkExport.h"
#include "uArtworkOps.h"
#include "uCacheManager.h"
#include "uDialogProgress.h"
#include "uDialogSnapshot.h"
#include "uDialogSnapshotBinding.h"
#include "uDialogSnapshotReady.h"
#include "uFileIO.h"
#include "uFrBarSpinEdit.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uSnapshotter.h"

namespace lw {
namespace {

// Drives the main window's export action with its modal boxes replaced by callbacks. Triggering
// the action runs the test's DialogSnapshotHost.RunModal, which works the dialog's widgets and
// returns its result; a save then ends in the ready box's RunModal, which copies the box's texts
// into Ready. File questions are answered from Prompter's queue, so answers must be pushed before
// the action is triggered. Reference renders the same choices straight through the writer for
// comparison, and TShared holds the global state from before a dialog so that a test can compare
// it afterwards. The hooks are global and capture the fixture or test locals, so TearDown clears
// them.
class FormMainExport : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so this override
        // has to stop by itself. Dir then stays empty, which TearDown checks before it deletes
        // anything.
        if (IsSkipped() || HasFatalFailure()) return;
        Snapshotter.Init(Sim.get());
        // The process id keeps test processes that run side by side out of each other's folders; a
        // leftover folder from an earlier process with the same id is removed first.
        Dir = fs::temp_directory_path() / ("lw_export_gui_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Ini = std::make_unique<TIniFile>(Dir / "L_extra.cfg");
        BindSnapshotExport(*Form, nullptr, Ini.get());
        Form->ArtworkOps().LastUsed.LastSnapshotPath = Dir.string();
        CurrentArtworkFile.InitAsNewArtworkFile();
        CurrentArtworkFile.FArtworkName = "a";
        CurrentArtworkFile.FDefaultName = false;
        TDialogSnapshotReady::Beep = [] {};
        // Stands in for the blocking box: it shows the box briefly, records what it says, closes
        // it and returns 0, so the export that opened it carries on.
        TDialogSnapshotReady::RunModal = [this](TDialogSnapshotReady& d) {
            // The writer's output for the same choices, rendered now: the painting moves on later.
            if (ReadyReference) ReadyReference();
            d.show();
            QTest::qWait(50);
            d.grab().save(QString::fromStdString((Artifacts() / "snapshot-ready.png").string()));
            Ready.Message = d.Label_Message->text().toStdString();
            Ready.Time = d.Label_TimeTaken->text().toStdString();
            // A hidden size label is recorded as an empty string, so a test can tell it from a
            // label that shows a size.
            Ready.Size = d.Label_FileSize->isHidden() ? "" : d.Label_FileSize->text().toStdString();
            Ready.Path = d.FullPathFilename;
            ++Ready.Count;
            d.done(0);
            return 0;
        };
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    // Runs after a skipped or failed SetUp too, so each step must also work when nothing was set
    // up. The callbacks go before the base TearDown, because they must not outlive the fixture
    // they point into.
    void TearDown() override {
        DialogSnapshotHost = {};
        TDialogSnapshotReady::RunModal = nullptr;
        TDialogSnapshotReady::Beep = nullptr;
        TDialogSnapshot::SnapShotExportHook = nullptr;
        Snapshotter.OnSetClipboard = nullptr;
        Snapshotter.OnBeforeCopyPNG = nullptr;
        Snapshotter.Init(nullptr);
        if (!Dir.empty()) fs::remove_all(Dir);
        TMainWindowFixture::TearDown();
    }

    // Shows the dialog as exec would and waits for the preview's first render.
    static void ShowAndWait(TDialogSnapshot& d) {
        d.show();
        // Waits at least 5 ms a round for up to 1000 rounds, so about five seconds at the least
        // before it gives up. Running out of time is not reported here: the caller sees it as
        // PreviewRenders() still being 0.
        for (int i = 0; i < 1000 && d.PreviewRenders() == 0; ++i)
            QTest::qWait(5);
    }
    // Paint a stroke across the canvas and dry it, so the painting stays as it is between renders.
    void PaintStroke() {
        const QPoint c(Canvas->width() / 2, Canvas->height() / 2);
        Drag(c - QPoint(150, 40), c + QPoint(150, 40), 20);
        GL->MakeCurrent();
        Form->Action_DryCompletely->trigger();
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    // The writer's own output for the choices.
    QImage Reference(const TSnapshotParams& p, const char* name) {
        GL->MakeCurrent();
        const std::string file = (Dir / name).string();
        // The alpha mode is not passed to the writer on its own but set on the paper for the
        // length of the call, then put back, so that taking a reference does not disturb the
        // painting under test.
        const TAlphaMode saved = Paper->ArtworkInfo.AlphaMode();
        Paper->ArtworkInfo.SetAlphaMode(p.RenderMode.AlphaMode);
        // A non-fatal check, so a failed write still reaches the line that restores the alpha
        // mode.
        EXPECT_EQ(SaveArtworkSnapshotToFile(file, ftPNG, p.OutputDim, p.AsOutputParam(), false, nullptr), srSuccess);
        Paper->ArtworkInfo.SetAlphaMode(saved);
        // The extension is stripped and added again: "reference.png" is read back as "reference"
        // plus ".png". If the file cannot be read, the image is null and has size 0 x 0.
        return QImage(QString::fromStdString(FilenameSansImageExt(file) + ".png")).convertToFormat(QImage::Format_ARGB32);
    }
    static int MaxChannelDifference(const QImage& a, const QImage& b) {
        // 256 is more than two 8-bit channels can differ by, so a size mismatch fails whatever
        // tolerance the caller uses. Two null images have equal sizes and would give 0, so callers
        // first assert that one of them holds a picture.
        if (a.size() != b.size()) return 256;
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // The worst single channel counts, not a sum: red 10 against 13 and alpha 255
                // against 250 give 5.
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return worst;
    }

    // What the dialog writes while open and must put back.
    struct TShared {
        TRenderMode RenderMode;
        float Overlay = 0, BigRef = 0;
        bool PaperLayer = false, NeedAlpha = false, Intel = false;
        TTilingMode Tiling = tmAuto;
        std::string SnapFolderFormat;
        // Slot 0 belongs to Thumbnailing and slot 1 to Thumbnailing2.
        bool Embedded[2] = {}, Paused[2] = {}, SelfTimer[2] = {};
        // Compares field by field, so a field added to the struct must be added here and in
        // Shared() as well, or a failed restore of it goes unnoticed.
        bool operator==(const TShared& o) const {
            return RenderMode == o.RenderMode && Overlay == o.Overlay && BigRef == o.BigRef &&
                   PaperLayer == o.PaperLayer && NeedAlpha == o.NeedAlpha && Intel == o.Intel && Tiling == o.Tiling &&
                   SnapFolderFormat == o.SnapFolderFormat && Embedded[0] == o.Embedded[0] &&
                   Embedded[1] == o.Embedded[1] && Paused[0] == o.Paused[0] && Paused[1] == o.Paused[1] &&
                   SelfTimer[0] == o.SelfTimer[0] && SelfTimer[1] == o.SelfTimer[1];
        }
    };
    TShared Shared() const {
        TShared s;
        s.RenderMode = Paper->ArtworkInfo.RenderMode();
        s.Overlay = Sim->FlagOutputOverlay;
        s.BigRef = Sim->FlagOutputBigRef;
        s.PaperLayer = Sim->IncludePaperLayer;
        s.NeedAlpha = Sim->SnapshotPreviewNeedAlpha;
        s.Intel = ScreenCaching && ScreenCaching->UseIntelWorkAround;
        s.Tiling = Snapshotter.TilingMode;
        s.SnapFolderFormat = UserSnapOutputParam.SeparateFolderFormat;
        int i = 0;
        // The index advances for a null cache too, so Thumbnailing2 stays in slot 1 when
        // Thumbnailing is absent; a missing cache keeps its false values and compares equal before
        // and after.
        for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2}) {
            if (c) {
                s.Embedded[i] = c->EmbeddedRendering;
                s.Paused[i] = c->Paused();
                s.SelfTimer[i] = c->UsingSelfTimer();
            }
            ++i;
        }
        return s;
    }
    // Unusual values, so a restore that writes defaults shows.
    void SetUnusualShared() {
        // 0.25 and 0.75 are exact in binary floating point, so the tests can compare them with
        // plain equality.
        Sim->FlagOutputOverlay = 0.25f;
        Sim->FlagOutputBigRef = 0.75f;
        Sim->IncludePaperLayer = false;
        Snapshotter.TilingMode = tmTiledSingle;
        UserSnapOutputParam.SeparateFolderFormat = "Part_%d";
        if (Thumbnailing) Thumbnailing->SetPaused(true);
    }

    fs::path Dir;
    std::unique_ptr<TIniFile> Ini;
    TScriptedPrompter Prompter;
    // Declared after Prompter because members are destroyed in reverse order: the scope ends while
    // the prompter it refers to still exists.
    TScopedPrompter Scoped{Prompter};
    struct {
        std::string Message, Time, Size, Path;
        int Count = 0;
    } Ready;
    // Empty unless a test sets it; the ready box's callback runs it first, before its own wait
    // lets events through.
    std::function<void()> ReadyReference;
};

TEST_F(FormMainExport, SaveAPngFromFileExport) {
    PaintStroke();
    ASSERT_TRUE(Form->Action_Export_Snapshot->isEnabled()) << "File > Export is there once the window is up";
    Prompter.PushFiles({Dir / "stroke.png"});
    // Filled inside the dialog callback, then read by ReadyReference and by the checks after the
    // action returns, so it has to live outside both lambdas.
    TSnapshotParams chosen;
    double firstRenderMs = -1, scaleChangeMs = -1;
    // Only stored here; it runs inside the trigger() call further down. The -1 timings above would
    // show that it never ran.
    DialogSnapshotHost.RunModal = [&](TDialogSnapshot& d) {
        ShowAndWait(d);
        // The dialog's clock starts when the action makes it.
        firstRenderMs = d.FirstRenderMs();
        EXPECT_GT(d.PreviewRenders(), 0);
        EXPECT_TRUE(d.Label_Wait->isHidden());
        QTest::qWait(30);
        d.grab().save(QString::fromStdString((Artifacts() / "export-dialog.png").string()));
        // The preview shows the stroke: dark pixels inside the picture, none of the grey around it.
        const QImage view = d.GLSceneViewer_Thumb->grab().toImage();
        const QRect pic = d.PictureRect();
        int dark = 0;
        // Two pixels are left out on each side so that the picture's edge cannot count as stroke.
        // A pixel is dark below grey level 200, and more than 50 of them are needed.
        for (int y = pic.top() + 2; y < pic.bottom() - 2; ++y)
            for (int x = pic.left() + 2; x < pic.right() - 2; ++x)
                if (qGray(view.pixel(x, y)) < 200) ++dark;
        EXPECT_GT(dark, 50) << "the stroke in the preview";
        // A scale change repaints the preview.
        const int paints = d.PreviewPaints();
        QElapsedTimer t;
        t.start();
        // The combo box signals its change before setCurrentIndex returns, and no events are
        // pumped before the count is checked, so the repaint has to happen within this call. That
        // is also why the timer can stop right after it.
        d.ComboBox_Scale->setCurrentIndex(1);
        scaleChangeMs = t.nsecsElapsed() / 1e6;
        EXPECT_GT(d.PreviewPaints(), paints);
        EXPECT_DOUBLE_EQ(d.OutputScale(), 1.0);
        d.ComboBox_SaveAs->setCurrentIndex(ofPNG);
        // Taken after the scale and format are set and before Save is clicked, so the reference
        // uses the same choices as the file.
        chosen = d.GetSnapshotParams();
        d.Button_Save->click();
        return d.result();
    };
    QImage reference;
    ReadyReference = [&] { reference = Reference(chosen, "reference.png"); };
    Form->Action_Export_Snapshot->trigger();
    std::cout << "[ timing ] action to first preview render: " << firstRenderMs
              << " ms; scale change to repainted preview: " << scaleChangeMs << " ms\n";
    RecordProperty("FirstPreviewMs", std::to_string(static_cast<int>(firstRenderMs)));
    RecordProperty("ScaleChangeMs", std::to_string(static_cast<int>(scaleChangeMs)));

    // The file dialog was asked with the export filter and the suggested name.
    ASSERT_FALSE(Prompter.Records().empty());
    const TPromptRecord& ask = Prompter.Records().front();
    EXPECT_EQ(ask.Kind, TPromptKind::pkSaveFile);
    // rfind with position 0 is a starts-with test: it matches only at the very start. The leading
    // "a" is the artwork name given in SetUp.
    EXPECT_EQ(ask.Text.rfind("a_Snap_", 0), 0u) << ask.Text;
    const fs::path out = Dir / "stroke.png";
    ASSERT_TRUE(fs::exists(out));
    ASSERT_EQ(Ready.Count, 1);
    EXPECT_EQ(Ready.Message, "Snapshot is now ready. Would you like to open it?");
    EXPECT_EQ(Ready.Time.rfind("Time taken: ", 0), 0u) << Ready.Time;
    EXPECT_EQ(Ready.Time.back(), 's');
    EXPECT_EQ(Ready.Size.rfind("File size: ", 0), 0u);
    EXPECT_EQ(Ready.Path, out.string());
    TLastUsed& last = Form->ArtworkOps().LastUsed;
    EXPECT_EQ(last.LastSnapshotPath, Dir.string());
    EXPECT_EQ(last.SnapshotFormat, 1);
    // The last folder and format come back from "Files.cfg".
    ASSERT_TRUE(last.SaveToFile(Dir / "Files.cfg"));
    // A fresh object, so the values checked below can only have come from the file.
    TLastUsed back;
    back.LoadFromFile(Dir / "Files.cfg");
    EXPECT_EQ(back.LastSnapshotPath, Dir.string());
    EXPECT_EQ(back.SnapshotFormat, 1);

    const QImage written = QImage(QString::fromStdString(out.string())).convertToFormat(QImage::Format_ARGB32);
    // Fatal, because a null or wrongly sized image would make the pixel comparison meaningless.
    ASSERT_EQ(written.size(), QSize(chosen.OutputDim.Width, chosen.OutputDim.Height));
    written.save(QString::fromStdString((Artifacts() / "export-written.png").string()));
    reference.save(QString::fromStdString((Artifacts() / "export-reference.png").string()));
    // PNG is lossless and both files come from the same writer, so not even one level of
    // difference is allowed.
    EXPECT_EQ(MaxChannelDifference(written, reference), 0);
    EXPECT_FALSE(Sim->SnapshotPreviewNeedAlpha);
    EXPECT_EQ(Paper->ArtworkInfo.PaperTexMode(), ptFullPaperTex);
}

// File > Export of a large picture (seconds of rendering and encoding) shows the progress dialog
// while it runs, and its Abort leaves no file behind, not even a partial one, and no error box.
TEST_F(FormMainExport, ALongExportShowsItsProgressAndAbortLeavesNoFile) {
    GL->MakeCurrent();
    auto progressDialog = std::make_unique<TDialogProgressReporter>(Form.get());
    // Work in the dialog can leave another GL context current; this gives the reporter a way to
    // make the painting's context current again.
    progressDialog->RestoreContext = [this] { GL->MakeCurrent(); };
    FileIOManager.Init(
        nullptr, nullptr, [this] { return GL.get(); }, std::move(progressDialog));
    // A guard object, so the manager is shut down on each way out of the test, including the early
    // return of a failed ASSERT. The timer is declared later and so is destroyed first, before the
    // dialog it looks at.
    struct TDone {
        ~TDone() { FileIOManager.Done(); }
    } done;
    auto* reporter = dynamic_cast<TDialogProgressReporter*>(FileIOManager.DialogProgress);
    ASSERT_NE(reporter, nullptr);
    TDialogProgress& d = *reporter->Dialog();
    PaintStroke();
    // The dialog is looked at from inside its own event pumping, i.e. while the export runs.
    QTimer watch;
    // A zero interval fires whenever the event loop gets a turn, which during the export means
    // each time the progress dialog pumps events.
    watch.setInterval(0);
    std::function<void()> onTick;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (onTick && FileIOManager.IsBusy() && d.isVisible()) onTick();
    });
    watch.start();
    DialogSnapshotHost.RunModal = [&](TDialogSnapshot& dlg) {
        ShowAndWait(dlg);
        dlg.ComboBox_SaveAs->setCurrentIndex(ofPNG);
        dlg.Button_Save->click();
        return dlg.result();
    };
    struct TRow {
        const char* File;
        bool Abort;
    };
    // The second row exports again with the same reporter, so it also shows that the first export
    // left nothing busy or visible behind.
    for (const TRow& r : {TRow{"whole.png", false}, TRow{"aborted.png", true}}) {
        SCOPED_TRACE(r.File);
        bool seen = false;
        int clicks = 0;
        onTick = [&] {
            // Other messages are passed over, so the screenshot and the abort click happen only
            // while the file itself is being exported.
            if (!d.MainMessage().contains("Exporting to")) return;
            if (!seen)
                d.grab().save(QString::fromStdString(
                    (Artifacts() / (r.Abort ? "export_progress_abort.png" : "export_progress.png")).string()));
            seen = true;
            // clicks++ == 0 lets only the first tick press Abort; later ticks may still come
            // before the export has stopped.
            if (r.Abort && clicks++ == 0) d.ButtonAbort()->click();
        };
        Prompter.Clear();
        Prompter.PushFiles({Dir / r.File});
        // Ready.Count keeps rising across rows, so the check compares with the count before this
        // export: one more for the whole file, none for the aborted one.
        const int ready = Ready.Count;
        QElapsedTimer t;
        t.start();
        Form->Action_Export_Snapshot->trigger();
        std::cout << "[ timing ] export " << r.File << ": " << t.elapsed() << " ms\n";
        EXPECT_TRUE(seen) << "no progress while exporting";
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(FileIOManager.IsBusy());
        EXPECT_EQ(fs::exists(Dir / r.File), !r.Abort);
        EXPECT_EQ(Ready.Count, ready + (r.Abort ? 0 : 1));
        // The save dialog was the only question: an abort is no error.
        EXPECT_EQ(Prompter.Records().size(), 1u);
    }
    watch.stop();
    // Nothing half written beside them.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. After sorting, "L_extra.cfg" comes first because
    // capitals sort before small letters. ReadyReference is not set in this test, so no reference
    // picture joins the list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"L_extra.cfg", "whole.png"}));
}

TEST_F(FormMainExport, CopyPutsTheExportOnTheClipboard) {
    PaintStroke();
    TSnapshotParams chosen;
    DialogSnapshotHost.RunModal = [&](TDialogSnapshot& d) {
        ShowAndWait(d);
        d.ComboBox_Scale->setCurrentIndex(1);
        chosen = d.GetSnapshotParams();
        d.Button_Copy->click();
        return d.result();
    };
    // The writer's output for the same choices, rendered as the copy is made.
    QImage reference;
    // Keeps a copy of the hook bound in SetUp. The wrapper calls it first, so the clipboard is
    // really filled, and only then renders the reference.
    auto bound = Snapshotter.OnSetClipboard;
    Snapshotter.OnSetClipboard = [&](const TPixels32& p, bool alpha, bool png) {
        bound(p, alpha, png);
        reference = Reference(chosen, "copy_reference.png");
    };
    // Cleared so that a picture left by an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    Form->Action_Export_Snapshot->trigger();
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(copied.isNull());
    // Up to 2 levels a channel are tolerated here, unlike the saved file, which must match
    // exactly.
    EXPECT_LE(MaxChannelDifference(copied, reference), 2);
}

TEST_F(FormMainExport, ARefusedClipboardIsReported) {
    PaintStroke();
    // Replaces the bound hook altogether, so the exception comes up from the point where the
    // picture is handed over.
    Snapshotter.OnSetClipboard = [](const TPixels32&, bool, bool) {
        throw std::runtime_error("the clipboard refused");
    };
    DialogSnapshotHost.RunModal = [&](TDialogSnapshot& d) {
        // No button is pressed: ending the dialog with mrContinue is enough to start the copy,
        // which then meets the throwing hook.
        d.done(mrContinue);
        return mrContinue;
    };
    Form->Action_Export_Snapshot->trigger();
    bool errorShown = false;
    for (const TPromptRecord& r : Prompter.Records())
        errorShown = errorShown || r.Text.find("the clipboard refused") != std::string::npos;
    EXPECT_TRUE(errorShown);
    EXPECT_TRUE(Form->Action_Export_Snapshot->isEnabled()) << "the window goes on";
}

TEST_F(FormMainExport, CancelAndAFailingPreviewPutTheSharedStateBack) {
    PaintStroke();
    SetUnusualShared();
    // Taken after the stroke and the unusual values, since both passes must come back to exactly
    // this state.
    const TShared before = Shared();
    for (bool fail : {false, true}) {
        // Must be null while the dialog opens, because ShowAndWait needs one good render; the
        // throwing hook is installed only after that.
        DialogSnapshotHost.BeforePreviewRender = nullptr;
        DialogSnapshotHost.RunModal = [&](TDialogSnapshot& d) {
            ShowAndWait(d);
            d.ComboBox_AlphaMode->setCurrentIndex(amBlend);
            d.ComboBox_PaperTexMode->setCurrentIndex(ptNoPaperTex);
            d.CheckBox_ApplyIntelFix->setChecked(true);
            // The preview follows the choice while the dialog is open.
            EXPECT_EQ(Paper->ArtworkInfo.AlphaMode(), amBlend);
            EXPECT_EQ(Paper->ArtworkInfo.PaperTexMode(), ptNoPaperTex);
            EXPECT_TRUE(Sim->SnapshotPreviewNeedAlpha);
            // SetUnusualShared chose tmTiledSingle, so tmAuto here shows that the open dialog has
            // put its own value in place and there is something to restore.
            EXPECT_EQ(Snapshotter.TilingMode, tmAuto);
            if (fail) {
                DialogSnapshotHost.BeforePreviewRender = [] { throw std::runtime_error("preview render failed"); };
                // The exception must be caught inside this call: if it came out, the callback
                // would end before Cancel is clicked.
                d.RefreshThumbnail();
            }
            d.Button_Cancel->click();
            return d.result();
        };
        Form->Action_Export_Snapshot->trigger();
        EXPECT_TRUE(Shared() == before) << (fail ? "after a failed render" : "after Cancel");
        // These single checks repeat part of the comparison above so that a failure names the
        // field, which the plain true or false of the whole struct does not.
        EXPECT_EQ(Paper->ArtworkInfo.RenderMode(), before.RenderMode);
        EXPECT_EQ(Snapshotter.TilingMode, tmTiledSingle);
        EXPECT_EQ(Sim->FlagOutputOverlay, 0.25f);
    }
    bool reported = false;
    // The records are not cleared between the passes, so this searches the prompts of both; only
    // the second pass throws this text.
    for (const TPromptRecord& r : Prompter.Records())
        reported = reported || r.Text.find("preview render failed") != std::string::npos;
    EXPECT_TRUE(reported) << "the failure is shown";
}

} // namespace
} // namespace lw
