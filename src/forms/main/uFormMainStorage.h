#pragma once
// The main window's stored settings in the main configuration file (section "FormMain", keys
// scrambled like every key of that file): its state, size and position, the canvas view (scene
// scale, camera and focus positions, view rotation), and the stored values "InZoomToAll",
// "WarnStylus", "LastCheckUpdate", "MultiPen", "MMBMenuItem", "DialMenuItem", "ClientWidth",
// "ClientHeight" and "Fullscreen". Restored before the window first shows, the view once the last
// artwork is back, written by the quit steps. Values that do not parse keep their defaults; sizes of
// 50 or less and positions off every screen are not applied.
#include <QObject>

#include <functional>
#include <map>
#include <string>

namespace lw {

class TFormMain;
class TFormSettings;
class TPanelStorage;

struct TMainWindowStorageHost {
    // The pen-ID switcher's mode, the middle-button and dial HUD menus' selections (-1: the menu's
    // default). Empty: the stored value is kept as it was read.
    std::function<int()> MultiPenMode;
    std::function<void(int)> SetMultiPenMode;
    std::function<int()> MMBMenuSelected;
    std::function<void(int)> SetMMBMenuSelected;
    std::function<int()> DialMenuSelected;
    std::function<void(int)> SetDialMenuSelected;
    std::function<void()> InitBrushPosture;
};

class TMainWindowStorage : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Section = "FormMain";
    // Owned by the main window; reads and writes through storage (the main file's).
    TMainWindowStorage(TFormMain& main, TFormSettings* settings, TPanelStorage& storage, bool configExisted);

    TMainWindowStorageHost Host;
    // The no-stylus notice's "Don't show again".
    bool WarnStylus = false;

    // Placement and stored values, before the first show.
    void RestorePlacement();
    // After the first show: the after-restore steps (pixel zoom, brush posture, the first-time
    // layout when there was no configuration file or the window looks unplaced) and full screen.
    void AfterShow();
    // The canvas view (scene scale, camera, rotation), once the painting is in place.
    void RestoreView();
    // Writes everything into the storage (the file is written with the settings window's save).
    void Save();

private:
    std::string Read(const std::string& key, const std::string& def = {}) const;
    void Write(const std::string& key, const std::string& value);
    bool ReadInt(const std::string& key, int& v) const;
    bool ReadFloat(const std::string& key, float& v) const;
    bool ReadBool(const std::string& key, bool& v) const;
    TFormMain& FMain;
    TFormSettings* FSettings;
    TPanelStorage& FStorage;
    bool FConfigExisted;
    bool FFullscreenAtStart = false;
    bool FFirstLayoutDone = false;
    // Values whose owner is not built yet: written back as they were read.
    std::map<std::string, std::string> FKept;
};

// The notice shown once the window has appeared when no pen is known to the system: nothing when
// aWarnStylus is set ("Don't show again" ticked before); afterwards aWarnStylus is the box's state.
void ShowNoStylusNotice(bool& aWarnStylus);
// Whether the system lists a pen (stylus, airbrush or puck) among its input devices.
bool AnyStylusDevice();

// The composition root's binding: the storage over the settings window's main-file storage, saved by
// the main window's quit steps; the window's frame gets the settings window, the notifications and
// the full-screen switch of the settings window's caption; after the start the no-stylus notice.
// Owned by the main window.
TMainWindowStorage* BindMainWindowStorage(TFormMain& main, TFormSettings& settings, bool configExisted);

} // namespace lw
