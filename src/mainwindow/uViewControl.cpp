// The canvas view: zoom, pan, rotation, resets, screen/scene conversions, paper size, drag gestures.
#include "uViewControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "uGLCameraOrbit.h"
#include "uGLScene.h"
#include "uGLViewerRay.h"
#include "uMainScene.h"
#include "uSimMisc.h"

namespace lw {

namespace {
constexpr float kPaperHeight = 10.0f;   // scene units
constexpr float kCameraHeight = 100.0f; // above the focus
constexpr float kTableMargin = 50.0f;   // 5 x a margin of 10
constexpr float kSnapAngle = 0.001f;    // degrees

// Host callbacks are optional. An unset std::function would throw when called, so Run skips it and
// Ask returns a default in its place.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
// The tolerance is relative above 1 and fixed at 0.0001 below it: against 2 the difference may be
// 0.0002. SetSceneScale needs this, as a scale converted to texels and back rarely lands on
// exactly 1 or 2.
bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b));
}
} // namespace

// Two texels of paper is w * 2 / tw across and h * 2 / th deep, so the walls thin out as the
// texture grows: paper 10 high with 256 rows gives 20 / 256 = 0.078 units. A texture side of 0
// counts as 1 to keep the division valid.
TBCWalls FitBCWalls(float w, float h, TDim2D tex) {
    TBCWalls walls{};
    const float tw = static_cast<float>(std::max(tex.Width, 1)),
                th = static_cast<float>(std::max(tex.Height, 1));
    walls[0] = {{0.0f, 0.0f, -h / 2}, w, h * 2 / th};
    walls[3] = {{0.0f, 0.0f, +h / 2}, w, h * 2 / th};
    walls[1] = {{+w / 2, 0.0f, 0.0f}, w * 2 / tw, h};
    walls[2] = {{-w / 2, 0.0f, 0.0f}, w * 2 / tw, h};
    return walls;
}

// atan2 takes x first here, so the angle is measured from straight down the screen and grows
// towards the right. The jump lies straight above the anchor: from (-1, -10) to (1, -10) about (0,
// 0) the angles are -3.04 and 3.04, giving 6.08 instead of -0.2.
float DeriveRotateAngleDelta(float lastx, float lasty, float x, float y, glm::vec2 anchor, int& accumulated) {
    const float a0 = std::atan2(lastx - anchor.x, lasty - anchor.y);
    const float a1 = std::atan2(x - anchor.x, y - anchor.y);
    accumulated += static_cast<int>(std::fabs(x - lastx) + std::fabs(y - lasty));
    return a1 - a0;
}

TViewControl::TViewControl(TMainScene& scene) : PaperGrid(scene.Root), FScene(scene) {
    TGLCamera& cam = *FScene.GLCameraUser;
    cam.PixelsPerUnit = kViewPixelsPerUnit;
    cam.DepthOfView = 1000.0f;
    SetTopDownCamera(cam);
    cam.Position = {0.0f, kCameraHeight, 0.0f};
}

// Both sides are at least 1, so an empty window cannot cause a division by zero in the fit or a
// ray through a viewer without size.
TDim2D TViewControl::Viewer() const {
    TDim2D v = Ask(Host.ViewerSize, TDim2D{1024, 768});
    return {std::max(v.Width, 1), std::max(v.Height, 1)};
}

// Without its own callback the mask counts as four times the paint map in each direction, 1024 x
// 1024 for the default 256 x 256.
TDim2D TViewControl::DryMask() const {
    if (Host.DryMaskDim) return Host.DryMaskDim();
    const TDim2D p = Ask(Host.PaintMapDim, TDim2D{256, 256});
    return {p.Width * 4, p.Height * 4};
}

// ---------------------------------------------------------------------------------------------
// zoom

float TViewControl::SceneScale() const {
    return FScene.GLCameraUser->SceneScale;
}

// Half the fitted scale, but never above 0.875: a fit of 1 allows zooming out to 0.5, a fit of 4
// only to 0.875. The limit moves whenever UpdateFitSceneScale runs.
float TViewControl::ZoomOutLimit() const {
    return std::min(FFitSceneScale, 1.75f) / 2;
}

