/*
 * Carries the main window's placement, view and a few option values between the FormMain section
 * and the live objects. Values are text in the storage: the Read helpers change their output only
 * when the whole text parses, so callers preset the default. RestorePlacement, AfterShow and
 * RestoreView apply them in stages, since some need a shown window or a finished scene, and Save
 * writes the same keys back. BindMainWindowStorage joins this to the frame, the HUD menus and the
 * pen switcher through Host callbacks, and chains Save and the stylus notice onto the window's
 * quit and start hooks.
 */
#include "uFormMainStorage.h"

#include "uStartupForms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDevice>
#include <QScreen>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "uConsole.h"
#include "uFormDockable.h"
#include "uFormMain.h"
#include "uFormMainWindow.h"
#include "uFormSettings.h"
#include "uFormSettingsStorages.h"
#include "uGLCameraOrbit.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uNotificator.h"
#include "uPenID.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uWindowLayout.h"

namespace lw {

namespace {

// Nine significant digits are enough for any float to read back as the same value: 0.1f becomes
// "0.100000001".
std::string FloatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The whole text must be one finite number, so "1.5x", " 1.5" and "inf" are refused. v is assigned
// last and keeps its old value on failure.
bool ParseFloat(const std::string& s, float& v) {
    if (s.empty()) return false;
    float r = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, r);
    if (ec != std::errc() || p != end || !std::isfinite(r)) return false;
    v = r;
    return true;
}

std::string VecText(const glm::vec3& v) {
    return FloatText(v.x) + "," + FloatText(v.y) + "," + FloatText(v.z);
}

// Takes exactly three comma-separated numbers. "1,2" and "1,,3" fail, while "1,2,3," passes
// because getline yields no item after a final comma. v is set only when all three parse, so it
// never holds half a vector.
bool ParseVec(const std::string& s, glm::vec3& v) {
    std::vector<std::string> parts;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        parts.push_back(item);
    glm::vec3 r;
    if (parts.size() != 3 || !ParseFloat(parts[0], r.x) || !ParseFloat(parts[1], r.y) ||
        !ParseFloat(parts[2], r.z))
        return false;
    v = r;
    return true;
}

// Keys whose raw text RestorePlacement copies into FKept, for Save to write back when no Host
// getter is bound.
const char* const kKeptValues[] = {"MultiPen", "MMBMenuItem", "DialMenuItem"};

} // namespace

// The window is the QObject parent and deletes this object. storage is held by reference and must
// still exist when Save runs at quit; settings may be null.
TMainWindowStorage::TMainWindowStorage(TFormMain& main, TFormSettings* settings, TPanelStorage& storage,
                                       bool configExisted)
    : QObject(&main), FMain(main), FSettings(settings), FStorage(storage), FConfigExisted(configExisted) {
    setObjectName("MainWindowStorage");
}

std::string TMainWindowStorage::Read(const std::string& key, const std::string& def) const {
    return FStorage.ReadString(Section, key, def);
}

void TMainWindowStorage::Write(const std::string& key, const std::string& value) {
    FStorage.WriteString(Section, key, value);
}

// An empty text counts as absent and fails silently. Text such as "12px" or a number too large for
// int is reported on the console. In both cases v keeps the caller's value.
bool TMainWindowStorage::ReadInt(const std::string& key, int& v) const {
    const std::string s = Read(key);
    if (s.empty()) return false;
    int r = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), r);
    if (ec != std::errc() || p != s.data() + s.size()) {
        if (Console) Console->Display("FormMain: " + key + " unreadable, default kept", 1);
        return false;
    }
    v = r;
    return true;
}

bool TMainWindowStorage::ReadFloat(const std::string& key, float& v) const {
    const std::string s = Read(key);
    if (s.empty()) return false;
    if (ParseFloat(s, v)) return true;
    if (Console) Console->Display("FormMain: " + key + " unreadable, default kept", 1);
    return false;
}

// Accepts the words in any letter case; Save writes TRUE and FALSE. Digits such as "1" are not
// accepted and leave v as it was.
bool TMainWindowStorage::ReadBool(const std::string& key, bool& v) const {
    std::string s = Read(key);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s == "TRUE" || s == "YES" || s == "Y") v = true;
    else if (s == "FALSE" || s == "NO" || s == "N") v = false;
    else {
        if (!s.empty() && Console) Console->Display("FormMain: " + key + " unreadable, default kept", 1);
        return false;
    }
    return true;
}

