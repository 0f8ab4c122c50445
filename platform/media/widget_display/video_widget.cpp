/*
 * Paints the frame it borrows from the display, then the subtitles for that frame's start time,
 * both placed by the same picture rectangle. Nothing is kept between paints: each one reads the
 * frame and asks the compositor for the scene again. Input events go to the handler, whose answer
 * decides whether Qt sees them as accepted.
 */
#include "platform/media/widget_display/detail/video_widget.h"

#include <QImage>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/media/subtitles/subtitle_compositor.h"

VideoWidget::VideoWidget(const VideoFrame& frame, SubtitleCompositor& subtitles, Scaling scaling, InputHandler input,
                         QWidget* parent)
    : QWidget(parent), frame(frame), subtitles(subtitles), scaling(scaling), input(std::move(input)) {
    // Every pixel is painted, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect VideoWidget::PictureRect() const {
    // The empty frame must leave here, ahead of the divisions by its width and height.
    if (scaling == Scaling::Fill || frame.Empty()) return rect();
    // The smaller ratio keeps the whole picture inside: a 640x480 frame in a 1920x1080 widget gets
    // min(3, 2.25) = 2.25, so 1440x1080 at x = 240, y = 0.
    const double scale = std::min(static_cast<double>(width()) / frame.width, static_cast<double>(height()) / frame.height);
    const int shownWidth = static_cast<int>(std::lround(frame.width * scale));
    const int shownHeight = static_cast<int>(std::lround(frame.height * scale));
    return QRect((width() - shownWidth) / 2, (height() - shownHeight) / 2, shownWidth, shownHeight);
}

void VideoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frame.Empty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRect picture = PictureRect();
    // Qt does not clear an opaque widget, so the bars beside the picture have to be painted here.
    if (picture != rect()) painter.fillRect(rect(), Qt::black);
    // The frame's memory as it is: the image borrows it for this paint only.
    const QImage image(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height, frame.width * 4,
                       QImage::Format_RGB32);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, image);
    DrawSubtitles(painter, picture);
}

// The scene's canvas covers the picture: text is laid out at the picture's size on screen,
// bitmap subtitles are scaled from their own canvas.
void VideoWidget::DrawSubtitles(QPainter& painter, const QRect& picture) {
    const SubtitleScene& scene = subtitles.SceneAt(frame.start, frame.width, frame.height, picture.width(), picture.height());
    // Leaves before a canvas without size could be divided by.
    if (scene.canvasWidth <= 0 || scene.canvasHeight <= 0) return;
    // Canvas units to widget pixels: with a canvas 1280 wide and a picture 640 wide the factor is
    // 0.5, so a part at x = 100 lands 50 pixels from the picture's left edge.
    const double across = static_cast<double>(picture.width()) / scene.canvasWidth;
    const double down = static_cast<double>(picture.height()) / scene.canvasHeight;
    for (const SubtitleImage& part : scene.images) {
        const QImage image(reinterpret_cast<const uchar*>(part.pixels.data()), part.width, part.height, part.width * 4,
                           QImage::Format_ARGB32_Premultiplied);
        painter.drawImage(QRectF(picture.x() + part.x * across, picture.y() + part.y * down, part.width * across, part.height * down),
                          image);
    }
}

void VideoWidget::Hand(QEvent* event) {
    // An ignored mouse, wheel or key event is offered by Qt to the parent widget.
    if (!input(*event)) event->ignore();
}

void VideoWidget::mousePressEvent(QMouseEvent* event) { Hand(event); }
void VideoWidget::mouseReleaseEvent(QMouseEvent* event) { Hand(event); }
void VideoWidget::mouseDoubleClickEvent(QMouseEvent* event) { Hand(event); }
void VideoWidget::keyPressEvent(QKeyEvent* event) { Hand(event); }
void VideoWidget::keyReleaseEvent(QKeyEvent* event) { Hand(event); }
void VideoWidget::wheelEvent(QWheelEvent* event) { Hand(event); }

void VideoWidget::closeEvent(QCloseEvent* event) {
    // The opposite test to Hand: ignoring a close event is what stops Qt from closing the widget.
    if (input(*event)) event->ignore();
}