void TViewControl::SetSceneScale(float value) {
    // The lower limit is applied last and wins if the two limits ever cross.
    const float v = std::max(ZoomOutLimit(), std::min(value, ZoomInLimit));
    if (v != SceneScale()) {
        // The camera must hold the new scale before the callbacks run, since GetPixelScaling and
        // UpdatePixelZoomLevel read it back from there.
        FScene.GLCameraUser->SceneScale = v;
        OnSceneScaleChanged(v);
        Run(Host.ZoomDisplay, GetPixelScaling());
        Run(Host.UpdateFPSOrZoomDisplay);
    }
    const float ps = GetPixelScaling();
    // Leaving both 1:1 and 2:1 clears the reset level. This runs even when the scale did not
    // change, so a ResetView to 1 or 2 that the limits cut short also ends at -1.
    if (!Near(ps, 1.0f) && !Near(ps, 2.0f)) InZoomToAll = -1;
}

// Screen pixels per dry-mask texel. With a mask 1024 high, scale 1 gives 453.5 / 1024 = 0.44, and
// SetPixelScale(1) inverts this to scale 2.26 before the limits apply.
float TViewControl::GetPixelScaling() const {
    return SceneScale() * kPixelScaleFactor / static_cast<float>(std::max(DryMask().Height, 1));
}

void TViewControl::SetPixelScale(float value) {
    SetSceneScale(value * static_cast<float>(std::max(DryMask().Height, 1)) / kPixelScaleFactor);
}

void TViewControl::SetDefaultZoomLimit(bool userLevelDev) {
    // Outside the developer level the limit is 40 screen pixels per mask texel, about scale 90.3
    // for a mask 1024 high. It is computed once, so it must be set again when the mask's height
    // changes, and the present scale stays as it is until the next SetSceneScale.
    ZoomInLimit = userLevelDev ? 10000.0f : 40.0f * static_cast<float>(DryMask().Height) / kPixelScaleFactor;
}

// Tests both ends of the range. The limits can move past the present scale without touching it;
// RestrictZoom then brings it back inside.
bool TViewControl::ExceedingZoomInLimit() const {
    return SceneScale() > ZoomInLimit || SceneScale() < ZoomOutLimit();
}

void TViewControl::OnSceneScaleChanged(float s) {
    UpdatePaperGridVisibility(s);
    Run(Host.BrushApparentSize, s);
    if (Ask(Host.DebugMode, false)) {
        char line[96];
        std::snprintf(line, sizeof line, "SceneScale = %.1f PixelScale %.2f", s, GetPixelScaling());
        // Repeated calls at one scale produce the same text, which is sent to the console only
        // once.
        if (line != FLastConsoleLine) {
            FLastConsoleLine = line;
            Run(Host.ConsoleLastLine, FLastConsoleLine);
        }
    }
    // Passing the stored mode back in refreshes the zoom level and leaves the mode unchanged.
    UpdatePixelZoomLevel(FRenderingHighQualityMode);
    FCheckerScale = 2 * s;
}

void TViewControl::ZoomByFactor(float factor) {
    SetSceneScale(SceneScale() * factor);
    Run(Host.CachesDirtyByView);
    Run(Host.SetZooming);
    Run(Host.UpdateFPSOrZoomDisplay);
}

// Turns a pixel offset into a movement on the paper's plane for the present rotation and scale: at
// scale 2 an offset of 90.7 pixels is 90.7 / (45.35 * 2) = 1 unit. Calls before and after a zoom
// or a turn therefore differ, which the anchored zoom and rotation depend on.
glm::vec3 TViewControl::ScreenOffsetToScene(glm::vec2 o) const {
    // The camera's screen axes in the scene, one pixel long at the present scale.
    const glm::mat4 m = FScene.GLCameraUser->AbsoluteMatrix();
    const glm::vec3 up = glm::normalize(glm::vec3(m[1])), dir = glm::normalize(glm::vec3(m[2]));
    const glm::vec3 right = glm::normalize(glm::cross(dir, up));
    // Screen y grows downwards, hence the minus on the up axis.
    glm::vec3 v = (right * o.x - up * o.y) / (kViewPixelsPerUnit * SceneScale());
    // Dropping the height keeps the focus on its plane when the camera is tilted.
    v.y = 0.0f;
    return v;
}