// Host's setters must be bound before this runs: a value whose setter is missing is not applied,
// yet Save would write the live value over the stored one if a getter is bound later.
void TMainWindowStorage::RestorePlacement() {
    TMainWindow& w = FMain.Logic();
    // The window's state, size and position.
    int left = 0, top = 0, width = 0, height = 0, state = 0;
    // A position counts only when both coordinates parse; with one alone the window is just
    // resized. Negative values are valid, as a screen may lie left of or above the primary one.
    const bool hasPos = ReadInt("Left", left) && ReadInt("Top", top);
    ReadInt("Width", width);
    ReadInt("Height", height);
    ReadInt("WindowState", state);
    // Stored values, in their order.
    ReadInt("InZoomToAll", w.View.InZoomToAll);
    // Despite its name, true means the no-stylus notice stays hidden.
    ReadBool("WarnStylus", WarnStylus);
    if (const auto t = ParseLastCheckUpdate(Read("LastCheckUpdate"))) w.AppUpdateLastCheckTime = *t;
    for (const char* k : kKeptValues) {
        const std::string v = Read(k);
        if (!v.empty()) FKept[k] = v;
    }
    // The developer menu's "Use Vis Shader".
    bool vis = false;
    if (ReadBool("CacheUseVisShader1.Checked", vis)) w.SetCacheUseVisShader(vis);
    int v = 0;
    if (ReadInt("MultiPen", v) && Host.SetMultiPenMode) Host.SetMultiPenMode(v);
    // ReadInt leaves v alone on failure, so without this reset a missing menu key would pass on
    // the number read for MultiPen.
    v = 0;
    ReadInt("MMBMenuItem", v);
    if (Host.SetMMBMenuSelected) Host.SetMMBMenuSelected(MenuItemFromStored(v));
    v = 0;
    ReadInt("DialMenuItem", v);
    if (Host.SetDialMenuSelected) Host.SetDialMenuSelected(MenuItemFromStored(v));
    int cw = 0, ch = 0;
    ReadInt("ClientWidth", cw);
    ReadInt("ClientHeight", ch);
    // The client size wins over Width and Height when usable: with Width 1200 and ClientWidth 1180
    // the window gets 1180, with ClientWidth 40 it keeps 1200.
    if (UsableClientSize(cw)) width = cw;
    if (UsableClientSize(ch)) height = ch;
    // Only remembered here; AfterShow makes the switch once the window is visible. The reset makes
    // a missing key mean a normal window.
    FFullscreenAtStart = false;
    ReadBool("Fullscreen", FFullscreenAtStart);

    if (UsableClientSize(width) && UsableClientSize(height)) {
        if (hasPos)
            FMain.setGeometry(left, top, width, height);
        else
            FMain.resize(width, height);
        // Where the platform allows a position; one off every screen comes back onto the primary one.
        BringOntoScreens(FMain);
    }
    // 2 is the value Save writes for a maximized window. It is applied after the geometry, so the
    // normal size is already set when the window is maximized.
    if (state == 2) FMain.setWindowState(FMain.windowState() | Qt::WindowMaximized);
}

void TMainWindowStorage::AfterShow() {
    TMainWindow& w = FMain.Logic();
    if (FSettings) w.View.UpdatePixelZoomLevel(FSettings->UserHQMode());
    if (Host.InitBrushPosture) Host.InitBrushPosture();
    // The flag limits the first-time layout to one run per session, even if AfterShow is called
    // again while the window still looks unplaced.
    if ((!FConfigExisted || (FMain.Frame && FMain.Frame->LooksUnplaced())) && !FFirstLayoutDone) {
        QScreen* s = FMain.screen() ? FMain.screen() : QGuiApplication::primaryScreen();
        if (FMain.Frame) FMain.Frame->InitLayout(true, s, FSettings ? FSettings->AlignWindowRight() : true);
        // The start page opens centred over the window the first time.
        if (auto* welcome = FMain.findChild<TFormWelcome*>()) welcome->SetInitPositionFlag(true);
        FFirstLayoutDone = true;
    }
    // Comes after the first-time layout, which would otherwise arrange a window that is already
    // full screen.
    if (FFullscreenAtStart && FMain.Frame) FMain.Frame->SetFullScreen(true);
}

