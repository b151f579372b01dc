// The paper-tilt thumbnail and its proxy.
#include <epoxy/gl.h>

#include "uThumbMoisture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "uGLContext.h"
#include "uGuardedApplication.h"
#include "uQtTranslate.h"
#include "uShownNumber.h"

namespace lw {

TThumbMoistureProxy ThumbMoistureProxy;

float ClampTiltInput(float V) {
    // The finite test has to come first: std::clamp compares, both comparisons with a NaN are
    // false, and the NaN would come through.
    if (!std::isfinite(V)) return 0.0f;
    return std::clamp(V, -1.0f, 1.0f);
}

namespace {

// Full input gives a gravity of 0.05, which is 75 scene degrees at 1500 degrees per unit. TiltX
// and TiltY divide by that 75, so a change here has to be made there too.
constexpr float kGravityPerInput = 0.05f;
// The inverse of the 80 pixels per scene unit that the focal length and the camera distance give
// (400 / 5 = 80, 1 / 80 = 0.0125). The three constants have to change together.
constexpr float kPlaneUnitsPerPixel = 0.0125f;
constexpr float kCameraDistance = 5.0f;
// Focal length 50 puts one scene unit at 80 pixels at the camera's distance: the level plane fills
// the thumbnail's outline exactly.
constexpr float kFocalPixels = 50.0f * 8.0f;

// The locations 0 and 1 match the attribute pointers set in initializeGL. A fragment program from
// the host has to take its coordinate under the name vTexCoord, or the two stages don't link.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
uniform mat4 lwModelViewProj;
out vec2 vTexCoord;
void main() {
    vTexCoord = aTexCoord;
    gl_Position = lwModelViewProj * vec4(aPosition, 1.0);
}
)";
// Without the simulation's shader (no paper yet) the plane is plain paper grey.
const char* kFlatFragment = R"(#version 330 core
in vec2 vTexCoord;
out vec4 fragColor;
void main() { fragColor = vec4(0.12, 0.13, 0.16, 1.0); }
)";