void TViewControl::ZoomAboutScreenPoint(float factor, glm::vec2 p) {
    const TDim2D vs = Viewer();
    const glm::vec2 o = p - glm::vec2(vs.Width / 2, vs.Height / 2);
    // The focus goes to the point under the pointer, the zoom happens there, and the focus steps
    // back by the same pixels at the new scale. From scale 1 to 2 with an offset of 90.7 pixels
    // that is +2 then -1 units, so the point stays under the pointer. If a limit stops the zoom,
    // the two steps cancel.
    FScene.DCCameraFocus->Position += ScreenOffsetToScene(o);
    ZoomByFactor(factor);
    FScene.DCCameraFocus->Position -= ScreenOffsetToScene(o);
    Run(Host.CachesDirtyByView);
}

// The zoom steps, the view resets, the zoom drag and the keyboard's turns move the view only: the
// caches hold the painting in paper space and render again once the view rests.
void TViewControl::ZoomIn() {
    ZoomByFactor(1.1f);
}

void TViewControl::ZoomOut() {
    // The exact inverse of ZoomIn's factor, so one step in and one out return to the same scale
    // while the limits are not hit.
    ZoomByFactor(1.0f / 1.1f);
}

void TViewControl::ZoomAtClientPoint(glm::vec2 point, int wheelDelta) {
    // A wheel delta of 120 gives factor 1.12 and -120 gives 0.88. Delta -1000 or less makes the
    // factor zero or negative, and SetSceneScale then stops at the lower limit.
    ZoomAboutScreenPoint(static_cast<float>(wheelDelta + 1000) / 1000.0f, point);
}

void TViewControl::UpdatePixelZoomLevel(int userHQMode) {
    FPixelZoomLevel =
        SceneScale() / static_cast<float>(std::max(Ask(Host.PaintMapDim, TDim2D{256, 256}).Height, 1)) * 480;
    FRenderingHighQualityMode = userHQMode;
    if (userHQMode == 0) {
        // With a paint map 256 high the level is scale * 1.875, so at DPI scale 1 high quality is
        // asked for above scale 0.8. Only mode 0 decides by zoom; in other modes the flag keeps
        // its last value.
        const bool hq = FPixelZoomLevel > FDPIScale * 1.5f;
        // The host hears only of a change, not of each zoom step on the same side of the
        // threshold.
        if (hq != FZoomLevelShouldUseHQ) {
            FZoomLevelShouldUseHQ = hq;
            Run(Host.OnHQChanged, hq);
        }
    }
}

void TViewControl::UpdatePaperGridVisibility(float s) {
    // The lines fade in with the zoom: they appear above scale 2, where alpha passes 0.1, and
    // reach the full 0.4 at scale 8.
    PaperGridAlpha = std::min(s / 20, 0.4f);
    PaperGridVisible = PaperGridAlpha > 0.1f;
    PaperGrid.SetLineAlpha(PaperGridAlpha, PaperGridVisible);
}

// The group's Visible is the user's switch, while the alpha follows the zoom. The grid can be
// switched on and still show no lines at a small scale.
void TViewControl::SetPaperGridShown(bool shown) {
    PaperGrid.DCGridOnMainPaper->Visible = shown;
    UpdatePaperGridVisibility();
    Run(Host.CachesDirtyByContent);
}

bool TViewControl::PaperGridShown() const {
    return PaperGrid.DCGridOnMainPaper->Visible;
}

void TViewControl::SetPaperGrid(TDim2D paintMapDim) {
    PaperGridDim = paintMapDim;
    // The grid is laid out over the paper's present size, so SetGLPaperDimension has to run first
    // when both change.
    PaperGrid.SetPaperGridUnits(paintMapDim, FScene.GLPaper->Width, FScene.GLPaper->Height);
    UpdatePaperGridVisibility();
}

