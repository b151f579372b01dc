// The canvas widget.
#include <epoxy/gl.h>

#include "uGLSceneViewer.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include "uGuardedApplication.h"

namespace lw {

namespace {

// The canvas's hooks run the painting's work: an exception ends at this edge, goes to the error
// routine, and the event counts as handled (so Qt does not act on it a second time).
template <class F> bool Guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        TGuardedApplication::ReportCurrentException();
        return true;
    }
}

} // namespace


namespace {

const char* kVertex = R"(#version 330 core
out vec2 vTexCoord;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 1), float(gl_VertexID & 2));
    vTexCoord = p * 0.5;
    gl_Position = vec4(p - 1.0, 0.0, 1.0);
}
)";
const char* kFragment = R"(#version 330 core
in vec2 vTexCoord;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uImage, vTexCoord).rgb, 1.0); }
)";

uint32_t Compile(GLenum kind, const char* src) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

} // namespace

TGLSceneViewer::TGLSceneViewer(QWidget* parent) : QOpenGLWidget(parent) {
    setObjectName("GLSceneViewer");
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

TGLSceneViewer::~TGLSceneViewer() {
    QObject::disconnect(FContextGone);
    if (context()) {
        makeCurrent();
        FreeGL();
        doneCurrent();
    }
}

void TGLSceneViewer::FreeGL() {
    if (FProgram) glDeleteProgram(FProgram);
    FVao.destroy();
    if (FSampler) glDeleteSamplers(1, &FSampler);
    FProgram = FSampler = 0;
}

int TGLSceneViewer::DeviceWidth() const {
    return static_cast<int>(width() * devicePixelRatioF() + 0.5);
}
int TGLSceneViewer::DeviceHeight() const {
    return static_cast<int>(height() * devicePixelRatioF() + 0.5);
}

void TGLSceneViewer::initializeGL() {
    // The widget's context goes away with its top-level window's changes: free with it.
    // A new context (the widget moved to another window) takes the handler over from the old one.
    QObject::disconnect(FContextGone);
    FContextGone = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        FreeGL();
        doneCurrent();
    });
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    FProgram = glCreateProgram();
    glAttachShader(FProgram, vs);
    glAttachShader(FProgram, fs);
    glLinkProgram(FProgram);
    glDeleteShader(vs);
    glDeleteShader(fs);
    FVao.create();
    // The buffer's own sampling may ask for mipmaps it does not have: one texel per pixel, no mipmaps.
    glGenSamplers(1, &FSampler);
    glSamplerParameteri(FSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(FSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(FSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(FSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void TGLSceneViewer::resizeGL(int w, int h) {
    if (OnResize)
        Guarded([&] {
            OnResize(static_cast<int>(w * devicePixelRatioF() + 0.5),
                     static_cast<int>(h * devicePixelRatioF() + 0.5));
            return true;
        });
}

void TGLSceneViewer::paintGL() {
    // Hooks may have made the program's context current since Qt made this one current.
    makeCurrent();
    ++FPaintCount;
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glViewport(0, 0, DeviceWidth(), DeviceHeight());
    uint32_t tex = 0;
    if (TextureToShow)
        Guarded([&] {
            tex = TextureToShow();
            return true;
        });
    // The hook may have made another context current before it failed.
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    if (!tex || !FProgram) {
        glClearColor(0.67f, 0.67f, 0.67f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(FProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindSampler(0, FSampler);
    glUniform1i(glGetUniformLocation(FProgram, "uImage"), 0);
    FVao.bind();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    FVao.release();
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

bool TGLSceneViewer::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (OnTouch && Guarded([&] { return OnTouch(*static_cast<QTouchEvent*>(e)); })) {
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QOpenGLWidget::event(e);
}

void TGLSceneViewer::tabletEvent(QTabletEvent* e) {
    if (OnTablet && Guarded([&] { return OnTablet(*e, ToDevice(e->position())); }))
        e->accept();
    else
        e->ignore(); // Qt then sends the mouse events it makes of it
}

void TGLSceneViewer::mousePressEvent(QMouseEvent* e) {
    if (!OnMouseDown || !Guarded([&] { return OnMouseDown(*e, ToDevice(e->position())); }))
        QOpenGLWidget::mousePressEvent(e);
}
void TGLSceneViewer::mouseMoveEvent(QMouseEvent* e) {
    if (!OnMouseMove || !Guarded([&] { return OnMouseMove(*e, ToDevice(e->position())); }))
        QOpenGLWidget::mouseMoveEvent(e);
}
void TGLSceneViewer::mouseReleaseEvent(QMouseEvent* e) {
    if (!OnMouseUp || !Guarded([&] { return OnMouseUp(*e, ToDevice(e->position())); }))
        QOpenGLWidget::mouseReleaseEvent(e);
}
void TGLSceneViewer::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!OnMouseDoubleClick || !Guarded([&] { return OnMouseDoubleClick(*e, ToDevice(e->position())); }))
        QOpenGLWidget::mouseDoubleClickEvent(e);
}
void TGLSceneViewer::wheelEvent(QWheelEvent* e) {
    if (!OnWheel || !Guarded([&] { return OnWheel(*e, ToDevice(e->position())); })) QOpenGLWidget::wheelEvent(e);
}
void TGLSceneViewer::enterEvent(QEnterEvent* e) {
    if (OnMouseEnter) Guarded([&] {
        OnMouseEnter();
        return true;
    });
    QOpenGLWidget::enterEvent(e);
}
void TGLSceneViewer::leaveEvent(QEvent* e) {
    if (OnMouseLeave) Guarded([&] {
        OnMouseLeave();
        return true;
    });
    QOpenGLWidget::leaveEvent(e);
}

} // namespace lw
