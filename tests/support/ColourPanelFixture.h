#pragma once
// The colour panel in the running main window under Xvfb, for the colour tests: the control panel
// with the colour panel bound as the program binds it, the canvas picture, the pointer over the
// canvas and the mean colour of what a stroke changed. A fixture that names OwnConfig (in its
// constructor) keeps the panel's preset files in a fresh folder of its own for the test.
#include <unistd.h>

#include <QCursor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "../forms/MainWindowFixture.h"
#include "uCommon.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"

namespace lw {

// A mean colour in 0..255 per channel over Count pixels.
struct TMean {
    double R = 0, G = 0, B = 0;
    int Count = 0;
    double Hue() const {
        const double mx = std::max({R, G, B}), mn = std::min({R, G, B});
        if (mx - mn < 1e-9) return 0;
        double h;
        if (mx == R)
            h = 60 * (G - B) / (mx - mn);
        else if (mx == G)
            h = 60 * (B - R) / (mx - mn) + 120;
        else
            h = 60 * (R - G) / (mx - mn) + 240;
        return h < 0 ? h + 360 : h;
    }
};

// The mean colour of the pixels in rows [y0, y1) that differ clearly from the picture before.
inline TMean ChangedMean(const QImage& before, const QImage& after, int y0, int y1) {
    TMean m;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30)
                continue;
            m.R += b.red();
            m.G += b.green();
            m.B += b.blue();
            ++m.Count;
        }
    if (m.Count) m.R /= m.Count, m.G /= m.Count, m.B /= m.Count;
    return m;
}

// Degrees between two hues, the short way round.
inline double HueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

class TColourPanelFixture : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (OwnConfig) {
            SavedPaths = GlobalPaths;
            Config = fs::temp_directory_path() / (std::string(OwnConfig) + "-" + std::to_string(::getpid()));
            fs::remove_all(Config);
            fs::create_directories(Config / "Config");
            GlobalPaths.INIFileCustomPath = (Config / "Config").string() + "/";
            GlobalPaths.DefaultPath = (Config / "Default").string() + "/";
        }
        MakePanel();
    }
    // The control panel with the colour panel bound to the main window (again after a reset).
    void MakePanel() {
        SettingsForm = std::make_unique<TFormSettings>(&Settings);
        BindColorPanel(*Form, *SettingsForm, *Sim, Settings);
        ASSERT_TRUE(SettingsForm->Init());
        Panel = static_cast<TFrColors*>(SettingsForm->Frame(mtColors));
        Panel->Host.ShowInformation = [](const std::string&, const std::string&) {};
    }
    void TearDown() override {
        SettingsForm.reset();
        if (OwnConfig && !Config.empty()) {
            GlobalPaths = SavedPaths;
            fs::remove_all(Config);
        }
        TMainWindowFixture::TearDown();
    }
    // The canvas as the viewer paints it now.
    QImage Viewer() {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        return Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
    }
    void PointerOverCanvas() {
        QCursor::setPos(Canvas->mapToGlobal(QPoint(Canvas->width() / 2, Canvas->height() / 2)));
        QApplication::processEvents();
    }

    const char* OwnConfig = nullptr; // the folder's name start, or none: the shared folders
    std::unique_ptr<TFormSettings> SettingsForm;
    TFrColors* Panel = nullptr;
    TGlobalPaths SavedPaths;
    fs::path Config;
};

} // namespace lw
