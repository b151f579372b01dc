#pragma once
// Small value types passed around the whole program: integer sizes and rectangles.
#include <cstdint>

namespace lw {

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// An integer width and height: canvas, paper, texture, image and export sizes.
struct TDim2D {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TDim2D&, const TDim2D&) = default;
};

// An integer rectangle; Right and Bottom are outside (the first column / row not covered).
struct TMyRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

} // namespace lw
