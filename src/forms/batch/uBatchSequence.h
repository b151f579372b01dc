#pragma once
// What the batch window's "Sequence Output" mode needs of the special-effects panel: the two lists
// of numbered map files, how colour maps pair with control maps, the two frame loaders and one
// counted effect run. The effects panel implements it; tests drive the batch window with a fake.
//
// Main thread only.
#include <QString>
#include <QStringList>

#include <functional>

#include "uSimMisc.h"

namespace lw {

class TBatchSequenceSource {
public:
    virtual ~TBatchSequenceSource() = default;
    // The control maps' and the colour maps' files, in frame order (empty when no folder is set).
    virtual QStringList ControlMapFiles() const = 0;
    virtual QStringList ColorMapFiles() const = 0;
    virtual TColorMapMode ColorMapMode() const = 0;
    // Loads frame aFrameIndex's file into its panel; true when it is loaded (also when it already was).
    virtual bool OnLoadSrcCtrlMapFrame(int aFrameIndex, const QString& aFrameFilename) = 0;
    virtual bool OnLoadSrcColMapFrame(int aFrameIndex, const QString& aFrameFilename) = 0;
    // Runs one counted effect to its end; between frames it asks aAborting whether to stop.
    virtual void PerformSim(bool aStartAnew, bool aWetPaperFirst, const std::function<bool()>& aAborting) = 0;
};

} // namespace lw
