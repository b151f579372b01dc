/*
 * Edits a compression-options record through a codec list, a quality, a key-frame interval and a
 * data rate. SetOptions turns the record's units into the ones shown and Options turns them back,
 * so values are rounded and clamped on the way. CodecChanged alone settles which fields are
 * usable, and it runs after a load, a new codec or a data-rate toggle. Execute ties these
 * together: load the record if it is valid, run the dialog, then write the fields back.
 */
#include "uDialogVideoCompression.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "uQtTranslate.h"
#include "uTranslate.h"
#include "uVideoWriter.h"

namespace lw {

std::function<int(TDialogVideoCompression&)> TDialogVideoCompression::RunModal;

namespace {

// The codecs whose quality the writer passes on to the encoder.
bool HasQuality(uint32_t FourCC) {
    // An unknown code counts as having no quality. Codecs are told apart by encoder name, so
    // several codes that share an encoder get the same answer.
    const TVideoCodecInfo* c = FindVideoCodec(FourCC);
    if (!c) return false;
    return c->Encoder == "mpeg4" || c->Encoder == "libxvid" || c->Encoder == "mjpeg" || c->Encoder == "libx264";
}

} // namespace

TDialogVideoCompression::TDialogVideoCompression(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("DialogVideoCompression");
    SetCaption(Tr("Video Compression"));
    setWindowTitle(Tr("Video Compression"));
    if (Owner) SetInitPositionFlag(true);
    auto* client = static_cast<QVBoxLayout*>(ClientPanel()->layout());

    auto* body = new QWidget(ClientPanel());
    auto* form = new QFormLayout(body);
    form->setContentsMargins(16, 12, 16, 4);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    Combo_Codec = new QComboBox(body);
    Combo_Codec->setObjectName("Combo_Codec");
    // Each item carries its FourCC as data; SetOptions finds an item and Options reads the choice
    // by that code, not by position, as the list depends on what is available. Code 0 stands for
    // uncompressed frames and gets a translated caption. The uint type must match the one findData
    // is given in SetOptions.
    for (const TVideoCodecInfo& c : AvailableVideoCodecs())
        Combo_Codec->addItem(c.FourCC == 0 ? Tr("Full Frames (Uncompressed)") : QString::fromStdString(c.Caption),
                             QVariant::fromValue<uint>(c.FourCC));
    Combo_Codec->setAccessibleName(Tr("Compressor"));
    form->addRow(Tr("Compressor") + ":", Combo_Codec);

    Spin_Quality = new QSpinBox(body);
    Spin_Quality->setObjectName("Spin_Quality");
    Spin_Quality->setRange(0, 100);
    Spin_Quality->setSuffix(" %");
    Spin_Quality->setAccessibleName(Tr("Compression Quality"));
    form->addRow(Tr("Compression Quality") + ":", Spin_Quality);

    // A check, its number and the unit after it, on one row.
    auto checkedRow = [&](QCheckBox*& check, QSpinBox*& spin, const char* name, const char* caption, int most,
                          const char* unit) {
        // The check and spin pointers are references to the members, so this call fills them. The
        // row widget owns its controls, and the lower limit of 1 means that a zero interval or
        // rate cannot be entered.
        auto* row = new QWidget(body);
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        check = new QCheckBox(Tr(caption), row);
        check->setObjectName(QString("Check_") + name);
        spin = new QSpinBox(row);
        spin->setObjectName(QString("Spin_") + name);
        spin->setRange(1, most);
        spin->setAccessibleName(Tr(caption));
        l->addWidget(check);
        l->addWidget(spin);
        l->addWidget(new QLabel(Tr(unit), row));
        l->addStretch(1);
        form->addRow(row);
    };
    // N_ only marks the captions for translation; checkedRow translates them with Tr when it
    // builds the row.
    checkedRow(Check_KeyFrames, Spin_KeyFrames, "KeyFrames", N_("Key frame every"), 9999, N_("frames"));
    checkedRow(Check_DataRate, Spin_DataRate, "DataRate", N_("Data rate"), 100000, N_("KB/s"));
    client->addWidget(body, 1);

    auto* buttons = new QWidget(ClientPanel());
    auto* br = new QHBoxLayout(buttons);
    br->setContentsMargins(16, 4, 16, 12);
    br->addStretch(1);
    Button_OK = new QPushButton(Tr("OK"), buttons);
    Button_OK->setObjectName("Button_OK");
    Button_OK->setDefault(true);
    Button_Cancel = new QPushButton(Tr("Cancel"), buttons);
    Button_Cancel->setObjectName("Button_Cancel");
    for (QPushButton* b : {Button_OK, Button_Cancel}) {
        b->setMinimumWidth(90);
        br->addWidget(b);
    }
    client->addWidget(buttons);
    connect(Button_OK, &QPushButton::clicked, this, [this] { accept(); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(Combo_Codec, &QComboBox::currentIndexChanged, this, [this] { CodecChanged(); });
    connect(Check_KeyFrames, &QCheckBox::toggled, Spin_KeyFrames, &QWidget::setEnabled);
    // A data rate takes the place of the quality, so this toggle has to work out the whole enabled
    // state again, not just its own number.
    connect(Check_DataRate, &QCheckBox::toggled, this, [this] { CodecChanged(); });

    // These stay in force when Execute gets a record without kVideoFlagValid. Quality is in
    // hundredths of a percent, so 7500 shows as 75 %. SetOptions comes after the connections and
    // the controls, all of which it relies on.
    TAVICompressOptions defaults;
    defaults.fccHandler = FourCCToInt('F', 'M', 'P', '4');
    defaults.dwQuality = 7500;
    defaults.dwKeyFrameEvery = 25;
    defaults.dwFlags = kVideoFlagKeyFrames;
    SetOptions(defaults);
    resize(440, 230);
}

// Loads the record into the controls, bringing each number into its control's range. Flags decide
// the two checks; the numbers are filled in even when their check is off.
void TDialogVideoCompression::SetOptions(const TAVICompressOptions& O) {
    int i = Combo_Codec->findData(QVariant::fromValue<uint>(O.fccHandler));
    // findData gives -1 for a codec that is not offered here; the first item is then taken.
    if (i < 0) i = 0;
    Combo_Codec->setCurrentIndex(i);
    // The limit is applied before the division: 7550 shows as 75 and 12000 as 100. The part below
    // one percent is lost, so 7550 comes back from Options as 7500.
    Spin_Quality->setValue(static_cast<int>(std::min<uint32_t>(O.dwQuality, 10000) / 100));
    Check_KeyFrames->setChecked(O.dwFlags & kVideoFlagKeyFrames);
    // Zero means that no interval was stored and shows as 25; larger values stop at the control's
    // 9999.
    Spin_KeyFrames->setValue(O.dwKeyFrameEvery > 0 ? static_cast<int>(std::min<uint32_t>(O.dwKeyFrameEvery, 9999)) : 25);
    Spin_KeyFrames->setEnabled(Check_KeyFrames->isChecked());
    Check_DataRate->setChecked(O.dwFlags & kVideoFlagDataRate);
    // Bytes per second become whole KB/s: 307200 shows as 300 and 2047 as 1. Anything below 1024
    // would round to 0, which the control cannot hold, so 300 is shown instead.
    Spin_DataRate->setValue(O.dwBytesPerSecond >= 1024
                                ? static_cast<int>(std::min<uint32_t>(O.dwBytesPerSecond / 1024, 100000))
                                : 300);
    // The signals fire only when a value really changes, so a record equal to what is shown would
    // otherwise leave the enabled states unset.
    CodecChanged();
}

// Reads the controls whether they are enabled or not, so a disabled quality or interval is still
// written. The largest rate, 100000 * 1024 = 102400000, fits in 32 bits. kVideoFlagValid marks the
// record as filled, which Execute looks for the next time.
TAVICompressOptions TDialogVideoCompression::Options() const {
    TAVICompressOptions o;
    o.fccType = FourCCToInt('v', 'i', 'd', 's');
    o.fccHandler = Combo_Codec->currentIndex() >= 0 ? Combo_Codec->currentData().toUInt() : 0;
    o.dwQuality = static_cast<uint32_t>(Spin_Quality->value()) * 100;
    o.dwKeyFrameEvery = static_cast<uint32_t>(Spin_KeyFrames->value());
    o.dwBytesPerSecond = static_cast<uint32_t>(Spin_DataRate->value()) * 1024;
    o.dwFlags = kVideoFlagValid | (Check_KeyFrames->isChecked() ? kVideoFlagKeyFrames : 0) |
                (Check_DataRate->isChecked() ? kVideoFlagDataRate : 0);
    return o;
}

// Enables the fields that matter for the chosen codec. With an empty list or an unknown code no
// codec is found, lossy is false and all four codec-dependent fields go grey; their values and
// checks are kept.
void TDialogVideoCompression::CodecChanged() {
    const uint32_t fcc = Combo_Codec->currentIndex() >= 0 ? Combo_Codec->currentData().toUInt() : 0;
    const TVideoCodecInfo* c = FindVideoCodec(fcc);
    // Lossless and uncompressed frames have no quality, key frames or data rate to choose.
    const bool lossy = c && c->Encoder != "ffv1" && c->Encoder != "rawvideo";
    Spin_Quality->setEnabled(HasQuality(fcc) && !Check_DataRate->isChecked());
    Check_KeyFrames->setEnabled(lossy);
    Spin_KeyFrames->setEnabled(lossy && Check_KeyFrames->isChecked());
    Check_DataRate->setEnabled(lossy);
    Spin_DataRate->setEnabled(lossy && Check_DataRate->isChecked());
}

bool TDialogVideoCompression::Execute(TAVICompressOptions& O, QWidget* Owner) {
    TDialogVideoCompression d(Owner);
    // Above an owner that stays on top (the recorder window), or it would hide the dialog.
    if (Owner && Owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        d.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A record the dialog never filled (no options stored yet) keeps the dialog's own defaults.
    if (O.dwFlags & kVideoFlagValid) d.SetOptions(O);
    // The hook, when set, replaces exec() and its return value is judged in the same way, so it
    // must give QDialog::Accepted for a yes.
    const int r = RunModal ? RunModal(d) : d.exec();
    // Copied back before the result is judged, so a cancelled dialog changes O as well. A caller
    // that needs the former record after a cancel has to keep a copy.
    O = d.Options();
    return r == QDialog::Accepted;
}

} // namespace lw
