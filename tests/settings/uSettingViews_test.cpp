// Views of a setting (the widgets bound to it) hear of every write, silent ones included, and of
// range and enabled changes, before the change handlers run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uSettingsModel.h"

using namespace lw;

TEST(SettingViews, EveryChangeOfStateIsToldBeforeTheHandlers) {
    TSettingsModel m;
    const TSettingId id = TSettingsCtl::FrameSlider_wetDarkening;
    std::vector<std::string> log;
    const int view =
        m.OnViewChange(id, [&](TSettingId) { log.push_back("view " + std::to_string(m.Float(id))); });
    m.OnChange(id, [&](TSettingId) { log.push_back("handler"); });
    m.SetValue(id, 0.5);
    m.SetValue(id, 0.5); // no change: the view hears of it, no handler runs
    m.SetValueSilently(id, 0.25);
    m.SetRange(id, 0, 0.125); // clamps: the handler runs too
    m.SetEnabled(id, false);
    m.SetEnabled(id, false); // nothing changes
    const std::vector<std::string> expected = {
        "view 0.500000", "handler", "view 0.500000", "view 0.250000",
        "view 0.125000", "handler", "view 0.125000",
    };
    EXPECT_EQ(log, expected);
    m.Unsubscribe(view);
    log.clear();
    m.SetValue(id, 0);
    EXPECT_EQ(log, std::vector<std::string>{"handler"});
}
