// The artwork file work from the main window as a user does it, in process under Xvfb: paint, save
// through Ctrl+S with the file dialog answered, New asks to save first and clears, Ctrl+O opens the
// saved artwork (or its preview picture) and every texel of the layer is back; a damaged file is
// refused with its message and the painting stays; a picture is imported into the active layer;
// closing with unsaved work asks, and Cancel keeps the window. Screenshots: build/artifacts/files_*.png.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <iostream>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "MainWindowFixture.h"
#include "QtTestApp.h"
#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uBrushHead.h"
#include "uConsole.h"
#include "uDialogProgress.h"
#include "uFileIO.h"
#include "uFormMain.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uIniFile.h"
#include "uInput.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uQtClock.h"
#include "uSettingsModel.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uUndoManager.h"
#include "uUsageLog.h"
#include "uZipManager.h"

namespace lw {
namespace {

class FormMainFiles : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        BindArtworkFiles(*Sim);
        Dir = fs::temp_directory_path() / ("lw_files_gui_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Form->ArtworkOps().LastUsed.LastArtworkPath = Dir.string();
        CurrentArtworkFile.InitAsNewArtworkFile();
        CurrentArtworkFile.FArtworkName = "a";
        CurrentArtworkFile.FDefaultName = false;
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    void TearDown() override {
        ZipManager.WaitForThread();
        if (!Dir.empty()) fs::remove_all(Dir);
        TMainWindowFixture::TearDown();
    }

    // Runs a File action by its shortcut (as the user presses it) and lets a threaded pack end.
    void Key(int key, Qt::KeyboardModifiers mods) {
        // As a user would: the window takes commands again once the last one's rest is over.
        WaitUntilReadyForKeys();
        KeyState = WindowState();
        QTest::keyClick(Canvas, static_cast<Qt::Key>(key), mods);
        ZipManager.WaitForThread();
    }
    // A loaded machine can take seconds to hand the new window the keyboard (a shortcut only
    // reaches the active window), and what the window does meanwhile may still move wet paint.
    void WaitUntilReadyForKeys() {
        for (int i = 0; i < 2000 && !ReadyForKeys(); ++i) {
            if (i % 100 == 0 && QApplication::activeWindow() != Form.get()) Form->activateWindow();
            QTest::qWait(10);
        }
    }
    bool ReadyForKeys() {
        return Form->Logic().IsReadyForUserOperation() && !ZipManager.ZipThreadIsRunning() &&
               QApplication::activeWindow() == Form.get();
    }
    // What the window was like when the last key went in, for a failure's message.
    std::string WindowState() {
        std::string s = "active " + std::to_string(QApplication::activeWindow() == Form.get());
        s += ", ready " + std::to_string(Form->Logic().IsReadyForUserOperation());
        s += ", zip running " + std::to_string(ZipManager.ZipThreadIsRunning());
        s += ", file IO busy " + std::to_string(FileIOManager.IsBusy());
        s += ", save enabled " + std::to_string(Form->Action_Save_Artwork->isEnabled());
        return s;
    }
    std::string KeyState;
    std::string ConsoleText() {
        std::string s;
        for (const std::string& l : console.LineTexts())
            s += l + "\n";
        return s;
    }
    // The layer as a file brings it back: the settled paint texel for texel, the wet paint's colour
    // and the dry mask's first, second and fourth channels (the file's layer form keeps no more).
    static bool SameAsSaved(const TLayerTexels& a, const TLayerTexels& b) {
        if (a.Maps.size() != 3 || b.Maps.size() != 3) return false;
        for (size_t i = 0; i < 3; ++i)
            if (a.Maps[i].size() != b.Maps[i].size()) return false;
        for (size_t j = 0; j < a.Maps[0].size(); ++j) {
            const glm::vec4 d = glm::abs(a.Maps[0][j] - b.Maps[0][j]);
            if (d.x > 1e-4f || d.y > 1e-4f || d.z > 1e-4f) return false;
        }
        for (size_t j = 0; j < a.Maps[1].size(); ++j) {
            const glm::vec4 d = glm::abs(a.Maps[1][j] - b.Maps[1][j]);
            if (d.x > 1e-4f || d.y > 1e-4f || d.w > 1e-4f) return false;
        }
        return a.Maps[2] == b.Maps[2];
    }
    bool Asked(const std::string& text) {
        for (const TPromptRecord& r : Prompts.Records())
            if (r.Text.find(text) != std::string::npos) return true;
        return false;
    }
    std::string LastProposal(TPromptKind kind) {
        std::string s;
        for (const TPromptRecord& r : Prompts.Records())
            if (r.Kind == kind) s = r.Text;
        return s;
    }
    void PaintStroke(double y) {
        const int w = Canvas->width(), h = Canvas->height();
        Drag(QPoint(int(w * 0.3), int(h * y)), QPoint(int(w * 0.7), int(h * y)), 30);
    }

    TScriptedPrompter Prompts;
    TScopedPrompter ScopedPrompts{Prompts};
    fs::path Dir;
};

} // namespace

TEST_F(FormMainFiles, SaveNewAndOpenBringTheLayerBackAndTheUserIsAskedBeforeWorkIsLost) {
    const TLayerTexels blank = ReadLayer();
    PaintStroke(0.35);
    ASSERT_TRUE(Form->Logic().NeedPromptSave());
    WaitUntilReadyForKeys();
    const TLayerTexels first = ReadLayer();
    ASSERT_FALSE(first == blank);

    // A never-saved artwork whose name is taken: the dialog proposes the next free numbered name.
    std::ofstream(Dir / "a.qaw") << "taken";
    Prompts.PushFiles({Dir / "a_01.qaw"});
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(LastProposal(TPromptKind::pkSaveFile), "a_01.qaw") << KeyState << "\n" << ConsoleText();
    ASSERT_TRUE(fs::exists(Dir / "a_01.qaw"));
    EXPECT_TRUE(fs::exists(Dir / "a_01_preview.jpg")) << ConsoleText();
    EXPECT_FALSE(Form->Logic().NeedPromptSave());
    EXPECT_EQ(CurrentArtworkFile.FileStatus, fsSaved);
    EXPECT_EQ(Form->ArtworkOps().LastUsed.LastArtworkPath, Dir.string());
    EXPECT_TRUE(Form->Action_Save_Artwork->isEnabled()) << "the save actions come back when the pack ended";
    EXPECT_TRUE(ReadLayer() == first) << "saving changed the painting";
    Shot("files_saved.png");

    // More paint; Ctrl+N asks, Save writes the named artwork again without a dialog, then New clears.
    PaintStroke(0.65);
    WaitUntilReadyForKeys(); // the stroke's last frames are in the layer
    const TLayerTexels second = ReadLayer();
    Prompts.Clear();
    Prompts.PushResult(mrYes);
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(Asked("Save artwork before proceeding?"));
    EXPECT_EQ(LastProposal(TPromptKind::pkSaveFile), "") << "a named artwork is saved without a dialog";
    EXPECT_TRUE(ReadLayer() == blank) << "New left paint behind";
    EXPECT_EQ(UndoManager->UndoStack.Count(), 0);
    EXPECT_FALSE(Form->Logic().NeedPromptSave());
    EXPECT_TRUE(CurrentArtworkFile.FFilenameWithFullPath.empty());
    Shot("files_new.png");

    // Ctrl+O: nothing to save, the open dialog, the layer as it was saved, texel for texel.
    Prompts.Clear();
    Prompts.PushFiles({Dir / "a_01.qaw"});
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(Asked("Save artwork before proceeding?"));
    EXPECT_TRUE(SameAsSaved(ReadLayer(), second)) << "the opened layer differs from the saved one";
    EXPECT_EQ(CurrentArtworkFile.FileStatus, fsLoaded);
    EXPECT_EQ(fs::path(CurrentArtworkFile.FFilenameWithFullPath), Dir / "a_01.qaw");
    EXPECT_FALSE(Form->Logic().NeedPromptSave());
    Frame();
    Shot("files_opened.png");

    // The preview picture opens its artwork; a folder of the name beats the .qaw.
    ASSERT_TRUE(Form->ArtworkOps().LoadArtworkWithChecking((Dir / "a_01_preview.jpg").string(), false));
    EXPECT_TRUE(SameAsSaved(ReadLayer(), second));
    Form->ArtworkOps().LoadArtworkWithChecking((Dir / "a_01.qaw").string(), false);
    PaintStroke(0.5);
    WaitUntilReadyForKeys(); // the stroke's last frames are in the layer
    const TLayerTexels third = ReadLayer();
    Prompts.Clear();
    Prompts.PushFiles({Dir / "a_01.qaw"});
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); // save as: numbered again
    EXPECT_EQ(LastProposal(TPromptKind::pkSaveFile), "a_02.qaw");
    ASSERT_TRUE(SaveArtwork(Dir / "b", *Paper, true)); // the folder form of the third painting
    fs::copy_file(Dir / "a_01.qaw", Dir / "b.qaw");    // and a .qaw of the second beside it
    ASSERT_TRUE(Form->ArtworkOps().LoadArtworkWithChecking((Dir / "b.qaw").string(), false));
    EXPECT_TRUE(SameAsSaved(ReadLayer(), third)) << "the .qaw was opened although its folder exists";
}

