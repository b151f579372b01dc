#pragma once
// The whole-view window: a small frameless navigator showing the entire painting (the whole-view
// thumbnail "MainThumb") while the main view is zoomed in. It can turn or mirror the picture and
// refreshes it in one of four modes chosen from its context menu. TWholeView (global WholeView)
// creates, refreshes, saves from and frees the one window.
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "uGLTexture.h"
#include "uTypes.h"

class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QSizeGrip;

namespace lw {

class TIniFile;
class TModPaintSim;

enum TRotation90 { roNone, roCCW90, roCW90, ro180, trMirror };
enum TUpdateMode { umAfterStroke, umInteractive, umRealTime };

// What the window needs of the engine and the other windows. An empty entry does nothing (or
// gives the default noted).
struct TWholeViewHost {
    // "MainThumb" read back (an empty picture: none).
    std::function<TPixels32()> MainThumb;
    // The paint-map dimension fitted into a frame (Thumbnailing.GetEmbeddedDim); the frame itself.
    std::function<TDim2D(TDim2D Frame)> EmbeddedDim;
    // Both thumbnail caches get this frame.
    std::function<void(int Width, int Height)> SetThumbnailFrames;
    // Both thumbnail caches render now (not forced).
    std::function<void()> RenderThumbnailCaches;
    // The layer panel's thumbnail frame ((0, 0) while there is none).
    std::function<TDim2D()> LayerPanelThumbFrame;
    // The settings window updates its thumbnail dimensions and refreshes its thumbnails.
    std::function<void()> RefreshSettingsThumbnails;
    // The window closed (the settings window's whole-view button is released).
    std::function<void()> Closed;
    // The main window the whole-view window snaps to (nullptr: none).
    std::function<QWidget*()> MainForm;
    // The main INI storage (nullptr: placement not stored).
    TIniFile* Storage = nullptr;
    std::function<void(const std::string& Text, int Colour)> Console;
};

class TFormThumbnail : public QWidget {
    Q_OBJECT
public:
    explicit TFormThumbnail(TWholeViewHost& Host, QWidget* Parent = nullptr);
    ~TFormThumbnail() override;

    void RefreshThumbnail();
    bool SaveThumbnailToFile(const std::string& Filename, int aQuality);
    void UpdateThumbnailDimensions();
    int ThumbnailFrameWidth() const;
    int ThumbnailFrameHeight() const;
    // The picture is turned by 90 degrees.
    bool FlippedXY() const { return FRotation == roCCW90 || FRotation == roCW90; }
    void SetTransform(TRotation90 r);
    TRotation90 Rotation() const { return FRotation; }
    TUpdateMode UpdateMode() const { return FUpdateMode; }
    float CheckerScale() const { return FCheckerScale; }
    // The sprite's place in the viewer (before turning), for tests and drawing.
    QRect SpriteRect() const { return FSprite; }
    QMenu* ContextMenu() const { return FPM; }
    QWidget* Viewer() const { return FViewer; }
    QSizeGrip* SizeBox() const { return FSizeBox; }
    void SavePlacement() const;
    void RestorePlacement();
    // Sets the thumbnail caches' frames (on show and every resize).
    void SetThumbnailFrames();

    // Within this many pixels of the main window's edge the window snaps to it.
    static constexpr int SnapArea = 10;
    static constexpr int ResizeIntervalMs = 1000;
    static constexpr int SizeGripIntervalMs = 250;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void PaintViewer();
    void ChooseRefresh(TUpdateMode m, int interval);

    TWholeViewHost& FHost;
    QWidget* FCaptionBar = nullptr;
    QToolButton* FCloseButton = nullptr;
    QToolButton* FOptionsButton = nullptr;
    QLabel* FCaptionLabel = nullptr;
    QWidget* FViewer = nullptr;
    QSizeGrip* FSizeBox = nullptr;
    QMenu* FPM = nullptr;
    QTimer* FTimerResizing = nullptr;
    QTimer* FTimerResizeUIVis = nullptr;
    QImage FPicture;
    QRect FSprite;
    int FAALevel = 0;
    int FAAType = 1;
    float FCheckerScale = 1.0f;
    TRotation90 FRotation = roNone;
    TUpdateMode FUpdateMode = umAfterStroke;
    bool FRefreshing = false;
    bool FTargetVis = false;
    bool FSnapping = false;
};

struct TWholeView {
    TFormThumbnail* Window = nullptr;
    // Main-view frames between real-time refreshes.
    int RealTimeInterval = 5;
    TWholeViewHost Host;

    void Show();
    void Release();
    TUpdateMode GetUpdateMode() const;
    void RefreshIfShowing();
    void Refresh(bool IsStroking, bool RenderCaches);
    bool SaveThumbnailToFile(const std::string& Filename, int aQuality);
    // The host's engine entries from the simulation module's thumbnail caches.
    void BindEngine(TModPaintSim& Sim);
};
extern TWholeView WholeView;

} // namespace lw
