#pragma once
// "Video Compression": the movie capture's choice of codec (those this FFmpeg can encode), quality,
// key-frame interval and data rate, on the compression-options record the AVI writer keeps.
//
// Main thread only.
#include <functional>

#include "uGLAVIRecorder.h"
#include "uSCFormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace lw {

class TDialogVideoCompression : public TSCFormBase {
    Q_OBJECT
public:
    explicit TDialogVideoCompression(QWidget* Owner = nullptr);

    // Shows the record's choice (an unknown or missing codec: the first one offered).
    void SetOptions(const TAVICompressOptions& O);
    TAVICompressOptions Options() const;

    // The dialog over Owner, modal: true when accepted (O then holds the choice; it is always
    // filled with what the dialog showed). A record without kVideoFlagValid shows the defaults
    // (MPEG-4 Part 2 at 75 %, a key frame every 25 frames).
    static bool Execute(TAVICompressOptions& O, QWidget* Owner);
    // How the dialog is shown modally (exec); tests answer it without a modal loop.
    static std::function<int(TDialogVideoCompression&)> RunModal;

    QComboBox* Combo_Codec = nullptr;
    QSpinBox* Spin_Quality = nullptr;
    QCheckBox* Check_KeyFrames = nullptr;
    QSpinBox* Spin_KeyFrames = nullptr;
    QCheckBox* Check_DataRate = nullptr;
    QSpinBox* Spin_DataRate = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

private:
    void CodecChanged();
};

} // namespace lw