// ---------------------------------------------------------------------------------------------
// pan

void TViewControl::PanViewByScreenDelta(float dx, float dy) {
    // The focus moves against the delta so that the picture moves with it: at scale 1, 45.35
    // pixels to the right move the focus by -1 along x. The delta goes straight onto the scene's x
    // and z, which fits an unrotated view; the overload with an angle turns it first.
    const float k = -1.0f / SceneScale() / kViewPixelsPerUnit;
    FScene.DCCameraFocus->Position += glm::vec3(dx * k, 0.0f, dy * k);
    Run(Host.CachesDirtyByView);
    Run(Host.SetPanning);
}

void TViewControl::PanViewByScreenDelta(float dx, float dy, float angleDeg) {
    // The screen's axes turned with the view: a delta along the screen pans along the screen.
    const float a = glm::radians(angleDeg), c = std::cos(a), s = std::sin(a);
    // At 90 degrees the delta (1, 0) becomes (0, -1); the length is kept.
    PanViewByScreenDelta(dx * c + dy * s, -dx * s + dy * c);
}

void TViewControl::PanViewBySceneStep(float dx, float dy) {
    // ScreenOffsetToScene divides by the same factor, so the zoom cancels out and a step covers
    // the same distance on the paper at any scale.
    FScene.DCCameraFocus->Position +=
        ScreenOffsetToScene(glm::vec2(dx, dy) * kViewPixelsPerUnit * SceneScale());
    Run(Host.CachesDirtyByView);
    Run(Host.SetPanning);
}

// ---------------------------------------------------------------------------------------------
// resets

void TViewControl::ResetCamera() {
    FScene.DCCameraFocus->Position = glm::vec3(0.0f);
    TGLCamera& cam = *FScene.GLCameraUser;
    SetTopDownCamera(cam);
    cam.Position = {0.0f, kCameraHeight, 0.0f};
    // Written directly, past SetSceneScale: the limits are not applied, the reset level is kept,
    // and no scale callback runs. ResetView reports the scale afterwards.
    cam.SceneScale = FFitSceneScale;
    // The camera already looks straight down, so the brush's node must return to 0 with it or
    // brush and view would disagree.
    if (RotateInputWithView) SetViewRotateAngle(0.0f);
}

void TViewControl::ResetView(int level) {
    // Stored before the scale is set, because SetSceneScale may still clear it. Levels 1 and 2
    // change only the scale and leave pan and rotation alone; level 0 resets all three.
    InZoomToAll = level;
    if (level == 1)
        SetPixelScale(1.0f);
    else if (level == 2)
        SetPixelScale(2.0f);
    else if (level == 0) {
        ResetCamera();
        Run(Host.UpdateFPSOrZoomDisplay);
    }
    // SetSceneScale stays silent when the scale is unchanged and ResetCamera bypasses it, so the
    // scale is reported here in either case.
    OnSceneScaleChanged(SceneScale());
    Run(Host.CachesDirtyByView);
}

void TViewControl::ResetViewCycle() {
    // The cycle runs fit, 1:1, 2:1, fit; a view that was moved away from these (-1) starts again
    // at the fit.
    ResetView(InZoomToAll == 0 ? 1 : InZoomToAll == 1 ? 2 : 0);
}

void TViewControl::ResetViewIfFitToZoomAll() {
    // Keeps a fitted view fitted after the window or paper changed size. UpdateFitSceneScale must
    // run before it, since the reset uses the stored fit.
    if (InZoomToAll == 0) ResetView(0);
}

void TViewControl::ResetCameraRotateAngle() {
    // A delta turns the view by its negative: the view's own angle brings it back to 0.
    SetViewAngleDelta(ViewRotateAngle(), 0.0f, false, true);
}

// ---------------------------------------------------------------------------------------------
// rotation

