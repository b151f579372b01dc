/*
 * Builds the Developer menu and keeps its checks in step with the settings model. A chosen channel
 * is written to the model's combo setting, then the settings window applies it; the model's change
 * notice runs back through one function that sets the checks. The menu thus holds no channel state
 * of its own, and a change made elsewhere shows here too. The vis-shader check is instead read
 * from the main window's logic whenever the menu opens. Menu visibility hooks into the settings
 * host's user-level callback, so that callback must be set before the menu is built.
 */
#include "uFormMainDeveloperMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>

#include "uFormMain.h"
#include "uFormSettings.h"
#include "uGLContext.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsModel.h"

namespace lw {

namespace {
// Both the combo index for no texture view and the last index of the item table below, so the loop
// and the table must change with it.
constexpr int kChannelOff = 6;
} // namespace

void BuildDeveloperMenu(TFormMain& main, TFormSettings& settings) {
    TMainWindow& w = main.Logic();
    TSettingsModel& m = w.Sim().Settings;
    const TSettingId combo = TSettingsCtl::ComboBox_Debug_Texture_Show_Channel;
    QMenu* dev = main.menuBar()->addMenu(Tr("Developer"));
    dev->setObjectName("MenuDeveloper");
    // Becomes null when the settings window is destroyed, so menu handlers that run later skip it.
    QPointer<TFormSettings> s(&settings);
    TGLContext* gl = main.ProgramContext();
    // The combo takes the channel and its change handler runs (the planes follow).
    auto choose = [&m, combo, s, gl](int index) {
        if (gl) gl->EnsureCurrent();
        m.SetIndex(combo, index);
        if (s) s->ApplyDebugTextureVisualization();
    };

    QAction* textures = dev->addAction(Tr("Debug Textures"));
    textures->setObjectName("MIDebugTextures");
    textures->setCheckable(true);
    // Switching on always picks index 0, RGB, not the channel last shown; switching off writes 6.
    QObject::connect(textures, &QAction::triggered, dev, [choose](bool on) { choose(on ? 0 : kChannelOff); });

    QMenu* channels = dev->addMenu(Tr("Debug Texture Channel"));
    channels->setObjectName("PM_DebugTex");
    auto* group = new QActionGroup(channels);
    const char* const items[] = {"RGB", "R", "G", "B", "A", N_("Auto Switch"), N_("Off")};
    // The tag is at once the table position, the stored action data and the combo index, so the
    // items must keep the combo's order.
    for (int tag = 0; tag <= kChannelOff; ++tag) {
        // The channel names stay as they are in every language.
        QAction* a = channels->addAction(tag < 5 ? QString::fromLatin1(items[tag]) : Tr(items[tag]));
        a->setObjectName(QStringLiteral("MIDebugTex%1").arg(tag));
        a->setCheckable(true);
        a->setData(tag);
        group->addAction(a);
        // MIRGBClick: the item checked, the combo on its tag.
        QObject::connect(a, &QAction::triggered, dev, [a, choose, tag] {
            a->setChecked(true);
            choose(tag);
        });
    }
    // The items' checks follow the combo, however it changes.
    auto follow = [&m, combo, textures, group] {
        // With index 2, Debug Textures and G are checked and the rest cleared. setChecked does not
        // emit triggered, so this never loops back into choose.
        const int i = m.Index(combo);
        textures->setChecked(i != kChannelOff);
        for (QAction* a : group->actions())
            a->setChecked(a->data().toInt() == i);
    };
    follow();
    // The subscription captures raw pointers to the menu's actions, so it is dropped when the menu
    // is destroyed. The model must still exist then.
    auto token = std::make_shared<int>(m.OnChange(combo, [follow](TSettingId) { follow(); }));
    QObject::connect(dev, &QObject::destroyed, [&m, token] { m.Unsubscribe(*token); });

    QAction* vis = dev->addAction(Tr("Use Vis Shader"));
    vis->setObjectName("CacheUseVisShader1");
    vis->setCheckable(true);
    vis->setChecked(w.CacheUseVisShader());
    QObject::connect(vis, &QAction::triggered, dev, [&w, s, gl](bool on) {
        if (gl) gl->EnsureCurrent();
        w.SetCacheUseVisShader(on);
        // The brush detail choice again (its shaders read the vis option).
        if (s) s->SetBrushUILevel(s->UIBrushDetailLevel(), false, false);
    });
    // No change notice is subscribed for this option, so its check is refreshed just before the
    // menu shows.
    QObject::connect(dev, &QMenu::aboutToShow, vis, [vis, &w] { vis->setChecked(w.CacheUseVisShader()); });

    QAction* info = dev->addAction(Tr("OpenGL Info"));
    info->setObjectName("OpenGLInfo1");
    QObject::connect(info, &QAction::triggered, dev, [gl] {
        if (gl) gl->EnsureCurrent();
        const TGLInfo i = QueryGLInfo();
        TMessageRequest r;
        r.Kind = TMsgKind::mkInformation;
        r.Caption = Tr("OpenGL Info").toStdString();
        r.Text = "OpenGL " + i.Version + "\n" + i.Renderer + "\n" + i.Vendor + "\nGLSL " + i.ShadingLanguage +
                 "\nGL_MAX_TEXTURE_SIZE " + std::to_string(i.MaxTextureSize);
        Prompter().MessageBox(r);
    });

    // Shown at the developer level only.
    dev->menuAction()->setVisible(w.UserLevel() >= 3);
    // The earlier handler is kept and called first, then the menu's visibility follows: level 2
    // hides it, level 3 shows it. Assigning the hook again afterwards without chaining would lose
    // this.
    auto setLevel = settings.Host.SetMainUserLevel;
    settings.Host.SetMainUserLevel = [setLevel, dev = QPointer<QMenu>(dev)](int level) {
        if (setLevel) setLevel(level);
        if (dev) dev->menuAction()->setVisible(level >= 3);
    };
}

} // namespace lw