// A save pressed while another file operation holds the files (an auto-save writing its copy lets
// the events run, and a key may come then) is not lost: it runs once the files are free.
TEST_F(FormMainFiles, ASavePressedWhileTheFilesAreBusyRunsOnceTheyAreFree) {
    PaintStroke(0.4);
    WaitUntilReadyForKeys();
    Prompts.PushFiles({Dir / "later.qaw"});
    FileIOManager.SetIsBusy(true);
    QTest::keyClick(Canvas, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::qWait(300);
    EXPECT_EQ(LastProposal(TPromptKind::pkSaveFile), "") << "the save ran while the files were busy";
    FileIOManager.SetIsBusy(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(Dir / "later.qaw"); }, 20000))
        << WindowState() << "\n" << ConsoleText();
    ZipManager.WaitForThread();
    EXPECT_FALSE(LastProposal(TPromptKind::pkSaveFile).empty());
}

// The artwork dialogs open in the folder of the last artwork, which comes back from "Files.cfg" after
// a restart; with none (or once it is gone) in the documents folder, never in the program's folder
// (the current one).
TEST_F(FormMainFiles, ArtworkDialogsStartInTheLastFolderElseInDocuments) {
    const fs::path docs = Dir / "Documents", work = Dir / "Work", program = Dir / "program";
    for (const fs::path& d : {docs, work, program})
        fs::create_directories(d);
    const std::string savedDocs = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    const fs::path savedCwd = fs::current_path();
    fs::current_path(program);
    auto lastDialog = [&](TPromptKind kind) {
        fs::path dir = "(none)";
        for (const TPromptRecord& r : Prompts.Records())
            if (r.Kind == kind) dir = r.InitialDir;
        return dir;
    };

    TLastUsed& last = Form->ArtworkOps().LastUsed;
    last = TLastUsed();
    PaintStroke(0.4);
    Prompts.PushFiles({work / "a.qaw"});
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(lastDialog(TPromptKind::pkSaveFile), docs) << "nothing used yet: the documents folder";
    ASSERT_TRUE(fs::exists(work / "a.qaw"));

    // A restart: the last folder is written at quit and read at start.
    const fs::path cfg = Dir / "Files.cfg";
    ASSERT_TRUE(last.SaveToFile(cfg));
    last = TLastUsed();
    last.LoadFromFile(cfg);
    Prompts.Clear();
    Prompts.PushCancel();
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(lastDialog(TPromptKind::pkOpenFile), work);

    // The folder was removed meanwhile: the documents folder again.
    fs::rename(work, Dir / "Moved");
    Prompts.Clear();
    Prompts.PushCancel();
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(lastDialog(TPromptKind::pkOpenFile), docs);

    fs::current_path(savedCwd);
    setenv("XDG_DOCUMENTS_DIR", savedDocs.c_str(), 1);
}