float TViewControl::ViewRotateAngle() const {
    // The angle is kept in the brush's view-adjust node, in degrees, and not read from the camera.
    // The rotation methods turn the two together only while RotateInputWithView is on.
    return FScene.DCBrushPosAndViewAdjust->TurnAngle();
}

void TViewControl::FollowViewAngle() {
    const float a = ViewRotateAngle();
    // The brush takes radians and the flow gravity degrees.
    Run(Host.BrushViewRotateAngle, glm::radians(a));
    Run(Host.FlowGravityViewAngle, a);
}

// Sets the node and tells its followers, but does not turn the camera. The caller has to place the
// camera to match, as ResetCamera does.
void TViewControl::SetViewRotateAngle(float angleDeg) {
    FScene.DCBrushPosAndViewAdjust->SetTurnAngle(angleDeg);
    Run(Host.CachesDirtyByContent);
    FollowViewAngle();
    Run(Host.UpdateBrushPosture, true, true);
}

void TViewControl::SetViewAngleDelta(float dX, float dY, float aboutX, float aboutY,
                                     TGLBaseSceneObject* targetDC, bool doUpdateStroke) {
    const TDim2D vs = Viewer();
    const glm::vec2 o(aboutX - static_cast<float>(vs.Width / 2), aboutY - static_cast<float>(vs.Height / 2));
    // Same pattern as ZoomAboutScreenPoint: the focus moves to the anchor, the camera orbits it,
    // and the way back is measured along the turned axes. The scene point under the anchor stays
    // in place.
    FScene.DCCameraFocus->Position += ScreenOffsetToScene(o);
    MoveAroundTarget(*FScene.GLCameraUser, -dY, -dX);
    FScene.DCCameraFocus->Position -= ScreenOffsetToScene(o);
    Run(Host.CachesDirtyByView);
    // A null target turns the camera alone. The node takes the negative of dX, in degrees.
    if (RotateInputWithView && targetDC) targetDC->SetTurnAngle(targetDC->TurnAngle() - dX);
    if (doUpdateStroke) Run(Host.ApplyPostChangeAsStroke);
    FollowViewAngle();
    if (dX != 0.0f) Run(Host.SetRotating);
    // The caches hold the painting in paper space: a turn of the view changes no layer's picture,
    // so it waits for the view's rest render like a pan or a zoom.
    Run(Host.CachesDirtyByView);
}

void TViewControl::SetViewAngleDelta(float dX, float dY, float aboutX, float aboutY, bool doUpdateStroke) {
    SetViewAngleDelta(dX, dY, aboutX, aboutY, FScene.DCBrushPosAndViewAdjust, doUpdateStroke);
}

void TViewControl::SetViewAngleDelta(float dX, float dY, bool updateStroke, bool snapAngle) {
    // Orbits the focus itself, so the view turns about the viewer's centre and the focus needs no
    // correction.
    MoveAroundTarget(*FScene.GLCameraUser, -dY, -dX);
    if (RotateInputWithView)
        FScene.DCBrushPosAndViewAdjust->SetTurnAngle(FScene.DCBrushPosAndViewAdjust->TurnAngle() - dX);
    if (updateStroke) Run(Host.ApplyPostChangeAsStroke);
    if (snapAngle) {
        // Read after the node has turned, so the test sees the new angle.
        const float a = ViewRotateAngle();
        if (std::fabs(a) < kSnapAngle) {
            // Close enough to 0, the camera goes exactly above the focus again and the node to
            // exactly 0, so rounding left by many small orbits does not remain as a slight tilt.
            FScene.GLCameraUser->Position = {0.0f, kCameraHeight, 0.0f};
            PointAtTarget(*FScene.GLCameraUser);
            FScene.DCBrushPosAndViewAdjust->SetTurnAngle(0.0f);
        } else {
            FScene.DCBrushPosAndViewAdjust->SetTurnAngle(a);
        }
        Run(Host.CachesDirtyByContent);
    }
    FollowViewAngle();
    // During a stroke the posture is left alone here, so turning the view does not disturb the
    // brush in use.
    if (!Ask(Host.BrushStroking, false)) Run(Host.UpdateBrushPosture, true, true);
    Run(Host.SetRotating);
    Run(Host.UpdateFPSOrZoomDisplay);
    Run(Host.CachesDirtyByView);
}

