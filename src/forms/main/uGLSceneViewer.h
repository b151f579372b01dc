#pragma once
// The canvas: a QOpenGLWidget in the program's context family. The scene renders elsewhere (in the
// program's context, into the viewer buffer); paintGL only draws that buffer's texture over the
// widget. Tablet, touch, mouse and wheel events go to the hooks the input code connects.
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>

#include <cstdint>
#include <functional>

class QTabletEvent;
class QTouchEvent;
class QMouseEvent;
class QWheelEvent;

namespace lw {

class TGLSceneViewer : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget* parent = nullptr);
    ~TGLSceneViewer() override;

    // The texture to show (a GL name of the program's context family; 0 shows the background).
    std::function<uint32_t()> TextureToShow;
    // Input: a hook that returns true took the event. Pos is the event's position in the canvas's
    // device pixels (the viewer buffer's pixels, the ones the view's conversions take): the one place
    // where Qt's logical pixels become device pixels.
    std::function<bool(QTabletEvent&, QPointF Pos)> OnTablet;
    std::function<bool(QTouchEvent&)> OnTouch;
    std::function<bool(QMouseEvent&, QPointF Pos)> OnMouseDown, OnMouseMove, OnMouseUp, OnMouseDoubleClick;
    std::function<bool(QWheelEvent&, QPointF Pos)> OnWheel;
    std::function<void()> OnMouseEnter, OnMouseLeave;
    // The canvas changed size (device pixels).
    std::function<void(int w, int h)> OnResize;

    // A position in the canvas's logical pixels (Qt's) in its device pixels.
    QPointF ToDevice(QPointF logical) const { return logical * devicePixelRatioF(); }
    // The canvas's size in device pixels.
    int DeviceWidth() const;
    int DeviceHeight() const;
    // Frames drawn so far.
    int PaintCount() const { return FPaintCount; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent* e) override;
    void tabletEvent(QTabletEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void FreeGL();
    // The widget context's going-away handler; cut when this part of the object goes, before
    // QOpenGLWidget's destructor destroys the context (and would call it on a half-gone viewer).
    QMetaObject::Connection FContextGone;
    uint32_t FProgram = 0;
    QOpenGLVertexArrayObject FVao; // the widget's own context: Qt's wrapper owns it
    uint32_t FSampler = 0;
    int FPaintCount = 0;
};

} // namespace lw
