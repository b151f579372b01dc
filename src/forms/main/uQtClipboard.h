#pragma once
// The system clipboard through Qt, as paste reads it: a picture, or a text (a file copied in a file
// manager reads as its local path). Nothing is readable when the system gives no data.
#include "uClipboardOps.h"

class QMimeData;

namespace lw {

class TQtClipboard : public TClipboard {
public:
    bool HasImage() const override;
    bool Image(TPixels32& picture, std::string& error) const override;
    bool HasText() const override;
    std::string Text() const override;

private:
    static const QMimeData* Data();
};

} // namespace lw
