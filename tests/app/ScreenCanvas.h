#pragma once
// Where the program's canvas sits in a screenshot: the window is at the screen's top-left corner
// (no window manager under Xvfb) with its menu bar above the canvas.
#include <QImage>

namespace lw::test {

// How far down the screen the viewer's picture starts: the offset at which the most pixels of three
// of the buffer's columns show on the screen (the paper's edges line up at one offset only); -1 when
// even there fewer than four in five do (a moving brush may differ between the two pictures).
inline int CanvasTop(const QImage& screen, const QImage& buffer) {
    const int w = buffer.width(), h = buffer.height();
    int best = -1, bestSame = 0, all = 0;
    for (int top = 0; top + h <= screen.height() && top < 200; ++top) {
        int same = 0;
        all = 0;
        for (int x : {w / 4, w / 2, w * 3 / 4})
            for (int y = 0; y < h; ++y, ++all)
                same += screen.pixel(x, top + y) == buffer.pixel(x, y);
        if (same > bestSame) best = top, bestSame = same;
    }
    return bestSame * 5 >= all * 4 ? best : -1;
}

} // namespace lw::test
