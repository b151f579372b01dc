// The export dialog's preview shows the artwork the right way up: a stroke near the top of the
// paper shows near the top of the preview, as in the written PNG (screenshot
// build/artifacts/export-preview.png). Rows of the preview picture are compared with the rows of
// the writer's output for the same choices.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "MainWindowFixture.h"
#include "uArtworkExport.h"
#include "uArtworkOps.h"
#include "uDialogSnapshot.h"
#include "uDialogSnapshotBinding.h"
#include "uDialogSnapshotReady.h"
#include "uFileIO.h"
#include "uIniFile.h"
#include "uSnapshotter.h"

namespace lw {
namespace {

class ExportPreview : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Snapshotter.Init(Sim.get());
        Dir = fs::temp_directory_path() / ("lw_export_preview_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Ini = std::make_unique<TIniFile>(Dir / "L_extra.cfg");
        BindSnapshotExport(*Form, nullptr, Ini.get());
        CurrentArtworkFile.InitAsNewArtworkFile();
        CurrentArtworkFile.FArtworkName = "a";
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    void TearDown() override {
        DialogSnapshotHost = {};
        Snapshotter.Init(nullptr);
        if (!Dir.empty()) fs::remove_all(Dir);
        TMainWindowFixture::TearDown();
    }
    // Per band of rows (top to bottom): the share of dark pixels.
    static std::vector<double> DarkRows(const QImage& img, const QRect& r, int bands) {
        std::vector<double> out(static_cast<size_t>(bands), 0.0);
        std::vector<int> count(static_cast<size_t>(bands), 0);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const size_t b = static_cast<size_t>((y - r.top()) * bands / r.height());
                ++count[b];
                if (qGray(img.pixel(x, y)) < 200) out[b] += 1.0;
            }
        for (size_t b = 0; b < out.size(); ++b)
            out[b] = count[b] ? out[b] / count[b] : 0.0;
        return out;
    }
    static size_t Darkest(const std::vector<double>& v) {
        return static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin());
    }
    fs::path Dir;
    std::unique_ptr<TIniFile> Ini;
};

} // namespace

TEST_F(ExportPreview, ThePreviewIsTheRightWayUp) {
    struct Case {
        const char* name;
        double y; // the stroke's height on the canvas, as a share of it
    };
    const Case cases[] = {{"a stroke near the top", 0.2}, {"a stroke near the bottom", 0.8}};
    const int bands = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = Canvas->width(), h = Canvas->height();
        Drag(QPoint(w * 3 / 10, int(h * c.y)), QPoint(w * 7 / 10, int(h * c.y)), 20);
        GL->MakeCurrent();
        Form->Action_DryCompletely->trigger();
        for (int i = 0; i < 10; ++i)
            Frame();
        std::vector<double> preview;
        TSnapshotParams chosen;
        DialogSnapshotHost.RunModal = [&](TDialogSnapshot& d) {
            d.show();
            for (int i = 0; i < 1000 && d.PreviewRenders() == 0; ++i)
                QTest::qWait(5);
            QTest::qWait(30);
            const QImage view = d.GLSceneViewer_Thumb->grab().toImage();
            const QRect pic = d.PictureRect().adjusted(2, 2, -2, -2);
            preview = DarkRows(view, pic, bands);
            if (&c == cases)
                d.grab().save(QString::fromStdString((Artifacts() / "export-preview.png").string()));
            chosen = d.GetSnapshotParams();
            return 0; // cancel
        };
        Form->Action_Export_Snapshot->trigger();
        ASSERT_EQ(preview.size(), size_t(bands));
        // The writer's output for the same choices: its darkest band is the preview's.
        GL->MakeCurrent();
        const std::string file = (Dir / "reference.png").string();
        ASSERT_EQ(
            SaveArtworkSnapshotToFile(file, ftPNG, chosen.OutputDim, chosen.AsOutputParam(), false, nullptr),
            srSuccess);
        const QImage written(QString::fromStdString(file));
        ASSERT_FALSE(written.isNull());
        const std::vector<double> truth = DarkRows(written, written.rect(), bands);
        EXPECT_EQ(Darkest(preview), Darkest(truth)) << "the preview's paint sits in another band of rows";
        if (c.y < 0.5)
            EXPECT_LE(Darkest(truth), 1u) << "the stroke in the written file";
        else
            EXPECT_GE(Darkest(truth), 3u) << "the stroke in the written file";
        // The next case starts from a blank paper.
        Form->Action_Clear_Artwork->trigger();
        for (int i = 0; i < 5; ++i)
            Frame();
    }
}

} // namespace lw