TEST_F(FormMainFiles, ADamagedFileIsRefusedWithItsMessageAndThePaintingStays) {
    PaintStroke(0.4);
    WaitUntilReadyForKeys(); // the stroke's last frames are in the layer
    const TLayerTexels painted = ReadLayer();
    std::ofstream(Dir / "bad.qaw", std::ios::binary) << std::string(300, 'x');
    Prompts.PushResult(mrNo); // discard: the open goes on
    Prompts.PushFiles({Dir / "bad.qaw"});
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(Asked("This file is damaged or not a Lumiwash artwork: bad.qaw"));
    EXPECT_FALSE(Sim->ArtworkLoading);
    EXPECT_TRUE(ReadLayer() == painted);
    EXPECT_TRUE(CurrentArtworkFile.FFilenameWithFullPath.empty()) << "Save must ask for a name";
    // The Discard was for an artwork that never came: the painting is as unsaved as before.
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
    // A file that is neither an artwork nor a picture: a clear message, nothing changed.
    std::ofstream(Dir / "notes.txt") << "hello";
    Prompts.Clear();
    EXPECT_FALSE(Form->ArtworkOps().LoadArtworkWithChecking((Dir / "notes.txt").string(), false));
    ASSERT_EQ(Prompts.Records().size(), 1u);
    // One sentence names the file, then the reason.
    EXPECT_EQ(Prompts.Records()[0].Text.rfind("Unable to load file notes.txt: ", 0), 0u)
        << Prompts.Records()[0].Text;
    EXPECT_GT(Prompts.Records()[0].Text.size(), std::string("Unable to load file notes.txt: ").size());
    EXPECT_TRUE(ReadLayer() == painted);
    Shot("files_refused.png");
}