// Returns 0 after a compile error, with the shader object already deleted, so a caller has to free
// non-zero names only.
GLuint CompileShader(GLenum Kind, const std::string& Src) {
    const GLuint s = glCreateShader(Kind);
    const char* p = Src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint LinkProgram(const std::string& Fragment) {
    const GLuint v = CompileShader(GL_VERTEX_SHADER, kVertex);
    const GLuint f = CompileShader(GL_FRAGMENT_SHADER, Fragment);
    // Either stage can fail alone; the one that did compile has to be deleted here, as no program
    // has taken it over.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL frees it together with the program, which
    // leaves the program as the one name to own.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Keeps exceptions out of Qt's event dispatch, which doesn't support handlers that throw. The
// exception is reported and the caller carries on after the call, so its own clean-up still runs.
template <class F> void Guarded(F&& f) {
    try {
        f();
    } catch (...) {
        TGuardedApplication::ReportCurrentException();
    }
}

// What a screen reader finds on the thumbnail: a tilt pad (two values, so not a slider) whose value
// text is the tilt, with the action that levels the paper.
class TThumbMoistureAccessible : public QAccessibleWidget {
public:
    explicit TThumbMoistureAccessible(TThumbMoisture* T) : QAccessibleWidget(T, QAccessible::Canvas) {}
    // The cast holds because the constructor takes nothing but a TThumbMoisture.
    TThumbMoisture& Thumb() const { return *static_cast<TThumbMoisture*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::fromStdString(_("Tilt %1, %2"))
                .arg(ShownNumber(Thumb().TiltX(), 2), ShownNumber(Thumb().TiltY(), 2));
        if (t == QAccessible::Description) return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {Tr("Level")}; }
    void doAction(const QString& name) override {
        // The name is compared in its translated form, the same one that actionNames hands out.
        if (name == Tr("Level")) Guarded([this] { Thumb().LevelSurface(); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt asks the installed factories in turn until one returns an interface, so nullptr passes a
// foreign object on.
QAccessibleInterface* ThumbMoistureAccessibleFactory(const QString&, QObject* Object) {
    if (auto* t = qobject_cast<TThumbMoisture*>(Object)) return new TThumbMoistureAccessible(t);
    return nullptr;
}

} // namespace

// ---- the thumbnail -------------------------------------------------------------------------------

TThumbMoisture::TThumbMoisture(TThumbMoistureHost& Host, QWidget* Parent)
    : QOpenGLWidget(Parent), FHost(Host) {
    // The static makes the installation run once per process, however many thumbnails are created.
    // The comma expression gives the void call a value to initialise it with.
    static const bool installed = (QAccessible::installFactory(ThumbMoistureAccessibleFactory), true);
    (void)installed;
    setObjectName("GLSceneViewer_Thumb_Moisture");
    setWindowTitle(Tr("Moisture"));
    setAccessibleName(Tr("Paper tilt"));
    setAccessibleDescription(Tr("Drag to Tilt") + "\n" + Tr("Click to Reset"));
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(64, 48);
    FMenu = new QMenu(this);
    FMenu->setObjectName("PMMoisture");
    FLevel1 = FMenu->addAction(Tr("Level"));
    FLevel1->setObjectName("Level1");
    connect(FLevel1, &QAction::triggered, this, [this] { Guarded([this] { LevelSurface(); }); });
}

TThumbMoisture::~TThumbMoisture() {
    FreeGL();
}

// Runs from the destructor as well as from the context's aboutToBeDestroyed. The names are zeroed
// after deletion, so a second call returns at the first test instead of freeing them again.
void TThumbMoisture::FreeGL() {
    if (!FProgram && !FVao && !FVbo) return;
    if (!context()) return;
    makeCurrent();
    if (FProgram) glDeleteProgram(FProgram);
    if (FVbo) glDeleteBuffers(1, &FVbo);
    if (FVao) glDeleteVertexArrays(1, &FVao);
    FProgram = FVao = FVbo = 0;
    doneCurrent();
}

void TThumbMoisture::SetGravityUI(float Nx, float Ny) {
    Nx = ClampTiltInput(Nx);
    Ny = ClampTiltInput(Ny);
    if (FHost.Recording && FHost.Recording() && FHost.RecordCommand) FHost.RecordCommand('t', Nx, Ny);
    SetGravityVector(kGravityPerInput * Nx, kGravityPerInput * Ny);
}

// Neither records nor limits to the input range; SetGravityUI does both before it calls this.
// FTiltXDeg and FTiltYDeg keep the tilt as it was set, while UpdateGravityFromUI may later
// overwrite FNodes.
void TThumbMoisture::SetGravityVector(float Gx, float Gy) {
    if (!std::isfinite(Gx)) Gx = 0.0f;
    if (!std::isfinite(Gy)) Gy = 0.0f;
    if (FHost.SetFlowGravity) FHost.SetFlowGravity({Gx, Gy});
    FTiltXDeg = TGravityUI::DegreesPerUnit * Gx;
    FTiltYDeg = TGravityUI::DegreesPerUnit * Gy;
    FNodes.Turn = FTiltXDeg;
    FNodes.Pitch = FTiltYDeg;
    update();
}

void TThumbMoisture::LevelSurface() {
    GravityUI.Reset(FNodes);
    // With the old offset kept, the next drag would start from the former tilt instead of from
    // level.
    FTx = FTy = 0;
    FTiltXDeg = FTiltYDeg = 0.0f;
    if (FHost.SetFlowGravity) FHost.SetFlowGravity({0.0f, 0.0f});
    if (FHost.Recording && FHost.Recording() && FHost.RecordCommand) FHost.RecordCommand('t', 0.0f, 0.0f);
    update();
}

// Leaves FTiltXDeg and FTiltYDeg alone, so TiltX and TiltY go on reporting the tilt that was last
// set, whatever the view's rotation does to the scene angles.
void TThumbMoisture::UpdateGravityFromUI(float ViewRotateAngle) {
    const glm::vec2 g = GravityUI.GetGravity(FNodes, ViewRotateAngle);
    if (FHost.SetFlowGravity) FHost.SetFlowGravity(g);
    const glm::vec2 r = FHost.FlowGravityRotated ? FHost.FlowGravityRotated() : g;
    FNodes.Turn = TGravityUI::DegreesPerUnit * r.x;
    FNodes.Pitch = TGravityUI::DegreesPerUnit * r.y;
    // Below 0.01 degrees the view counts as unrotated and the roll is dropped; for larger angles
    // FRoll stays as SetRollAngle left it.
    if (std::fabs(ViewRotateAngle) < 0.01f) FRoll = 0.0f;
    update();
}

void TThumbMoisture::SetRollAngle(float A) {
    FRoll = A;
    update();
}

void TThumbMoisture::SetThumbSize(int W, int H) {
    FThumbW = W;
    FThumbH = H;
    ApplyThumbSize();
}

// Fits the thumbnail's size into the widget less a margin, keeping its proportions. In a 200 x 150
// widget at 96 DPI, 192 x 142 is available; a 400 x 200 thumbnail gets f = min(0.48, 0.71) and
// becomes 192 x 96 pixels, or a plane of 2.4 x 1.2 units. A side that isn't set takes the
// available length, and a small thumbnail is enlarged.
void TThumbMoisture::ApplyThumbSize() {
    const int dpi = FHost.MonitorDPI ? FHost.MonitorDPI() : 96;
    // The margin grows with the monitor: 8 pixels at 96 DPI, 12 at 144.
    const int m = static_cast<int>(std::lround(8.0 * dpi / 96.0));
    const int aw = std::max(1, width() - m), ah = std::max(1, height() - m);
    int w = FThumbW > 0 ? FThumbW : aw, h = FThumbH > 0 ? FThumbH : ah;
    const double f = std::min(double(aw) / w, double(ah) / h);
    FScaledThumbDim = {static_cast<int32_t>(std::lround(w * f)), static_cast<int32_t>(std::lround(h * f))};
    FPlaneSize = {FScaledThumbDim.Width * kPlaneUnitsPerPixel, FScaledThumbDim.Height * kPlaneUnitsPerPixel};
    update();
}

void TThumbMoisture::SetAntiAliasing(bool On) {
    QSurfaceFormat f = format();
    f.setSamples(On ? 2 : 0);
    setFormat(f); // takes effect only before the first show
}

void TThumbMoisture::SetDebugContext(bool On) {
    // Starts from the present format, as SetAntiAliasing does, so that neither setter undoes the
    // other.
    QSurfaceFormat f = format();
    f.setOption(QSurfaceFormat::DebugContext, On);
    setFormat(f);
}

glm::mat4 TThumbMoisture::ModelViewProj(int W, int H) const {
    // The angle is derived from the height so that the focal length stays 400 pixels: a taller
    // viewer shows more of the scene and doesn't enlarge the paper. A height of 150 gives 2 *
    // atan(75 / 400), about 21.2 degrees.
    const float fovy = 2.0f * std::atan((std::max(H, 1) * 0.5f) / kFocalPixels);
    const glm::mat4 proj =
        glm::perspective(fovy, float(std::max(W, 1)) / float(std::max(H, 1)), 0.1f, 100.0f);
    // The camera at (0, 0, -5) looks at the paper; mirrored in x so that the paper reads the right
    // way round from that side.
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), {-1.0f, 1.0f, 1.0f}) *
                           glm::lookAt(glm::vec3(0, 0, -kCameraDistance), glm::vec3(0), glm::vec3(0, 1, 0));
    // Each glm call multiplies from the right, so the last one acts on the plane first: scaled,
    // rolled, pitched, then turned. Scaling after the roll would skew a plane that isn't square.
    glm::mat4 model(1.0f);
    model = glm::rotate(model, glm::radians(FNodes.Turn), {0, 1, 0});   // DCTurn
    model = glm::rotate(model, glm::radians(-FNodes.Pitch), {1, 0, 0}); // DCPitch
    model = glm::rotate(model, glm::radians(FRoll), {0, 0, 1});         // the plane's roll
    model = glm::scale(model, {FPlaneSize.x, FPlaneSize.y, 1.0f});
    return proj * view * model;
}

// The host's answer wins over the local angles, which serve only when the callback is empty. The
// exact comparison works because LevelSurface writes plain zeros.
bool TThumbMoisture::LevelMarksShown() const {
    return FHost.FlowGravityIsZero ? FHost.FlowGravityIsZero() : (FTiltXDeg == 0.0f && FTiltYDeg == 0.0f);
}

void TThumbMoisture::initializeGL() {
    glGenVertexArrays(1, &FVao);
    glGenBuffers(1, &FVbo);
    glBindVertexArray(FVao);
    glBindBuffer(GL_ARRAY_BUFFER, FVbo);
    // A 1 x 1 plane facing the camera (-z), as two triangles: position, texture coordinate.
    const float v[] = {-0.5f, -0.5f, 0, 0, 0, 0.5f, -0.5f, 0, 1, 0, -0.5f, 0.5f, 0, 0, 1,
                       0.5f,  -0.5f, 0, 1, 0, 0.5f, 0.5f,  0, 1, 1, -0.5f, 0.5f, 0, 0, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_STATIC_DRAW);
    // Five floats per vertex: three for the position, then two for the texture coordinate.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Qt can replace the context during the widget's life, for example when it moves to another
    // window. The names have to be freed while their context still exists; initializeGL then runs
    // again for the new one.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { FreeGL(); });
}

// Called on each paint, but compiles only while there is neither a program nor a recorded failure.
// If even the flat program fails, FProgramFailed keeps paintGL from trying again with every frame.
bool TThumbMoisture::BuildProgram() {
    if (FProgram) return true;
    if (FProgramFailed) return false;
    std::string fragment = FHost.MoistureFragmentProgram ? FHost.MoistureFragmentProgram() : std::string();
    FProgram = fragment.empty() ? 0 : LinkProgram(fragment);
    if (!FProgram) FProgram = LinkProgram(kFlatFragment);
    FProgramFailed = FProgram == 0;
    return FProgram != 0;
}

// The arguments aren't needed, as ApplyThumbSize reads the widget's size itself.
void TThumbMoisture::resizeGL(int, int) {
    ApplyThumbSize();
}

void TThumbMoisture::paintGL() {
    QElapsedTimer timer;
    timer.start();
    ++FPaintCount;
    const qreal dpr = devicePixelRatioF();
    // The viewport counts device pixels and the widget logical ones: 200 x 150 at a ratio of 1.5
    // gives 300 x 225.
    glViewport(0, 0, int(width() * dpr), int(height() * dpr));
    // The background: the button-shadow grey of the panel.
    const QColor bg = palette().color(QPalette::Dark);
    glClearColor(bg.redF(), bg.greenF(), bg.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    // The mirroring in ModelViewProj reverses the triangles' winding, so culling could remove the
    // plane.
    glDisable(GL_CULL_FACE);
    if (BuildProgram()) {
        glUseProgram(FProgram);
        // Logical pixels, as in ApplyThumbSize, so that the plane and the corner marks painted
        // below agree at any device pixel ratio.
        const glm::mat4 mvp = ModelViewProj(width(), height());
        glUniformMatrix4fv(glGetUniformLocation(FProgram, "lwModelViewProj"), 1, GL_FALSE, &mvp[0][0]);
        const uint32_t dist = FHost.Dist0Map ? FHost.Dist0Map() : 0;
        const uint32_t mask = FHost.MaskMap ? FHost.MaskMap() : 0;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, dist);
        // The flat program has no such sampler: the location is then -1, which glUniform1i
        // ignores, so both programs can share this path.
        glUniform1i(glGetUniformLocation(FProgram, "uDist0Map"), 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mask);
        glUniform1i(glGetUniformLocation(FProgram, "uMaskMap"), 1);
        glBindVertexArray(FVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        // Unit 1 is cleared before unit 0, which leaves unit 0 active, the GL default, for the
        // painter that follows.
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }
    // The size is 0 x 0 until ApplyThumbSize has run, and there is no outline to mark.
    if (LevelMarksShown() && FScaledThumbDim.Width > 0) {
        // Four corner marks around the paper's outline: two 5-pixel black lines from each corner
        // along its edges, inwards.
        QPainter p(this);
        p.setPen(QPen(Qt::black, 2));
        const int x0 = (width() - FScaledThumbDim.Width) / 2, y0 = (height() - FScaledThumbDim.Height) / 2;
        const int x1 = x0 + FScaledThumbDim.Width, y1 = y0 + FScaledThumbDim.Height;
        const int l = 5;
        p.drawLine(x0, y0, x0 + l, y0);
        p.drawLine(x0, y0, x0, y0 + l);
        p.drawLine(x1, y0, x1 - l, y0);
        p.drawLine(x1, y0, x1, y0 + l);
        p.drawLine(x0, y1, x0 + l, y1);
        p.drawLine(x0, y1, x0, y1 - l);
        p.drawLine(x1, y1, x1 - l, y1);
        p.drawLine(x1, y1, x1, y1 - l);
    }
    // Time spent on the CPU issuing the drawing; the GPU may still be at work when it is taken.
    FLastPaintMs = timer.nsecsElapsed() / 1e6;
}

void TThumbMoisture::mousePressEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return QOpenGLWidget::mousePressEvent(E);
    const QPoint p = E->position().toPoint();
    sx = p.x();
    sy = p.y();
    // The press point plus the offset left by the last drag, so that a new drag continues from the
    // present tilt. In a 200-pixel-wide widget, a drag from 100 to 150 gives 0.25 and leaves FTx =
    // -50; a press at 80 then sets tx = 30, and (80 - 30) / 200 is 0.25 again.
    tx = p.x() + FTx;
    ty = p.y() + FTy;
    FTiltUIMouseDown = true;
}

void TThumbMoisture::mouseMoveEvent(QMouseEvent* E) {
    if (!FTiltUIMouseDown) return;
    const QPoint p = E->position().toPoint();
    // Both axes are divided by the width, so a pixel tilts by the same amount in either direction.
    // Dragging upwards counts as positive.
    const float w = float(std::max(1, width()));
    Guarded([&] { SetGravityUI((p.x() - tx) / w, (ty - p.y()) / w); });
}

void TThumbMoisture::mouseReleaseEvent(QMouseEvent* E) {
    if (!FTiltUIMouseDown) return;
    const QPoint p = E->position().toPoint();
    // Only the press and release points count: up to 3 pixels apart, x and y added, it is a click
    // and levels the paper, even if the pointer strayed further in between.
    if (std::abs(p.x() - sx) + std::abs(p.y() - sy) > 3) {
        FTx = tx - p.x();
        FTy = ty - p.y();
    } else {
        Guarded([this] { LevelSurface(); });
    }
    FTiltUIMouseDown = false;
}

void TThumbMoisture::contextMenuEvent(QContextMenuEvent* E) {
    FMenu->popup(E->globalPos());
}

// ---- the proxy -----------------------------------------------------------------------------------

void TThumbMoistureProxy::CreateThumbnail(QWidget* Panel) {
    if (FThumb) return;
    // The first GL widget in a shown window switches the window to GL composition: Qt then makes its
    // compositor's context current and leaves it so. The program's context is made current again
    // below, or the simulation work that follows (the settings restore runs here) would draw in
    // Qt's context and read its errors.
    TGLContext* program = TGLContext::Current();
    auto* t = new TThumbMoisture(Host, Panel);
    // Panel owns the window as its Qt parent. FThumb is a QPointer, so it turns null by itself
    // when the panel deletes the window.
    FThumb = t;
    if (Panel && Panel->layout()) Panel->layout()->addWidget(t);
    // Uses SetGravityVector and not SetGravityUI, because CommandTilt has already recorded this
    // tilt and it would be recorded twice.
    if (FHasPendingTilt) {
        // A tilt that arrived before the window: the scene takes it, the gravity vector has it already.
        t->SetGravityVector(kGravityPerInput * FPendingTilt.x, kGravityPerInput * FPendingTilt.y);
        FHasPendingTilt = false;
    } else {
        t->LevelSurface();
    }
    t->SetThumbSize(ThumbWidth, ThumbHeight);
    // The format has to be complete before show(), as the context is created from it.
    t->SetAntiAliasing(AntiAliasing);
    t->SetDebugContext(DebugContext);
    SetViewAngle(ViewRollAngle);
    t->show();
    if (program) program->MakeCurrent();
}

void TThumbMoistureProxy::SetGravity(float Nx, float Ny) {
    if (!FThumb || !Enabled) return;
    Nx = ClampTiltInput(Nx);
    Ny = ClampTiltInput(Ny);
    FThumb->SetGravityUI(Nx, Ny);
    // Equal pairs still reach the thumbnail; only OnChange is held back. Clamping comes first, so
    // 1.2 after 1.0 is no change, and a NaN, which differs even from itself, doesn't count as new
    // each time.
    if (Nx != GravityX || Ny != GravityY) {
        if (OnChange) OnChange();
        GravityX = Nx;
        GravityY = Ny;
    }
}

void TThumbMoistureProxy::Repaint() {
    if (FThumb) FThumb->update();
}

void TThumbMoistureProxy::UpdateGravityFromView(float Angle) {
    if (FThumb) FThumb->UpdateGravityFromUI(Angle);
}

void TThumbMoistureProxy::SetThumbSize(int W, int H) {
    ThumbWidth = W;
    ThumbHeight = H;
    if (FThumb) FThumb->SetThumbSize(W, H);
}

void TThumbMoistureProxy::SetViewAngle(float Angle) {
    ViewRollAngle = Angle;
    // The plane rolls against the view: 30 becomes -30, and anything within 0.01 degrees becomes
    // 0. The unsigned-off angle is kept in ViewRollAngle, from which CreateThumbnail applies it
    // again.
    if (FThumb) FThumb->SetRollAngle(std::fabs(Angle) > 0.01f ? -Angle : 0.0f);
}

void TThumbMoistureProxy::SetAntiAliasing(bool V) {
    AntiAliasing = V;
    if (FThumb) FThumb->SetAntiAliasing(V);
}

void TThumbMoistureProxy::SetDebugContext(bool V) {
    DebugContext = V;
    if (FThumb) FThumb->SetDebugContext(V);
}

void TThumbMoistureProxy::CommandTilt(float Nx, float Ny) {
    if (FThumb) {
        FThumb->SetGravityUI(Nx, Ny);
        return;
    }
    Nx = ClampTiltInput(Nx);
    Ny = ClampTiltInput(Ny);
    if (Host.Recording && Host.Recording() && Host.RecordCommand) Host.RecordCommand('t', Nx, Ny);
    if (Host.SetFlowGravity) Host.SetFlowGravity({kGravityPerInput * Nx, kGravityPerInput * Ny});
    // A later command replaces an earlier one: the window takes just the last tilt when it is
    // created.
    FPendingTilt = {Nx, Ny};
    FHasPendingTilt = true;
}

// The settings for the next window (size, roll angle, anti-aliasing, debug context) stay, as do
// Host and OnChange.
void TThumbMoistureProxy::Reset() {
    delete FThumb.data();
    FThumb = nullptr;
    FHasPendingTilt = false;
    FPendingTilt = {0.0f, 0.0f};
    GravityX = GravityY = 0.0f;
    Enabled = false;
}

} // namespace lw
