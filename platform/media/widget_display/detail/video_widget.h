// A widget that draws the video renderer's current frame: filling the whole widget (the owner
// sizes it to the video's aspect ratio) or, full screen, as large as fits with black bars;
// over it the subtitles shown at that frame's time, laid out at the size the picture is drawn.
// A frame converted to the size the picture is drawn at (ShownSize) is drawn as it is; one of
// another size, until the next frame comes at the new size, is scaled smoothly. Button, wheel
// and key input, and the window manager's request to close the widget, are handed to the
// display, and so is every change of the widget's size. GUI thread only.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/media/video/video_frame_slot.h"

class SubtitleCompositor;

class VideoWidget final : public QWidget {
public:
    enum class Scaling { Fill, Fit };
    // Gets every button, wheel, key and close event; returns whether it took the event. A close it
    // takes leaves the widget open.
    using InputHandler = std::function<bool(QEvent& event)>;

    // `frame` (the display's shown frame) and `subtitles` outlive the widget; `parent` as for
    // QWidget. `resized` is called after each change of the widget's size.
    VideoWidget(const VideoFrame& frame, SubtitleCompositor& subtitles, Scaling scaling, InputHandler input,
                std::function<void()> resized, QWidget* parent);

    // The rectangle of the widget that the frame covers.
    QRect PictureRect() const;
    // The size in device pixels to convert pictures to, so that they are drawn as they are;
    // empty while a picture fitted into the widget has no aspect yet (no frame).
    QSize ShownSize() const;
    // Draws the widget again where it is on a screen: a window larger than the screens (a 4K
    // video at its own size) is not drawn where nobody can see it, until it moves there.
    void UpdateOnScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Hand(QEvent* event);
    void DrawSubtitles(QPainter& painter, const QRect& picture);

    const VideoFrame& frame;
    SubtitleCompositor& subtitles;
    const Scaling scaling;
    const InputHandler input;
    const std::function<void()> resized;
};
