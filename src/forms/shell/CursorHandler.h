#pragma once
// A wait cursor for the length of a block: the reference sets the application's cursor when made and
// restores the one before it when released, also when the block is left by an exception. Nested
// scopes restore in reverse order, so the outermost gives back the cursor that was there first.
//
//     auto wait = CreateAutoHourGlass();
//     ... long work ...
//
// Main thread only.
#include <Qt>

#include <memory>

namespace lw {

class TAutoCursor {
public:
    explicit TAutoCursor(Qt::CursorShape Cursor);
    ~TAutoCursor();
    TAutoCursor(const TAutoCursor&) = delete;
    TAutoCursor& operator=(const TAutoCursor&) = delete;

private:
    bool FSet = false;
};

using IAutoCursor = std::shared_ptr<TAutoCursor>;

IAutoCursor CreateAutoCursor(Qt::CursorShape Cursor);
IAutoCursor CreateAutoHourGlass();

} // namespace lw
