#pragma once
// The main window's side of the eyedropper: the ring over the canvas (an outer ring that shows the
// colour under the pointer, a thin inner rim, the half-way mark that draws the outer ring once more
// turned half round, and the "EyeDropperSample" material with its 128 x 128 sample texture), handed
// to the simulation's one TEyeDropper so that its rules show, move and shape them; and the window's
// calls into it: the sample on every pointer move, the pick every frame while the pen presses, the
// auto-save into the pans at the release, the Alt key's step of the key poll, and the application's
// deactivation. What it needs of the colour panel and the other windows goes through
// TEyeDropperControlHost (bound by the colour panel's binding; an empty entry gives the default
// noted). Main thread only; the scene draws need the program's context current.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uGLDisk.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uSettingDefs.h"
#include "uTypes.h"

namespace lw {

class TMainWindow;
class TDoublePresser;
struct TEyeDropperHint;

// The colour panel's sources, as the panel numbers its pages.
enum : int { kSourceHex = 0, kSourceEyeDropper = 1, kSourceWheel = 2, kSourcePans = 3 };

struct TEyeDropperControlHost {
    std::function<int()> ColorSource; // the panel's source page: kSourceHex
    std::function<void(int source)> SetColorSource;
    std::function<bool()> PansTabVisible; // false
    // The pans take a picked colour, and the panel's pickers show it (the pans page's own entries).
    std::function<void(const TVector4f& colour)> AddPanSetItem;
    std::function<void(const TVector4f& colour)> AssignColorToUI;
    std::function<bool()> MouseOverMainWindow; // true
    // The pointer is over the settings window or the floating colour panel: false.
    std::function<bool()> MouseOverPanels;
    std::function<bool()> PanelsHaveFocus; // the settings window or the floating panel has the keyboard: false
    // The quick colour picker over the canvas (a second Alt within 1500 ms opens it).
    std::function<bool()> QuickPickerPoppedUp; // false
    std::function<void(int32_t depositColour)> PopUpQuickPicker; // $00BBGGRR
};

class TEyeDropperControl {
public:
    // Builds the ring into the window's scene (before the HUD group) and its material into the
    // misc library; the simulation's eyedropper takes them. The window must outlive this.
    explicit TEyeDropperControl(TMainWindow& window);
    ~TEyeDropperControl(); // gives the eyedropper its objects back (none) and unbinds the engine hooks
    TEyeDropperControl(const TEyeDropperControl&) = delete;
    TEyeDropperControl& operator=(const TEyeDropperControl&) = delete;

    TEyeDropperControlHost Host;

    // ---- scene objects: DCDropper (the position) > GLDropperOutterRing > GLDropperInnerRing,
    // DGL_DropperOutterRing (the half-way mark, hidden)
    TGLDummyCube* DCDropper = nullptr;
    TGLDisk* GLDropperOutterRing = nullptr;
    TGLDisk* GLDropperInnerRing = nullptr;
    TGLDirectOpenGL* DGL_DropperOutterRing = nullptr;
    TGLLibMaterial* SampleMaterial = nullptr; // MLMisc "EyeDropperSample"

    // ---- the window's calls
    // A pointer move over the canvas (and a change of Shift): the ring to the pointer (the scene
    // cursor, which every move over the canvas updates first), and a sample
    // there unless a half-way stroke is down. Off the paper nothing is sampled.
    void OnMouseMove();
    // The input stage's step while the eyedropper is on: no brush is lowered then, so a mouse press
    // on the canvas is the scene cursor's pressure itself (full while the left button is held, none
    // else; a pen in proximity gives its own).
    void MousePress();
    // The overlay stage's step: the pen's pressure loads the sample while the pointer is over the
    // main window and neither it is over, nor the keyboard is with, a panel window. A press samples
    // under the pointer first: the last sample may lie elsewhere (taken before the eyedropper was
    // last off, or before the paint under a still pointer changed).
    void Pick(double deltaTime);
    // The pointer's release: with "Auto save from eyedropper" the colour the brush picked up becomes
    // a pan and the panel shows it.
    void PointerUp();
    // The simulation's enabled-change: the ring to the cursor; the fader hides the brush meanwhile.
    void OnEnabledChange(bool enabled);
    // The key poll's step: Alt held over the canvas samples (full modes only; the poll decides).
    void AltStep();
    // The application lost the focus.
    void Deactivate();

    // The Alt step's state.
    bool AltActive() const { return FAltActive; }
    int SavedColorSource() const { return FSavedSource; }
    TDoublePresser& AltPresser() { return *FAltPresser; }
    // Entries still empty (for the start-up self-check).
    std::vector<std::string> EmptyHooks() const;

private:
    // The paper point under canvas pixel (x, y); false when the pointer is off the paper.
    bool PaperPoint(float x, float y, TVector2f& p) const;
    void RingToCursor();
    bool Bool(TColorsCtl row) const;

    TMainWindow& W;
    std::unique_ptr<TEyeDropperHint> FHint;
    std::unique_ptr<TDoublePresser> FAltPresser;
    TGLSLShader FRimShader{"ShEyeDropperRim"};
    TGLMaterialLibrary FMLRim{"MLEyeDropperRim"};
    bool FAltActive = false;
    int FSavedSource = kSourceHex;
    bool FPressing = false; // a press is loading the sample
};

} // namespace lw