// An artwork that checks out only on the surface (its information says every texture holds floats,
// its files hold the layers' own formats) is refused: the painting, its undo history, its name and
// its unsaved mark stay. A save into a folder that went away says so in plain words and keeps the
// name and the mark as well.
TEST_F(FormMainFiles, AFailedLoadOrSaveKeepsThePaintingItsNameAndItsHistory) {
    PaintStroke(0.35);
    Prompts.PushFiles({Dir / "kept.qaw"});
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(Dir / "kept.qaw")) << ConsoleText();
    ASSERT_TRUE(SaveArtwork(Dir / "df0", *Paper, true));
    {
        TIniFile ini(Dir / "df0" / "ArtworkInfoUTF8.ini");
        ini.WriteString("Main", "DataFormat", "0");
        ASSERT_TRUE(ini.UpdateFile());
    }
    // SaveArtwork named the folder; the window's artwork is kept.qaw, with unsaved strokes on it.
    CurrentArtworkFile.SetFilenameWithFullPath((Dir / "kept.qaw").string());
    CurrentArtworkFile.SetArtworkName((Dir / "kept").string());
    PaintStroke(0.6);
    WaitUntilReadyForKeys();
    const TLayerTexels painted = ReadLayer();
    const int undoSteps = UndoManager->UndoStack.Count();
    ASSERT_GT(undoSteps, 0);

    Prompts.Clear();
    EXPECT_FALSE(Form->ArtworkOps().LoadArtworkWithChecking((Dir / "df0").string(), false));
    EXPECT_TRUE(Asked("This file is damaged or not a Lumiwash artwork: df0")) << ConsoleText();
    EXPECT_TRUE(ReadLayer() == painted);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoSteps);
    EXPECT_EQ(fs::path(CurrentArtworkFile.FFilenameWithFullPath), Dir / "kept.qaw");
    EXPECT_EQ(CurrentArtworkFile.FArtworkName, "kept");
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
    Frame();
    Shot("failed-load-keeps-painting.png");

    // Save As into a folder deleted between the dialog and the save.
    Prompts.Clear();
    Prompts.PushFiles({Dir / "gone" / "b.qaw"});
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    std::string asked;
    for (const TPromptRecord& r : Prompts.Records())
        asked += r.Text + "\n";
    EXPECT_TRUE(Asked("The folder " + (Dir / "gone").string() + " does not exist.")) << asked << KeyState;
    EXPECT_FALSE(Asked("lwsave"));
    EXPECT_EQ(fs::path(CurrentArtworkFile.FFilenameWithFullPath), Dir / "kept.qaw");
    EXPECT_EQ(CurrentArtworkFile.FArtworkName, "kept");
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
    EXPECT_TRUE(Form->Action_Save_Artwork->isEnabled());
}

