/*
 * Reads pictures and text from the system clipboard through Qt. Every query fetches the current
 * data anew, so an answer from HasImage may be outdated by the time Image is called; Image
 * therefore checks again and reports failure itself.
 */
#include "uQtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstring>

#include "uTranslate.h"

namespace lw {

namespace {

// The first local file of a file manager's copy ("" when there is none).
QString LocalFile(const QMimeData& d) {
    if (!d.hasUrls()) return {};
    for (const QUrl& u : d.urls())
        if (u.isLocalFile()) return u.toLocalFile();
    return {};
}

} // namespace

// The returned data belongs to the clipboard and should be used at once, not stored.
const QMimeData* TQtClipboard::Data() {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->mimeData() : nullptr;
}

bool TQtClipboard::HasImage() const {
    const QMimeData* d = Data();
    return d && d->hasImage();
}

bool TQtClipboard::Image(TPixels32& picture, std::string& error) const {
    const QMimeData* d = Data();
    // imageData may hold no usable image; the cast then gives a null QImage, which the next test
    // turns into an error.
    const QImage source = d ? qvariant_cast<QImage>(d->imageData()) : QImage();
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
        error = _("The picture on the clipboard could not be read.");
        return false;
    }
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) {
        error = _("The picture on the clipboard could not be read.");
        return false;
    }
    picture.SetSize(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(picture.Pixels.data() + static_cast<size_t>(y) * img.width(), img.constScanLine(y),
                    static_cast<size_t>(img.width()) * 4);
    picture.DrawMode = img.hasAlphaChannel() ? dmBlend : dmOpaque;
    return true;
}

bool TQtClipboard::HasText() const {
    const QMimeData* d = Data();
    return d && (!LocalFile(*d).isEmpty() || d->hasText());
}

std::string TQtClipboard::Text() const {
    const QMimeData* d = Data();
    if (!d) return {};
    // A copied file wins over plain text, in the same order as HasText.
    const QString file = LocalFile(*d);
    return (file.isEmpty() ? d->text() : file).toStdString();
}

} // namespace lw
