// The main window with its settings window and its settle overlay bound, as the program binds them:
// the fixture of the tests that drive the automatic settler. Each test's settings live in a folder of
// its own under the tests' home.
#pragma once

#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>

#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "uFormHUDSettlePaint.h"
#include "uFormHUDSettlePaintBinding.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFormSettingsStorages.h"

namespace lw {

class TSettleOverlayFixture : public TMainWindowFixture {
protected:
    explicit TSettleOverlayFixture(std::string folderName) : FFolderName(std::move(folderName)) {}
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Folder = test::TempHome() / FFolderName;
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Panel = std::make_unique<TFormSettings>(&Settings);
        Panel->SettingsFileExistedAtStart = false;
        Storages = BindSettingsWindowStorages(*Panel, Settings, Folder);
        BindSettingsWindow(*Form, *Panel, *Sim);
        ASSERT_TRUE(Panel->Init());
        Overlay = std::make_unique<TFormHUDSettlePaint>();
        Binding = BindSettleOverlay(*Form, *Panel, *Sim, *Overlay);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    void TearDown() override {
        Binding.reset();
        Overlay.reset();
        Panel.reset();
        Storages.reset();
        TMainWindowFixture::TearDown();
    }

    std::filesystem::path Folder;
    std::unique_ptr<TFormSettings> Panel;
    std::shared_ptr<void> Storages, Binding;
    std::unique_ptr<TFormHUDSettlePaint> Overlay;

private:
    std::string FFolderName;
};

} // namespace lw