// What a painter reads when an artwork cannot be opened: one sentence naming the file and no
// question after it (no support page, no report), the reader's details in the usage log. Each row
// starts from what a user met: three lines of full paths ending in "Not a ZIP archive", or "Error
// reading ArtworkInfo.ini", each followed by "Visit the Support webpage...".
TEST_F(FormMainFiles, AnUnreadableArtworkGetsOneSentenceAndItsDetailsGoToTheUsageLog) {
    TModUserData usage(Dir / "Usage.log");
    TModUserData* savedUsage = ModUserData;
    ModUserData = &usage;
    struct TRestore {
        TModUserData* Saved;
        ~TRestore() { ModUserData = Saved; }
    } restore{savedUsage};
    // A package with no artwork information in it, packed as saves pack.
    fs::create_directories(Dir / "pkg");
    std::ofstream(Dir / "pkg" / "notes.txt") << "no artwork here";
    ZipManager.UseThread = false;
    ASSERT_TRUE(
        ZipManager.PackFolder(Dir / "pkg", (Dir / "noinfo.qaw").string(), true, false, nullptr, nullptr, {}));
    ZipManager.UseThread = true;
    struct TRow {
        const char* File;
        std::string Bytes;  // "" with Packed: the package made above
        const char* Detail; // what the usage log keeps
    };
    const TRow rows[] = {
        {"garbage.qaw", std::string(300, 'x'), "Error in zlib unpacking"},
        {"empty.qaw", "", "Error reading ArtworkInfo.ini"},
        {"noinfo.qaw", "", "Error reading ArtworkInfo.ini"},
    };
    std::ofstream(Dir / "garbage.qaw", std::ios::binary) << rows[0].Bytes;
    std::ofstream(Dir / "empty.qaw", std::ios::binary);
    PaintStroke(0.4);
    WaitUntilReadyForKeys();
    const TLayerTexels painted = ReadLayer();
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.File);
        Prompts.Clear();
        usage.UsageLog.FMessageLog.clear();
        EXPECT_FALSE(Form->ArtworkOps().LoadArtworkWithChecking((Dir / r.File).string(), false));
        ASSERT_EQ(Prompts.Records().size(), 1u) << "one box, no question after it";
        EXPECT_EQ(Prompts.Records()[0].Text,
                  std::string("This file is damaged or not a Lumiwash artwork: ") + r.File);
        const std::string logged =
            usage.UsageLog.FMessageLog.empty() ? "" : usage.UsageLog.FMessageLog.back();
        EXPECT_NE(logged.find((Dir / r.File).string()), std::string::npos) << logged;
        EXPECT_NE(logged.find(r.Detail), std::string::npos) << logged;
        EXPECT_TRUE(ReadLayer() == painted);
    }
}

// A save that wrote the artwork but not its preview (a full disk, here a folder in the preview's
// place) said nothing: now it says so, and the save stands.
TEST_F(FormMainFiles, ASaveWithoutItsPreviewSaysSoAndStands) {
    fs::create_directories(Dir / "p_preview.jpg" / "in the way");
    PaintStroke(0.4);
    Prompts.PushFiles({Dir / "p.qaw"});
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(Dir / "p.qaw")) << ConsoleText();
    EXPECT_TRUE(Asked("The artwork was saved, but its preview picture could not be written"))
        << ConsoleText();
    EXPECT_FALSE(Form->Logic().NeedPromptSave());
    EXPECT_EQ(fs::path(CurrentArtworkFile.FFilenameWithFullPath), Dir / "p.qaw");
    // With the way clear, the next save writes it and says nothing more.
    fs::remove_all(Dir / "p_preview.jpg");
    PaintStroke(0.6);
    Prompts.Clear();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(fs::is_regular_file(Dir / "p_preview.jpg"));
    EXPECT_TRUE(Prompts.Records().empty());
}