// Each stored part is applied on its own, so one unreadable value does not lose the rest. Nothing
// is touched unless the camera, its focus and the view adjuster all exist.
void TMainWindowStorage::RestoreView() {
    TMainWindow& w = FMain.Logic();
    TMainScene& sc = w.Scene;
    if (!sc.GLCameraUser || !sc.DCCameraFocus || !sc.DCBrushPosAndViewAdjust) return;
    float scale = 0;
    // A scale of zero or below is refused even though it parses.
    if (ReadFloat("GLCameraUser.SceneScale", scale) && scale > 0) w.View.SetSceneScale(scale);
    glm::vec3 focus;
    if (ParseVec(Read("DCCameraFocus.Position"), focus)) sc.DCCameraFocus->Position = focus;
    glm::vec3 cam;
    float angle = 0;
    // A camera at the origin is treated as not stored. The length test runs only after a
    // successful parse, since cam has no value before that.
    const bool hasCam = ParseVec(Read("GLCameraUser.Position"), cam) && glm::length(cam) > 0.0f;
    const bool hasAngle = ReadFloat("DCBrushPosAndViewAdjust.TurnAngle", angle);
    if (hasCam || hasAngle) {
        // The camera looks down from where it stood, turned about the paper's normal by the angle.
        const glm::vec3 at = hasCam ? cam : sc.GLCameraUser->Position;
        // The order matters: the top-down reset comes first, then the stored position, then the
        // aim at the target, and the turn last, because it moves the camera around that target.
        SetTopDownCamera(*sc.GLCameraUser);
        sc.GLCameraUser->Position = at;
        PointAtTarget(*sc.GLCameraUser);
        if (hasAngle) MoveAroundTarget(*sc.GLCameraUser, 0.0f, angle);
    }
    // The rotation reaches the flow gravity and the brush's skeleton options.
    w.View.SetViewRotateAngle(hasAngle ? angle : w.View.ViewRotateAngle());
    w.DoOnResize();
    // The reset cycle's state as stored: the zoom above counts as a user's zoom otherwise.
    ReadInt("InZoomToAll", w.View.InZoomToAll);
}

// Fills the storage from the live state, with keys and formats the restore methods can read.
void TMainWindowStorage::Save() {
    TMainWindow& w = FMain.Logic();
    QRect g = FMain.geometry();
    bool maximized = FMain.isMaximized();
    // The frame may replace both the rectangle and the maximized flag, so everything below must
    // use g and maximized rather than ask the window again.
    if (FMain.Frame) FMain.Frame->StoredPlacement(g, maximized);
    Write("Left", std::to_string(g.x()));
    Write("Top", std::to_string(g.y()));
    Write("Width", std::to_string(g.width()));
    Write("Height", std::to_string(g.height()));
    Write("WindowState", maximized ? "2" : "0");
    TMainScene& sc = w.Scene;
    if (sc.GLCameraUser) {
        Write("GLCameraUser.SceneScale", FloatText(sc.GLCameraUser->SceneScale));
        Write("GLCameraUser.Position", VecText(sc.GLCameraUser->Position));
    }
    if (sc.DCCameraFocus) Write("DCCameraFocus.Position", VecText(sc.DCCameraFocus->Position));
    if (sc.DCBrushPosAndViewAdjust)
        Write("DCBrushPosAndViewAdjust.TurnAngle", FloatText(sc.DCBrushPosAndViewAdjust->TurnAngle()));
    Write("CacheUseVisShader1.Checked", w.CacheUseVisShader() ? "TRUE" : "FALSE");
    Write("InZoomToAll", std::to_string(w.View.InZoomToAll));
    Write("WarnStylus", WarnStylus ? "TRUE" : "FALSE");
    Write("LastCheckUpdate", FormatLastCheckUpdate(w.AppUpdateLastCheckTime));
    // A bound getter supplies the live value; otherwise the text read at the start goes back
    // unchanged, and with neither the key is not written at all.
    auto writeOr = [this](const char* key, const std::function<int()>& get, auto convert) {
        if (get)
            Write(key, std::to_string(convert(get())));
        else if (auto it = FKept.find(key); it != FKept.end())
            Write(key, it->second);
    };
    writeOr("MultiPen", Host.MultiPenMode, [](int v) { return v; });
    writeOr("MMBMenuItem", Host.MMBMenuSelected, MenuItemToStored);
    writeOr("DialMenuItem", Host.DialMenuSelected, MenuItemToStored);
    // These repeat Width and Height, but must be kept in step because RestorePlacement prefers
    // them.
    Write("ClientWidth", std::to_string(g.width()));
    Write("ClientHeight", std::to_string(g.height()));
    Write("Fullscreen", (FMain.Frame && FMain.Frame->FullScreen()) ? "TRUE" : "FALSE");
}

