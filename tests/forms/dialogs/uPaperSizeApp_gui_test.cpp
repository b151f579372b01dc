// The paper size dialog on the real main window and painting: "Change Dimensions" on a painted
// paper shows the old painting inside the new paper (screenshot build/artifacts/
// paper-size-dialog.png), OK expands the paper and undo gives the old size back; Ctrl+N at the
// current size clears without a crop.
#include "SettingsWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolButton>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include <QTimer>

#include "ModalHelpers.h"
#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uDialogSetPaperSize.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFrPaperOp.h"
#include "uMainWindow.h"
#include "uPaper.h"
#include "uPaperShape.h"
#include "uPrompter.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSystemInfo.h"
#include "uThumbMoisture.h"
#include "uUndoManager.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

class PaperSizeApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Panel->HotkeyToggleForm(mtPaperOp);
        Events();
        Page = qobject_cast<TFrPaperOp*>(Panel->Frame(mtPaperOp));
        ASSERT_NE(Page, nullptr);
        // An 8 x 6 unit paper through the paper's own event, as a preset or a loaded artwork sets it.
        GL->MakeCurrent();
        Paper->PaintSimDimensons.Assign(512, 384, 1, 4, 4, 4.0f);
        Paper->ApplyPaintSimDimensons();
        Form->activateWindow();
        Canvas->setFocus();
        Events();
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    void TearDown() override {
        Panel.reset();
        ThumbMoistureProxy.Reset();
        ThumbMoistureProxy.Host = {};
        DialogSetPaperSizeHost = {};
        TSettingsWindowFixture::TearDown();
    }
    void Events() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    void Paint() {
        const QPoint c = Canvas->rect().center();
        Drag(c + QPoint(-120, -40), c + QPoint(120, 40), 24);
        Drag(c + QPoint(-120, 40), c + QPoint(120, -40), 24);
        for (int i = 0; i < 30; ++i)
            Frame();
    }

    TFrPaperOp* Page = nullptr;
};

TEST_F(PaperSizeApp, ChangeDimensionsExpandsAPaintedPaperAndUndoGivesTheOldSizeBack) {
    EXPECT_EQ(Page->PaperSizeW()->text(), "8");
    EXPECT_EQ(Page->PaperSizeH()->text(), "6");
    EXPECT_TRUE(ConsoleHas("Setting paper to 8 x 6 units"));
    Paint();
    ASSERT_TRUE(Paper->HasContent());
    const TLayerTexels before = ReadLayer();
    Shot("paper-size-before.png");

    QElapsedTimer opening;
    double openMs = -1;
    bool sawPainting = false;
    // The dialog's after-show step (the thumbnail) runs in its own loop: the script waits for it there.
    auto whenShown = [](QWidget* w, std::function<void(TDialogSetPaperSize&)> F) {
        auto* d = qobject_cast<TDialogSetPaperSize*>(w);
        ASSERT_NE(d, nullptr);
        auto* t = new QTimer(d);
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, d, [t, d, F] {
            if (!d->AfterShowDone()) return;
            t->stop();
            F(*d);
        });
        t->start();
    };
    test::WhenModal([&](QWidget* w) { whenShown(w, [&](TDialogSetPaperSize& dialog) {
        TDialogSetPaperSize* d = &dialog;
        openMs = double(opening.nsecsElapsed()) / 1e6;
        EXPECT_TRUE(d->HasThumbnail());
        EXPECT_EQ(d->ComboBox_Width->currentText(), "8");
        // Two units more on the left, one on the right and one on top.
        d->SetLeftDelta(2);
        d->SetRightDelta(1);
        d->SetTopDelta(1);
        QCoreApplication::processEvents();
        const QImage shot = d->grab().toImage();
        shot.save(QString::fromStdString((Artifacts() / "paper-size-dialog.png").string()));
        // The old painting sits in the old paper's place: some of it is darker than the sheet.
        const QImage preview = d->PaintBox32->grab().toImage();
        const QRect sheet = d->PaintBox32->SheetRect();
        const double s = double(sheet.height()) / 7;
        const QRect old(sheet.left() + int(2 * s) + 2, sheet.top() + int(s) + 2, int(8 * s) - 4, int(6 * s) - 4);
        int tinted = 0;
        for (int y = old.top(); y < old.bottom(); y += 2)
            for (int x = old.left(); x < old.right(); x += 2) {
                const QColor c = preview.pixelColor(x, y);
                if (c.value() < 200) ++tinted; // darker than the sheet and the old paper's tint
            }
        sawPainting = tinted > 20;
        d->OKBtn->click();
    }); });
    opening.start();
    Page->Button("Button_Change_Paper_Size")->click();
    Events();
    std::printf("paper size dialog opened (thumbnail included) in %.1f ms\n", openMs);
    EXPECT_TRUE(sawPainting);
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{704, 448}));
    EXPECT_EQ(Page->PaperSizeW()->text(), "11");
    EXPECT_EQ(Page->PaperSizeH()->text(), "7");
    for (int i = 0; i < 10; ++i)
        Frame();
    Shot("paper-size-expanded.png");
    ASSERT_TRUE(UndoManager && UndoManager->CanUndo());
    EXPECT_TRUE(Form->Logic().UserUndo());
    Events();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{512, 384}));
    EXPECT_EQ(Page->PaperSizeW()->text(), "8");
    const TLayerTexels after = ReadLayer();
    ASSERT_EQ(after.Width, before.Width);
    ASSERT_EQ(after.Height, before.Height);
    Shot("paper-size-undone.png");
}