TEST_F(FormMainFiles, AnImportRunsThroughTheActionAsOneUndoStep) {
    const TLayerTexels blank = ReadLayer();
    QImage pic(64, 48, QImage::Format_RGBA8888);
    pic.fill(QColor(200, 30, 40, 255));
    ASSERT_TRUE(pic.save(QString::fromStdString((Dir / "pic.png").string())));
    Prompts.PushFiles({Dir / "pic.png"});
    Form->Action_Import_To_Artwork->trigger();
    EXPECT_TRUE(Prompts.Records().size() == 1u) << "an error was shown";
    EXPECT_TRUE(UndoManager->CanUndo());
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
    Shot("files_imported.png");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ReadLayer() == blank);
    EXPECT_FALSE(UndoManager->CanUndo());
}

// Quitting with Save into a folder that is gone: the reason in plain words, no error-report
// question (the user can mend it), then the choice to quit without saving; Cancel keeps the window
// and the painting unsaved.
TEST_F(FormMainFiles, AFailedSaveAtQuitTellsWhyAndOffersToQuitWithoutSaving) {
    PaintStroke(0.4);
    Prompts.PushResult(mrYes); // save first
    Prompts.PushFiles({Dir / "gone" / "q.qaw"});
    Prompts.PushResult(mrOk);     // the reason
    Prompts.PushResult(mrCancel); // quit without saving? no
    Form->close();
    EXPECT_TRUE(Asked("The folder " + (Dir / "gone").string() + " does not exist."));
    EXPECT_FALSE(Asked("Send error report?"));
    EXPECT_TRUE(Asked("Quit anyway and lose the changes made since the last save?"));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
}

TEST_F(FormMainFiles, ClosingWithUnsavedWorkAsksAndCancelKeepsTheWindow) {
    PaintStroke(0.4);
    Prompts.PushResult(mrCancel);
    Form->close();
    EXPECT_TRUE(Asked("Lumiwash is going to terminate."));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
}

// The picture reaches the active layer's settled paint and the canvas shows it upright: its top
// half (red) above the paper's centre, its bottom half (blue) below.
TEST_F(FormMainFiles, AnImportedPictureReachesTheActiveLayerAndShowsUpright) {
    const TDim2D d = Paper->PaintSimDimensons.GetDryMaskDim();
    QImage pic(d.Width / 2, d.Height / 2, QImage::Format_RGBA8888);
    pic.fill(QColor(200, 30, 40, 255));
    for (int y = pic.height() / 2; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixelColor(x, y, QColor(30, 40, 200, 255));
    ASSERT_TRUE(pic.save(QString::fromStdString((Dir / "big.png").string())));
    Prompts.PushFiles({Dir / "big.png"});
    Form->Action_Import_To_Artwork->trigger();
    EXPECT_EQ(Prompts.Records().size(), 1u) << "an error was shown";
    GL->MakeCurrent();
    TGLMatLibPingPong& dry = *Paper->LayerManager->ActiveMLPPSet().DryPaint;
    const std::vector<glm::vec4> t = test::ReadTexels(*dry.PingTex(dry.IndexOf("DryPaintMap")));
    // Texel row 0 is the paper's bottom: the picture's red top half lies in the upper rows.
    const glm::vec4 top = t[static_cast<size_t>(d.Height * 5 / 8) * d.Width + d.Width / 2];
    const glm::vec4 bottom = t[static_cast<size_t>(d.Height * 3 / 8) * d.Width + d.Width / 2];
    EXPECT_NEAR(top.r, 200.0f / 255.0f, 3.0f / 255.0f);
    EXPECT_NEAR(top.a, 1.0f, 3.0f / 255.0f);
    EXPECT_NEAR(bottom.b, 200.0f / 255.0f, 3.0f / 255.0f);
    Shot("files_imported_shown.png");
    const QImage shown = Form->ViewerImage();
    const int w = shown.width(), h = shown.height();
    const QColor above = shown.pixelColor(w / 2 + w / 16, h / 2 - h / 10);
    const QColor below = shown.pixelColor(w / 2 + w / 16, h / 2 + h / 10);
    EXPECT_GT(above.red(), above.blue() + 80) << "red above the centre";
    EXPECT_GT(below.blue(), below.red() + 80) << "blue below the centre";
}

} // namespace lw

