// The preset frame on screen (Xvfb): the options menu, the quick-access list's keys, clicks, drag
// and in-place rename, each followed by the preset manager and the combo box.
#include "uFrameProfileManager.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uSettingsModel.h"

#include "QtTestApp.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <map>

namespace lw {
namespace {

namespace fs = std::filesystem;

class TFakePanel : public TProfileStorage {
public:
    std::map<std::string, std::string> Values{{"Size", "0"}};
    std::vector<std::pair<std::string, std::string>> SaveValues() const override {
        return {Values.begin(), Values.end()};
    }
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override {
        for (auto& [k, v] : Values)
            if (auto s = read(k)) v = *s;
    }
};

fs::path ArtifactFolder() {
    std::error_code ec;
    const auto self = fs::read_symlink("/proc/self/exe", ec);
    auto dir = self.parent_path().parent_path() / "artifacts";
    fs::create_directories(dir, ec);
    return dir;
}

class FrameProfileManagerGui : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Config = test::TempHome() / "frame" / info->name();
        fs::remove_all(Config);
        fs::create_directories(Config);
        std::ofstream f(Config / "Brush.cfg");
        f << "[Main]\nProfile Count=4\nProfile Last Used=0\n";
        for (int i = 0; i < 4; ++i)
            f << "[Profile " << i << "]\nName=" << char('A' + i) << "\nSize=" << 10 + i << "\n";
        f.close();
        Manager.Init("Brush", Config, "", "", false);
        Manager.InitialRestoreProfiles(&Panel, nullptr, true, true);
        Frame = std::make_unique<TFrameProfileManager>(Manager);
        Frame->SetQuickAccessRowCount(6);
        Frame->resize(260, Frame->height());
        Frame->show();
        Pump();
    }

    static void Pump() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    std::vector<std::string> ListNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < Frame->VSTQuickAccess->count(); ++i)
            out.push_back(Frame->VSTQuickAccess->item(i)->text().toStdString());
        return out;
    }

    QPoint RowPoint(int row, double fraction = 0.5) const {
        const QRect r = Frame->VSTQuickAccess->visualItemRect(Frame->VSTQuickAccess->item(row));
        return QPoint(r.center().x(), r.top() + static_cast<int>(r.height() * fraction));
    }

    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QWidget* vp = Frame->VSTQuickAccess->viewport();
        QMouseEvent e(type, pos, vp->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
        Pump();
    }

    void Key(int key) {
        QWidget* list = Frame->VSTQuickAccess;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(list, &release);
        Pump();
    }

    // The model, the combo box and the list agree on names and selection.
    void ExpectInStep(const std::vector<std::string>& names, const std::string& selected) {
        EXPECT_EQ(Manager.ProfileNames(), names);
        EXPECT_EQ(ListNames(), names);
        EXPECT_EQ(Manager.GetProfileName(), selected);
        EXPECT_EQ(Frame->CBProfile->currentText().toStdString(), selected);
        EXPECT_EQ(Frame->VSTQuickAccess->currentItem()->text().toStdString(), selected);
    }

    fs::path Config;
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
    TFakePanel Panel;
    TProfileManager Manager{"FrTest"};
    std::unique_ptr<TFrameProfileManager> Frame;
};

TEST_F(FrameProfileManagerGui, MenuStatesAndMovesFollowTheSelection) {
    ExpectInStep({"A", "B", "C", "D"}, "A");
    EXPECT_TRUE(Frame->BtnSave->isHidden()); // presets save themselves
    Frame->PopMenuProfile->popup(Frame->mapToGlobal(QPoint(Frame->width() - 10, 20)));
    Pump();
    EXPECT_FALSE(Frame->ItemUp1->isEnabled());
    EXPECT_TRUE(Frame->ItemDown1->isEnabled());
    EXPECT_FALSE(Frame->FactoryReset1->isVisible()); // no factory folder given
    Frame->window()->grab().save(
        QString::fromStdString((ArtifactFolder() / "profile_frame_menu.png").string()));
    Frame->PopMenuProfile->grab().save(
        QString::fromStdString((ArtifactFolder() / "profile_menu.png").string()));
    Frame->ItemDown1->trigger();
    Frame->PopMenuProfile->hide();
    Pump();
    ExpectInStep({"B", "A", "C", "D"}, "A");
    Frame->UpdateMenuStates();
    EXPECT_TRUE(Frame->ItemUp1->isEnabled());

    // The combo box chooses like the user does.
    Frame->CBProfile->activated(3);
    Pump();
    ExpectInStep({"B", "A", "C", "D"}, "D");
    EXPECT_EQ(Panel.Values["Size"], "13");

    // Without automatic saving the Save button shows and writes the selected preset.
    Frame->SetAutoSaveProfile(false);
    EXPECT_FALSE(Frame->BtnSave->isHidden());
    Panel.Values["Size"] = "77";
    Frame->BtnSave->click();
    EXPECT_EQ(TIniFile(Config / "Brush.cfg").ReadString("Profile 3", "Size", ""), "77");

    // The switch enables the frame's controls.
    int switched = 0;
    Frame->OnSwitchChange = [&] { ++switched; };
    Frame->SetUseSwitch(true);
    Frame->SetSwitchIsOn(false);
    EXPECT_FALSE(Frame->CBProfile->isEnabled());
    EXPECT_FALSE(Frame->VSTQuickAccess->isEnabled());
    Frame->SetSwitchIsOn(true);
    EXPECT_TRUE(Frame->CBProfile->isEnabled());
    EXPECT_EQ(switched, 2);
}

