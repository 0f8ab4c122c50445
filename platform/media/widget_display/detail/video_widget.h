// A widget that draws the video renderer's current frame scaled smoothly: filling the whole
// widget (the owner sizes it to the video's aspect ratio) or, full screen, as large as fits
// with black bars; over it the subtitles shown at that frame's time, laid out at the size the
// picture is drawn. Button, wheel and key input, and the window manager's request to close the
// widget, are handed to the display. GUI thread only.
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
    // QWidget.
    VideoWidget(const VideoFrame& frame, SubtitleCompositor& subtitles, Scaling scaling, InputHandler input, QWidget* parent);

    // The rectangle of the widget that the frame covers.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Hand(QEvent* event);
    void DrawSubtitles(QPainter& painter, const QRect& picture);

    const VideoFrame& frame;
    SubtitleCompositor& subtitles;
    const Scaling scaling;
    const InputHandler input;
};