void ShowNoStylusNotice(bool& aWarnStylus) {
    if (aWarnStylus) return;
    TTaskRequest r;
    r.Title = "Lumiwash";
    r.Instruction = _("No stylus detected");
    r.Content = std::string(_("This app is designed for use with stylus. You can still use a mouse to draw.")) +
                _(" Touch input would be used for manipulating the page.");
    r.Icon = TMsgKind::mkWarning;
    r.VerificationText = _("Don't show again");
    r.VerificationChecked = false;
    r.AllowCancel = true;
    // The box's tick becomes the new flag. Left unticked, the flag stays false and the notice
    // returns at the next start without a pen.
    aWarnStylus = Prompter().TaskBox(r).VerificationChecked;
}

bool AnyStylusDevice() {
    for (const QInputDevice* d : QInputDevice::devices()) {
        const QInputDevice::DeviceType t = d->type();
        if (t == QInputDevice::DeviceType::Stylus || t == QInputDevice::DeviceType::Airbrush ||
            t == QInputDevice::DeviceType::Puck)
            return true;
    }
    return false;
}

// Without a placement storage the frame is still bound, but the result is null and neither the
// saving at quit nor the notice is hooked up.
TMainWindowStorage* BindMainWindowStorage(TFormMain& main, TFormSettings& settings, bool configExisted) {
    TMainWindowFrame* frame = main.Frame;
    if (frame) {
        frame->Settings = &settings;
        frame->Notificator = std::make_unique<TNotificator>(settings.CompatibilityMode);
        // The callback below keeps this raw pointer, so the frame's notificator must live as long
        // as ShowNotification can be called.
        TNotificator* n = frame->Notificator.get();
        TMainWindowHost& h = main.Logic().Host;
        h.ShowNotification = [n](const std::string& title, const std::string& text) {
            n->ShowNotification(title, text);
        };
        settings.Host.SetFullScreen = [frame](bool on) { frame->SetFullScreen(on); };
        frame->BindDisplay(settings);
        // Hidden, maximized and full-screen windows are left out, so only normally placed visible
        // ones are moved.
        frame->KeepFormsOnScreen = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !w->isFullScreen() && !w->isMaximized()) BringOntoScreens(*w);
        };
    }
    if (!settings.Storages.Placement) return nullptr;
    auto* s = new TMainWindowStorage(main, &settings, *settings.Storages.Placement, configExisted);
    // The two HUD menus' selections ("MMBMenuItem", "DialMenuItem").
    if (TMainHUD* hud = main.Logic().HUD.get()) {
        // These four callbacks hold the HUD by raw pointer, so the HUD must not be replaced while
        // this storage is in use.
        s->Host.MMBMenuSelected = [hud] { return hud->MMBMenu.Selected(); };
        s->Host.SetMMBMenuSelected = [hud](int i) { hud->MMBMenu.SetSelected(i); };
        s->Host.DialMenuSelected = [hud] { return hud->DialMenu.Selected(); };
        s->Host.SetDialMenuSelected = [hud](int i) { hud->DialMenu.SetSelected(i); };
    }
    // "MultiPen": whether more than one pen profile exists.
    s->Host.MultiPenMode = [] { return PenIDSwitcher.MultiPenMode ? 1 : 0; };
    s->Host.SetMultiPenMode = [](int v) { PenIDSwitcher.MultiPenMode = v != 0; };
    TMainWindow& logic = main.Logic();
    s->Host.InitBrushPosture = [&logic] {
        if (logic.BrushPose) logic.BrushPose->InitBrushPosture();
    };
    TMainWindowHost& h = main.Logic().Host;
    // The earlier steps are copied before the hook is overwritten, and they still run after Save,
    // even when a factory reset skips it.
    auto quitSteps = h.QuitSteps;
    h.QuitSteps = [s, quitSteps, &logic] {
        // A factory reset or an import leaves the configuration folder as it made it.
        if (!logic.DidFactoryReset) s->Save();
        if (quitSteps) quitSteps();
    };
    // Once the window has appeared: without a pen the notice tells how to paint (stored with the
    // window's values, so "Don't show again" holds).
    auto afterStart = h.AfterAppStart;
    // WarnStylus is read when the hook runs, so RestorePlacement must have come first or a ticked
    // "Don't show again" would be ignored. It is passed by reference, which lets Save store the
    // new choice.
    h.AfterAppStart = [s, afterStart] {
        if (afterStart) afterStart();
        if (!AnyStylusDevice()) ShowNoStylusNotice(s->WarnStylus);
    };
    return s;
}

} // namespace lw