TEST_F(FrameProfileManagerGui, KeysChooseAddAndDeleteInTheQuickAccessList) {
    Frame->VSTQuickAccess->setFocus();
    Key(Qt::Key_Down);
    ExpectInStep({"A", "B", "C", "D"}, "B");
    EXPECT_EQ(Panel.Values["Size"], "11");
    Key(Qt::Key_End);
    ExpectInStep({"A", "B", "C", "D"}, "D");

    Prompts.PushText("Inserted");
    Key(Qt::Key_Insert);
    ExpectInStep({"Inserted", "A", "B", "C", "D"}, "Inserted");

    Prompts.PushResult(mrYes);
    Key(Qt::Key_Delete);
    ExpectInStep({"A", "B", "C", "D"}, "A");
    EXPECT_EQ(Panel.Values["Size"], "10");
}

TEST_F(FrameProfileManagerGui, ClickDragAndInPlaceRenameReorderAndSelect) {
    Mouse(QEvent::MouseButtonPress, RowPoint(2), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, RowPoint(2), Qt::NoButton);
    ExpectInStep({"A", "B", "C", "D"}, "C");

    // A onto the lower half of C: A goes after C.
    Mouse(QEvent::MouseButtonPress, RowPoint(0), Qt::LeftButton);
    Mouse(QEvent::MouseMove, RowPoint(1), Qt::LeftButton);
    Mouse(QEvent::MouseMove, RowPoint(2, 0.8), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, RowPoint(2, 0.8), Qt::NoButton);
    ExpectInStep({"B", "C", "A", "D"}, "A");
    EXPECT_TRUE(Frame->VSTQuickAccess->JustMovedNode());
    EXPECT_EQ(Panel.Values["Size"], "10");

    // Dropping right after itself changes nothing.
    Mouse(QEvent::MouseButtonPress, RowPoint(0), Qt::LeftButton);
    Mouse(QEvent::MouseMove, RowPoint(1, 0.2), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, RowPoint(1, 0.2), Qt::NoButton);
    ExpectInStep({"B", "C", "A", "D"}, "A");

    // A long press switches touch input to dragging until the pointer leaves the list.
    emit Frame->VSTQuickAccess->customContextMenuRequested(RowPoint(1));
    EXPECT_TRUE(Frame->QucikAccessTouchDragDrop());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Frame->VSTQuickAccess, &leave);
    EXPECT_FALSE(Frame->QucikAccessTouchDragDrop());

    Frame->VSTQuickAccess->item(3)->setText("Dee");
    Pump();
    ExpectInStep({"B", "C", "A", "Dee"}, "Dee");
    // A taken name is refused and the node shows the old one again.
    Frame->VSTQuickAccess->item(3)->setText("B");
    Pump();
    ExpectInStep({"B", "C", "A", "Dee"}, "Dee");
    Frame->grab().save(QString::fromStdString((ArtifactFolder() / "profile_frame.png").string()));
}

// Thumbnails wider than tall (the panels' 64 x 16 strips) show at their own size in the combo box
// and the quick-access list, not squeezed into a square icon: the strip's blue half is as wide as
// drawn. Screenshot: build/artifacts/preset_thumbnails.png.
TEST_F(FrameProfileManagerGui, ThumbnailsShowAtTheirOwnSize) {
    QPixmap strip(64, 16);
    strip.fill(Qt::red);
    {
        QPainter p(&strip);
        p.fillRect(32, 0, 32, 16, Qt::blue);
    }
    Frame->SetThumbnailImageList(std::vector<QIcon>(4, QIcon(strip)));
    Frame->resize(300, Frame->height());
    Pump();
    // Columns of the widget's picture holding the strip's blue.
    auto blueColumns = [](const QImage& img) {
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y) {
                const QColor c = img.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 60 && c.green() < 60) {
                    ++n;
                    break;
                }
            }
        return n;
    };
    EXPECT_EQ(blueColumns(Frame->CBProfile->grab().toImage()), 32);
    const QImage list = Frame->VSTQuickAccess->viewport()->grab().toImage();
    EXPECT_EQ(blueColumns(list), 32);
    Frame->grab().save(QString::fromStdString((ArtifactFolder() / "preset_thumbnails.png").string()));
    // Without thumbnails the neutral icon takes its small square again.
    Frame->SetThumbnailImageList({});
    EXPECT_EQ(Frame->CBProfile->iconSize().width(), Frame->CBProfile->iconSize().height());
}