// ---------------------------------------------------------------------------------------------
// screen and scene

bool TViewControl::ScreenPosToObject(float x, float y, const TGLBaseSceneObject& object,
                                     glm::vec3& point) const {
    const TDim2D vs = Viewer();
    // The ray counts y from the bottom of the viewer, client pixels from the top, hence the flip.
    const TGLRay ray =
        ScreenToRay(*FScene.GLCameraUser, vs.Width, vs.Height, x, static_cast<float>(vs.Height) - y);
    return RayCastIntersect(ray, object, point);
}

bool TViewControl::ScreenPosToTable(float x, float y, glm::vec3& point) const {
    // The table reaches about 25 units past the paper on each side, so points beside the paper
    // still hit.
    return ScreenPosToObject(x, y, *FScene.GLTable, point);
}

glm::vec2 TViewControl::ScenePos(int x, int y) const {
    // The paper's plane, unbounded: window corners far outside the table still have a place.
    const TDim2D vs = Viewer();
    const TGLRay ray = ScreenToRay(*FScene.GLCameraUser, vs.Width, vs.Height, static_cast<float>(x),
                                   static_cast<float>(vs.Height - y));
    const float y0 = FScene.GLTable->Position.y;
    // A ray parallel to the plane never meets it; (-10, 0) is returned instead of dividing by
    // almost zero.
    if (std::fabs(ray.Direction.y) < 1e-9f) return {-10.0f, 0.0f};
    // Solves for the ray's parameter at the table's height: from y = 100 with direction y = -1
    // down to 0 it is 100. The result's y component is the scene's z.
    const glm::vec3 p = ray.Origin + ray.Direction * ((y0 - ray.Origin.y) / ray.Direction.y);
    return {p.x, p.z};
}

glm::vec3 TViewControl::GetScenePosFromCursorPos(int x, int y) const {
    glm::vec3 p;
    // A miss gives (-10, 0, 0) and no failure flag; callers that must know about a miss should use
    // ScreenPosToTable.
    if (!ScreenPosToTable(static_cast<float>(x), static_cast<float>(y), p)) return {-10.0f, 0.0f, 0.0f};
    return p;
}

glm::vec2 TViewControl::ScreenPos(const glm::vec3& p) const {
    const TDim2D vs = Viewer();
    return WorldToScreen(*FScene.GLCameraUser, vs.Width, vs.Height, p);
}

// True as soon as the paper overlaps the window shrunk by m pixels on each side; it need not fit
// inside. Two rectangles are apart when all four corners of one lie beyond a single side of the
// other. Since the view may be rotated, this is tested both in scene units against the paper's
// sides and in pixels against the window's.
bool TViewControl::ArtworkWithinWindow(int m) const {
    const TDim2D vs = Viewer();
    const int W = vs.Width, H = vs.Height;
    const float w = FScene.GLPaper->Width, h = FScene.GLPaper->Height;
    const glm::vec2 c[4] = {ScenePos(m, m), ScenePos(W - m, m), ScenePos(W - m, H - m), ScenePos(m, H - m)};
    auto all = [](auto pred, const glm::vec2* p) {
        return pred(p[0]) && pred(p[1]) && pred(p[2]) && pred(p[3]);
    };
    const bool windowOutside = all([&](glm::vec2 p) { return p.x > w / 2; }, c) ||
                               all([&](glm::vec2 p) { return p.y > h / 2; }, c) ||
                               all([&](glm::vec2 p) { return p.x < -w / 2; }, c) ||
                               all([&](glm::vec2 p) { return p.y < -h / 2; }, c);
    const glm::vec2 s[4] = {ScreenPos(-w / 2, h / 2), ScreenPos(w / 2, h / 2), ScreenPos(w / 2, -h / 2),
                            ScreenPos(-w / 2, -h / 2)};
    const float fm = static_cast<float>(m);
    // With m = 10, an unrotated paper whose right edge is at pixel 5 has all its corners left of
    // 10 and counts as outside.
    const bool paperOutside = all([&](glm::vec2 p) { return p.x > static_cast<float>(W) - fm; }, s) ||
                              all([&](glm::vec2 p) { return p.y > static_cast<float>(H) - fm; }, s) ||
                              all([&](glm::vec2 p) { return p.x < fm; }, s) ||
                              all([&](glm::vec2 p) { return p.y < fm; }, s);
    return !windowOutside && !paperOutside;
}

