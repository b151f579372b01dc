#pragma once
// The main window with the settings window as start-up makes it: bound to the main window, initialised
// on a first run and shown beside it. Closed before the main window goes.
#include <memory>

#include "MainWindowFixture.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"

namespace lw {

class TSettingsWindowFixture : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Panel = std::make_unique<TFormSettings>(&Settings);
        Panel->SettingsFileExistedAtStart = false;
        BindSettingsWindow(*Form, *Panel, *Sim);
        ASSERT_TRUE(Panel->Init());
        ShowSettingsBesideMain(*Form, *Panel, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get(), 20000));
    }
    void TearDown() override {
        Panel.reset();
        TMainWindowFixture::TearDown();
    }
    std::unique_ptr<TFormSettings> Panel;
};

} // namespace lw