// An edit of the panel shows on the frame within a moment (the box in italics, Revert shown and
// enabled in the menu); Revert puts the preset's values back and the marks go.
TEST_F(FrameProfileManagerGui, AnEditShowsTheRevertButtonWhichPutsThePresetBack) {
    ASSERT_EQ(Manager.GetProfileName(), "A");
    EXPECT_FALSE(Frame->BtnRevert->isVisible());
    EXPECT_FALSE(Frame->CBProfile->font().italic());
    Panel.Values["Size"] = "99";
    // The frame looks by itself while it shows: wait for it, with a bound.
    for (int i = 0; i < 200 && !Frame->BtnRevert->isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(Frame->BtnRevert->isVisible());
    EXPECT_TRUE(Frame->ShowsModified());
    EXPECT_TRUE(Frame->CBProfile->font().italic());
    EXPECT_NE(Frame->CBProfile->toolTip().indexOf("Modified"), -1);
    // Beside it, the box of the panel's width still has room for a long preset name.
    {
        QComboBox& box = *Frame->CBProfile;
        QStyleOptionComboBox opt;
        opt.initFrom(&box);
        opt.rect = box.rect();
        const int field = box.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &box).width();
        EXPECT_GE(field - box.iconSize().width() - 4, QFontMetrics(box.font()).horizontalAdvance("Ultramarine"));
    }
    Frame->UpdateMenuStates();
    EXPECT_TRUE(Frame->Revert1->isEnabled());
    Frame->grab().save(QString::fromStdString((ArtifactFolder() / "preset_modified.png").string()));
    Frame->BtnRevert->click();
    Pump();
    EXPECT_EQ(Panel.Values["Size"], "10");
    EXPECT_FALSE(Frame->BtnRevert->isVisible());
    EXPECT_FALSE(Frame->CBProfile->font().italic());
    EXPECT_FALSE(Frame->Revert1->isEnabled());
    EXPECT_EQ(Manager.GetProfileName(), "A");
}

TEST(ProfileFramesGui, TheSettingsWindowShowsOneFrameForEachKindOnTheFactorySets) {
    test::QtApp();
    TScriptedPrompter prompts;
    TScopedPrompter scope(prompts);
    const fs::path config = test::TempHome() / "frames" / "Config";
    fs::remove_all(config.parent_path());
    std::error_code ec;
    const fs::path defaults =
        fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "Default";
    ASSERT_TRUE(fs::is_regular_file(defaults / "Paper.cfg")) << defaults;
    TSettingsModel model;
    TProfileSets sets(model);
    sets.Init(config, defaults);
    QWidget host;
    const auto frames = BuildProfileFrames(host, sets);
    host.resize(320, host.sizeHint().height());
    host.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(prompts.Records().empty());
    ASSERT_EQ(frames.size(), 8u);
    TFrameProfileManager* paper = frames[2];
    ASSERT_EQ(paper->CBProfile->count(), 3);
    EXPECT_EQ(paper->CBProfile->itemText(1).toStdString(), "ColdPress");
    EXPECT_TRUE(paper->QuickAccessEnabled());
    EXPECT_FALSE(frames[4]->QuickAccessEnabled()); // effects: no quick-access list
    EXPECT_EQ(frames[5]->CBProfile->itemText(0).toStdString(), "Default"); // the RYB cube's corners
    // Global presets: the factory "Default", saved only through the Save button.
    EXPECT_EQ(frames[6]->CBProfile->itemText(0).toStdString(), "Default");
    EXPECT_FALSE(frames[6]->QuickAccessEnabled());
    EXPECT_TRUE(frames[6]->BtnSave->isVisible());
    EXPECT_FALSE(frames[2]->BtnSave->isVisible());
    // The oil panel's: no quick-access list.
    EXPECT_FALSE(frames[7]->QuickAccessEnabled());
    EXPECT_TRUE(fs::is_regular_file(config / "Data/Paper/Rough/PaperData1.qim"));
    host.grab().save(QString::fromStdString((ArtifactFolder() / "settings_presets.png").string()));
}

} // namespace
} // namespace lw