glm::vec2 TViewControl::ScreenDeltaToSceneDelta(glm::ivec2 last, glm::ivec2 current) const {
    // Started at zero because the hit results are ignored below; a missed ray must not leave
    // undefined values.
    glm::vec3 a(0.0f), b(0.0f);
    ScreenPosToTable(static_cast<float>(last.x), static_cast<float>(last.y), a);
    ScreenPosToTable(static_cast<float>(current.x), static_cast<float>(current.y), b);
    // Last minus current, the movement the focus needs for the grabbed point to stay under the
    // pointer: a drag from x = 3 to x = 5 gives -2.
    return {a.x - b.x, a.z - b.z};
}

// Measured along a horizontal line from the viewer's centre. Taking the length makes the result
// independent of the view's rotation.
float TViewControl::ScreenLengthToSceneLength(float len) const {
    const TDim2D vs = Viewer();
    const float cx = static_cast<float>(vs.Width / 2), cy = static_cast<float>(vs.Height / 2);
    glm::vec3 a(0.0f), b(0.0f);
    ScreenPosToTable(cx, cy, a);
    ScreenPosToTable(cx + len, cy, b);
    return glm::length(b - a);
}

// ---------------------------------------------------------------------------------------------
// paper

void TViewControl::SetGLPaperDimension(int width, int height) {
    // An empty size keeps the previous paper and avoids a zero division in the aspect.
    if (width <= 0 || height <= 0) return;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    TGLPlane& paper = *FScene.GLPaper;
    paper.Height = kPaperHeight;
    // The height is fixed and the width follows the aspect: 2000 x 1000 gives paper 20 x 10 and a
    // table 70 x 60.
    paper.Width = kPaperHeight * aspect;
    TGLPlane& table = *FScene.GLTable;
    if (table.Width != paper.Width + kTableMargin) table.Width = paper.Width + kTableMargin;
    if (table.Height != paper.Height + kTableMargin) table.Height = paper.Height + kTableMargin;
    table.Position.x = 0.7f;
    WallsCreated = true;
    const TDim2D pm = Ask(Host.PaintMapDim, TDim2D{width, height});
    const TDim2D lbm = Host.LBMDim ? Host.LBMDim() : pm;
    // The walls depend on the new paper size and on each map's own resolution, so they are fitted
    // last and must be fitted again when either changes.
    BCMaskWalls = FitBCWalls(paper.Width, paper.Height, pm);
    BCPaintMapWalls = FitBCWalls(paper.Width, paper.Height, pm);
    BCLBMWalls = FitBCWalls(paper.Width, paper.Height, lbm);
}

glm::vec2 TViewControl::GLPaperSize() const {
    return {FScene.GLPaper->Width, FScene.GLPaper->Height};
}

// Only stores the scale, and with it moves ZoomOutLimit; the view itself changes at the next fit
// reset. 0.021 * 45.35 is 0.95, so the box fills about 95% of the tighter side: paper 10 x 10 in
// 1024 x 768 gives 0.021 * 76.8 = 1.61.
void TViewControl::UpdateFitSceneScale() {
    const TDim2D vs = Viewer();
    float hw = FScene.GLPaper->Width / 2, hh = FScene.GLPaper->Height / 2;
    if (BigRefShown) {
        // The fitted view shows the paper and the reference image: the box around both, centred.
        hw = std::max(hw, std::fabs(BigRefPosition.x) + BigRefHalfSize.x);
        hh = std::max(hh, std::fabs(BigRefPosition.y) + BigRefHalfSize.y);
    }
    FFitSceneScale =
        0.021f * std::min(static_cast<float>(vs.Width) / (2 * hw), static_cast<float>(vs.Height) / (2 * hh));
}

