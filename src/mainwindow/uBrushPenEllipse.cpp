/*
 * Maps a contact ellipse from screen pixels through the Host hooks into scene units, then rebuilds
 * a closed ring of nodes plus its centre. Update gathers the inputs, and
 * CalculateSceneSpaceEllipsePoints fills the node arrays, the point object and BoundingRect
 * together, so that all three describe the same ellipse. RenderLine reads the node set back when
 * the group renders. PlaceInScene has to run before that, as it creates the line and hands the
 * points to the group; updating works before placement too.
 */
#include "uBrushPenEllipse.h"

#include <cmath>

#include "uBrushPen.h"
#include "uGLLines.h"
#include "uGLPoints.h"
#include "uGLScene.h"

namespace lw {

TBrushPenEllipse::TBrushPenEllipse(TBrushPenManager& manager) : FManager(manager) {
    FOwnPoints = std::make_unique<TGLPoints>("EllipseNodes");
    FPoints = FOwnPoints.get();
    BoundingRect.PrepareForUpdate();
}

TBrushPenEllipse::~TBrushPenEllipse() = default;

// A second call returns at once: FOwnPoints is empty after the move, so nothing would be left to
// adopt. FPoints stays usable because the object only changes owner.
void TBrushPenEllipse::PlaceInScene(TGLDummyCube& parent) {
    if (FGroup) return;
    FGroup = &parent.AddChild<TGLDirectOpenGL>("DGLBrushPenEllipse");
    FGroup->Visible = false;
    FGroup->OnRender = [this](const TGLRenderInfo&) { RenderLine(); };
    FGroup->AdoptChild(std::move(FOwnPoints));
    FLine = &FGroup->AddChild<TGLLines>("DGLBrushPenEllipseLine");
    FLine->LineWidth = 4.0f;
    FLine->LineColor = glm::vec4(0.5f, 0.5f, 1.0f, 1.0f);
}

void TBrushPenEllipse::RenderLine() {
    FLine->Nodes.clear();
    const TEllipseNodes& n = Nodes();
    if (!FManager.Enabled() || FManager.ContactCount() == 0 || n.Count() == 0) return;
    // The rebuild appends the centre last, so this line is the half axis from the node at t = 0 to
    // the centre, L * scale long.
    FLine->Nodes.push_back(n.Positions.front());
    FLine->Nodes.push_back(n.Positions.back());
}

void TBrushPenEllipse::Update(float Screen_x, float Screen_y, float Screen_l, float Screen_s,
                              float Screen_angle, float Scale) {
    const TVector2f P = Host.ScreenToClient
                            ? Host.ScreenToClient(std::nearbyint(Screen_x), std::nearbyint(Screen_y))
                            : TVector2f(std::nearbyint(Screen_x), std::nearbyint(Screen_y));
    const TVector3f S = Host.CursorPoint ? Host.CursorPoint(int(P.x), int(P.y)) : TVector3f(P.x, 0.0f, P.y);
    const float L = Host.ScreenLengthToSceneLength ? Host.ScreenLengthToSceneLength(Screen_l) : Screen_l;
    const float W = Host.ScreenLengthToSceneLength ? Host.ScreenLengthToSceneLength(Screen_s) : Screen_s;
    const TVector4f colour = Host.LoadingColor ? Host.LoadingColor() : TVector4f(1.0f);
    CalculateSceneSpaceEllipsePoints(Nodes(), P, S, L, W, Screen_angle, Scale, colour,
                                     FManager.EllipseNodeCount());
}

void TBrushPenEllipse::CalculateSceneSpaceEllipsePoints(TEllipseNodes& e, TVector2f P, TVector3f S, float L,
                                                        float W, float angle, float scale, TVector4f color,
                                                        int N) {
    BoundingRect.PrepareForUpdate();
    const float c = std::cos(angle), s = std::sin(angle);
    // At least one segment, which keeps step and the v ratio from dividing by zero.
    N = std::max(N, 1);
    const float step = 6.2831853f / float(N);
    // Cleared without giving up capacity: a rebuild allocates nothing once the ring has its size.
    e.Positions.clear();
    e.Colors.clear();
    e.Normals.clear();
    e.TexCoords.clear();
    FPoints->Clear();
    FPoints->PointSize = std::min(Host.CameraSceneScale ? Host.CameraSceneScale() : 1.0f, 10.0f);
    e.Angle = angle;
    e.SrcPos = P;
    const float height = FManager.EllipseHeight(), texScale = FManager.TexScale;
    auto add = [&](float X, float Z, float v) {
        const TVector3f p(X, height, Z);
        TVector3f n(X - S.x, 0.0f, Z - S.z);
        const float len = std::sqrt(n.x * n.x + n.z * n.z);
        // The centre node, and a ring of zero size, have no direction: their normal stays zero
        // instead of becoming NaN.
        if (len > 0) n /= len;
        e.Positions.push_back(p);
        e.Colors.push_back(color);
        e.Normals.push_back(n);
        e.TexCoords.push_back(TVector3f(0.0f, v * texScale, 0.0f));
        FPoints->Add(p, color);
    };
    for (int i = 0; i <= N; ++i) {
        // With N = 4, i = 4 wraps to t = 0 and lands exactly on node 0, while its v is 1 instead
        // of 0: the seam closes without a rounding gap and the texture still runs a full turn.
        const float t = float(i % N) * step;
        const float a = L * std::cos(t) * scale, b = W * std::sin(t) * scale;
        const float X = c * a - s * b + S.x, Z = s * a + c * b + S.z;
        add(X, Z, float(i) / float(N));
        BoundingRect.UpdateBounds(X, Z);
    }
    add(S.x, S.z, 0.5f);
    if (FManager.LoggingEnabled && FManager.OnLog) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s LScenePosx %.4f axis_l %.2f angle %.2f", e.PointsName.c_str(), S.x,
                      L, angle);
        FManager.OnLog(buf, false, 0);
    }
}

} // namespace lw