namespace lw {
namespace {

QString ArtifactFile(const char* name) {
    return QString::fromStdString((Artifacts() / name).string());
}

// With the progress dialog as the file-IO manager's reporter (as the program starts it): a save from
// the window shows the dialog over it while it runs and closes it after; Abort pressed during a save
// leaves neither the artwork nor its preview, reports the abort and keeps the work marked unsaved.
TEST_F(FormMainFiles, SavingShowsTheProgressDialogAndAbortLeavesNoFile) {
    GL->MakeCurrent();
    auto progressDialog = std::make_unique<TDialogProgressReporter>(Form.get());
    progressDialog->RestoreContext = [this] { GL->MakeCurrent(); };
    FileIOManager.Init(
        nullptr, nullptr, [this] { return GL.get(); }, std::move(progressDialog));
    struct TDone {
        ~TDone() { FileIOManager.Done(); }
    } done;
    auto* reporter = dynamic_cast<TDialogProgressReporter*>(FileIOManager.DialogProgress);
    ASSERT_NE(reporter, nullptr);
    TDialogProgress& d = *reporter->Dialog();
    PaintStroke(0.4);

    // The dialog is looked at from inside its own event pumping, i.e. while the save runs.
    QTimer watch;
    watch.setInterval(0);
    std::function<void()> onTick;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (onTick && FileIOManager.IsBusy() && d.isVisible()) onTick();
    });
    watch.start();
    bool seen = false;
    onTick = [&] {
        if (seen || !d.MainMessage().contains("Saving")) return;
        seen = true;
        d.grab().save(ArtifactFile("progress_saving_dialog.png"));
        QGuiApplication::primaryScreen()->grabWindow(0).save(ArtifactFile("progress_saving_screen.png"));
    };
    Prompts.PushFiles({Dir / "p.qaw"});
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(seen) << "no dialog while saving";
    EXPECT_TRUE(fs::exists(Dir / "p.qaw")) << ConsoleText();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(Form->Logic().NeedPromptSave());

    PaintStroke(0.6);
    int clicks = 0;
    onTick = [&] {
        if (d.MainMessage().contains("Saving") && clicks++ == 0) d.ButtonAbort()->click();
    };
    Prompts.Clear();
    Prompts.PushFiles({Dir / "q.qaw"});
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    watch.stop();
    EXPECT_GT(clicks, 0);
    EXPECT_FALSE(fs::exists(Dir / "q.qaw"));
    EXPECT_FALSE(fs::exists(Dir / "q_preview.jpg"));
    EXPECT_TRUE(Asked("Aborted by the user"));
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(FileIOManager.IsBusy());

    // Opening shows it as well.
    bool loading = false;
    onTick = [&] { loading = true; };
    Prompts.Clear();
    Prompts.PushResult(mrNo); // the unsaved work is dropped
    Prompts.PushFiles({Dir / "p.qaw"});
    watch.start();
    Key(Qt::Key_O, Qt::ControlModifier);
    watch.stop();
    EXPECT_TRUE(loading) << "no dialog while opening";
    EXPECT_EQ(CurrentArtworkFile.FileStatus, fsLoaded);
    EXPECT_FALSE(d.isVisible());
}

} // namespace
} // namespace lw