void TViewControl::PositionBigRef(float x, float y) {
    const float ph = static_cast<float>(Ask(Host.PaintMapDim, TDim2D{256, 256}).Height);
    // Maps ph / 64 to 10 units, the paper's height: with ph = 256 an input of 4 becomes 10. A
    // height of 0 passes the value through.
    auto f = [&](float v) { return ph == 0 ? v : v * 64 / ph * 10; };
    BigRefPosition = {f(x), f(y)};
    UpdateFitSceneScale();
}

// ---------------------------------------------------------------------------------------------
// drag gestures

void TViewControl::DoPanning(glm::ivec2 last, glm::ivec2 current) {
    // Both points are converted under the same view, before the focus moves.
    const glm::vec2 d = ScreenDeltaToSceneDelta(last, current);
    FScene.DCCameraFocus->Position += glm::vec3(d.x, 0.0f, d.y);
    // The view no longer counts as fitted, so ResetViewIfFitToZoomAll will not undo the pan.
    InZoomToAll = -1;
    Run(Host.CachesDirtyByView);
    Run(Host.SetPanning);
}

void TViewControl::DoRotateView(int lastx, int lasty, int x, int y) {
    const TDim2D vs = Viewer();
    const glm::vec2 centre(static_cast<float>(vs.Width / 2), static_cast<float>(vs.Height / 2));
    const float d =
        DeriveRotateAngleDelta(static_cast<float>(lastx), static_cast<float>(lasty), static_cast<float>(x),
                               static_cast<float>(y), centre, FAccUserRotateViewAngleMouseDelta);
    // Turns about the viewer's centre, with no stroke update and with snapping near 0.
    SetViewAngleDelta(glm::degrees(d), 0.0f, false, true);
}

void TViewControl::DoRotateView(int x, int y) {
    DoRotateView(FRotatePrev.x, FRotatePrev.y, x, y);
    // Each call turns only by the step since the previous one, so FRotatePrev must be seeded when
    // the drag starts.
    FRotatePrev = {x, y};
}

void TViewControl::DoZoomDrag(int x, int y) {
    const float k = std::round(FDPIScale * 200);
    // Computed from the scale and point at the start of the drag, so steps do not add up errors
    // and returning to the start restores the scale. At DPI scale 1, 100 pixels right gives 1.5
    // times, and 100 right and 100 down 2.25 times.
    SetSceneScale(FStartSceneScale * (1 + static_cast<float>(x - FStartPt.x) / k) *
                  (1 + static_cast<float>(y - FStartPt.y) / k));
    Run(Host.SetZooming);
    Run(Host.CachesDirtyByView);
}

void TViewControl::DoPanLayer(int x, int y, bool allLayer) {
    (void)allLayer;
    LayerPanned = true;
    // The delta covers the whole drag since FStartPt, not the last step, and points from the
    // current position back to the start.
    const glm::vec2 d = ScreenDeltaToSceneDelta(FStartPt, {x, y});
    Run(Host.TranslatePaper, d, FScene.GLPaper->Width, FScene.GLPaper->Height);
}

void TViewControl::AddBrushRigAngles(float dPitch, float dRoll, float dTurn) {
    TGLBaseSceneObject& p = *FScene.DCBrushPitch;
    TGLBaseSceneObject& r = *FScene.DCBrushRoll;
    TGLBaseSceneObject& t = *FScene.DCBrushTurnAndBase;
    // Pitch and roll stop at 90 degrees either way, so 80 + 20 gives 90; the turn below has no
    // limit.
    p.SetPitchAngle(std::clamp(p.PitchAngle() + dPitch, -90.0f, 90.0f));
    r.SetRollAngle(std::clamp(r.RollAngle() + dRoll, -90.0f, 90.0f));
    t.SetTurnAngle(t.TurnAngle() + dTurn);
}

} // namespace lw