TEST_F(PaperSizeApp, NewArtworkAtTheCurrentSizeClearsWithoutACrop) {
    Paint();
    ASSERT_TRUE(Paper->HasContent());
    TScriptedPrompter prompts;
    TScopedPrompter scope(prompts);
    prompts.PushResult(mrNo); // discard the unsaved painting
    bool newPaperMode = false;
    test::WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<TDialogSetPaperSize*>(w);
        ASSERT_NE(d, nullptr);
        newPaperMode = d->NewPaperMode();
        d->OKBtn->click();
    });
    console.Clear();
    Form->ActionNew->trigger();
    Events();
    EXPECT_TRUE(newPaperMode);
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{512, 384}));
    EXPECT_FALSE(ConsoleHas("Setting paper to"));
    EXPECT_FALSE(Paper->HasContent());
    ASSERT_FALSE(prompts.Records().empty());
    EXPECT_EQ(prompts.Records()[0].MsgKind, TMsgKind::mkConfirmation);
}

// Opening an artwork of another size goes through the main window's paper change: on a GPU that
// needs it, the large-paper warning (two sentences) and undo level 0; then the paper's own size
// path, so the panel shows the artwork's size and the paper's size factors follow.
TEST_F(PaperSizeApp, OpeningAnArtworkOfAnotherSizeWarnsOnAWeakGPUAndThePanelFollows) {
    BindArtworkFiles(*Sim);
    const fs::path dir = fs::temp_directory_path() / ("lw_papersize_open_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    GL->MakeCurrent();
    Paper->PaintSimDimensons.Assign(768, 768, 1, 4, 4, 4.0f);
    Paper->ApplyPaintSimDimensons();
    Paint();
    ASSERT_TRUE(SaveArtwork(dir / "square", *Paper, true));
    Paper->PaintSimDimensons.Assign(512, 384, 1, 4, 4, 4.0f);
    Paper->ApplyPaintSimDimensons();
    Events();
    ASSERT_EQ(Page->PaperSizeW()->text(), "8");

    TScriptedPrompter prompts;
    TScopedPrompter scope(prompts);
    const bool warnWas = SystemInfo.GPUInfo.NeedWarnUserOfPaperSize;
    SystemInfo.GPUInfo.NeedWarnUserOfPaperSize = true;
    console.Clear();
    const bool loaded = Form->ArtworkOps().LoadArtworkWithChecking((dir / "square").string(), false);
    SystemInfo.GPUInfo.NeedWarnUserOfPaperSize = warnWas;
    Events();
    fs::remove_all(dir);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{768, 768}));
    EXPECT_EQ(Page->PaperSizeW()->text(), "12");
    EXPECT_EQ(Page->PaperSizeH()->text(), "12");
    EXPECT_TRUE(ConsoleHas("Setting paper to 12 x 12 units")) << "the panel's size path was bypassed";
    EXPECT_FLOAT_EQ(Paper->SizeFactorForStreak(), 768.0f / 512.0f);
    ASSERT_EQ(prompts.Records().size(), 1u);
    EXPECT_EQ(prompts.Records()[0].MsgKind, TMsgKind::mkWarning);
    EXPECT_NE(prompts.Records()[0].Text.find("12 x 12 units or larger correctly. We have to set undo level to zero"),
              std::string::npos)
        << prompts.Records()[0].Text;
    EXPECT_EQ(Sim->Settings.Index(TSettingsCtl::ComboBox_UndoLevel), 1) << "undo level \"0\"";
    EXPECT_TRUE(Paper->HasContent()) << "the artwork's paint was lost";
}

} // namespace
} // namespace lw
