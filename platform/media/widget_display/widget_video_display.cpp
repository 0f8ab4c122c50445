#include "platform/media/widget_display/detail/widget_video_display.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <utility>

#include "platform/media/host/window_host.h"
#include "platform/media/widget_display/detail/video_application.h"
#include "platform/media/widget_display/detail/video_widget.h"
#include "platform/messages/input_messages.h"
#include "platform/messages/message_codes.h"

namespace {

// Window styles as the window system gives them.
constexpr LONG kCaption = 0x00C00000;
// Styles a video window cannot take: disabled, minimised, maximised, scroll bars.
constexpr LONG kRefusedStyles = 0x08000000 | 0x20000000 | 0x01000000 | 0x00100000 | 0x00200000;
// An overlapped window that clips its children and siblings.
constexpr LONG kDefaultStyle = 0x00CF0000 | 0x06000000;

// The size of a window of its own that nobody has placed.
constexpr QSize kUnplacedSize{320, 240};

// Moving a widget to another parent hides it: an overlay keeps whether it was shown, its place
// and its rank above the picture. Without a parent it stays hidden, never a window of its own.
void MoveOverlay(QWidget* overlay, QWidget* parent) {
    const bool shown = !overlay->isHidden();
    const QRect place = overlay->geometry();
    overlay->setParent(parent);
    overlay->setGeometry(place);
    overlay->setVisible(shown && parent != nullptr);
    overlay->raise();
}

}  // namespace

std::unique_ptr<VideoDisplay> CreateVideoDisplay(VideoFrameSlot& slot, FullScreenLeft fullScreenLeft) {
    return std::make_unique<WidgetVideoDisplay>(slot, std::move(fullScreenLeft));
}

WidgetVideoDisplay::WidgetVideoDisplay(VideoFrameSlot& slot, FullScreenLeft fullScreenLeft)
    : slot(slot), fullScreenLeft(std::move(fullScreenLeft)), style(kDefaultStyle) {}

WidgetVideoDisplay::~WidgetVideoDisplay() {
    QObject* oldNotifier = nullptr;
    {
        std::lock_guard<std::mutex> guard(notifyLock);
        oldNotifier = std::exchange(notifier, nullptr);
    }
    // Deleting the notifier also drops a queued call that still waits.
    delete oldNotifier;
    ReturnOverlays();
    delete full.data();
    delete child.data();
}

QWidget* WidgetVideoDisplay::OwnerWidget() const {
    WindowHost* host = CurrentWindowHost();
    return owner != 0 && host != nullptr ? host->WidgetOf(owner) : nullptr;
}

// The screen that shows the most of the window, the primary among equals. Qt's own idea of
// a window's screen goes by a single point, which for a window larger than its monitor can
// be the neighbouring monitor or none.
QScreen* WidgetVideoDisplay::OwnerScreen() const {
    QWidget* ownerWidget = OwnerWidget();
    if (ownerWidget == nullptr && child) ownerWidget = child;
    QScreen* best = QGuiApplication::primaryScreen();
    if (ownerWidget == nullptr) return best;
    const QRect frame = ownerWidget->window()->frameGeometry();
    const auto shownArea = [&frame](const QScreen* screen) {
        const QRect shown = frame.intersected(screen->geometry());
        return shown.isEmpty() ? 0LL : static_cast<long long>(shown.width()) * shown.height();
    };
    long long bestArea = best != nullptr ? shownArea(best) : 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const long long area = shownArea(screen);
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

void WidgetVideoDisplay::EnsureNotifier() {
    std::lock_guard<std::mutex> guard(notifyLock);
    if (notifier == nullptr) notifier = new QObject;
}

bool WidgetVideoDisplay::EnsureChild() {
    if (child) return true;
    if (!EnsureVideoApplication()) return false;
    EnsureNotifier();
    child = new VideoWidget(shown, subtitles, VideoWidget::Scaling::Fill, [this](QEvent& event) { return Forward(event); }, nullptr);
    PlaceChild(OwnerWidget());
    ShowLatest();
    return true;
}

// Puts the child into the owner (or makes it a window of its own) at its position and with
// its visibility. Reparenting hides a widget, so it happens only when something changes.
void WidgetVideoDisplay::PlaceChild(QWidget* ownerWidget) {
    const bool frameless = (style & kCaption) == 0;
    if (ownerWidget != nullptr) {
        if (child->parentWidget() != ownerWidget) child->setParent(ownerWidget, Qt::Widget);
    } else if (!child->isWindow() || child->windowFlags().testFlag(Qt::FramelessWindowHint) != frameless) {
        child->setParent(nullptr, Qt::Window | (frameless ? Qt::FramelessWindowHint : Qt::WindowFlags()));
    }
    if (positionSet) {
        child->setGeometry(position);
    } else if (ownerWidget == nullptr) {
        child->resize(kUnplacedSize);
    }
    child->setVisible(visible && !fullScreen);
}

HRESULT WidgetVideoDisplay::SetOwner(OAHWND newOwner) {
    QWidget* ownerWidget = nullptr;
    if (newOwner != 0) {
        WindowHost* host = CurrentWindowHost();
        ownerWidget = host != nullptr ? host->WidgetOf(newOwner) : nullptr;
        if (ownerWidget == nullptr) return E_INVALIDARG;
    }
    owner = newOwner;
    if (child) {
        PlaceChild(ownerWidget);
        return S_OK;
    }
    return ownerWidget == nullptr || EnsureChild() ? S_OK : E_FAIL;
}

HRESULT WidgetVideoDisplay::SetMessageDrain(OAHWND newDrain) {
    drain = newDrain;
    return S_OK;
}

HRESULT WidgetVideoDisplay::SetWindowStyle(LONG newStyle) {
    if ((newStyle & kRefusedStyles) != 0) return E_INVALIDARG;
    style = newStyle;
    if (child && owner == 0) PlaceChild(nullptr);
    return S_OK;
}

HRESULT WidgetVideoDisplay::SetAutoShow(bool newAutoShow) {
    autoShow = newAutoShow;
    return S_OK;
}

HRESULT WidgetVideoDisplay::SetVisible(bool newVisible) {
    if (!newVisible && fullScreen) LeaveFullScreen();
    visible = newVisible;
    if (!child) return !newVisible || EnsureChild() ? S_OK : E_FAIL;
    child->setVisible(visible && !fullScreen);
    return S_OK;
}

bool WidgetVideoDisplay::Visible() const { return fullScreen || (child && !child->isHidden()); }

HRESULT WidgetVideoDisplay::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
    if (width < 0 || height < 0) return E_INVALIDARG;
    position = QRect(left, top, width, height);
    positionSet = true;
    if (child) child->setGeometry(position);
    return S_OK;
}

HRESULT WidgetVideoDisplay::SetFullScreen(bool on) {
    if (on == fullScreen) return S_OK;
    if (!on) {
        LeaveFullScreen();
        return S_OK;
    }
    if (!EnsureVideoApplication()) return E_FAIL;
    EnsureNotifier();
    if (!full) {
        full = new VideoWidget(shown, subtitles, VideoWidget::Scaling::Fit, [this](QEvent& event) { return Forward(event); }, nullptr);
        full->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        full->setFocusPolicy(Qt::StrongFocus);
    }
    if (QWidget* ownerWidget = OwnerWidget()) full->setWindowTitle(ownerWidget->window()->windowTitle());
    full->setGeometry(OwnerScreen()->geometry());
    fullScreen = true;
    full->showFullScreen();
    full->raise();
    full->activateWindow();
    if (child) child->hide();
    TakeOverlays();
    ShowLatest();
    return S_OK;
}

// Hides the full-screen window (it may be the one whose key event asked for this) and puts
// the video back where it was.
void WidgetVideoDisplay::LeaveFullScreen() {
    fullScreen = false;
    ReturnOverlays();
    if (full) full->hide();
    if (child) child->setVisible(visible);
    if (fullScreenLeft) fullScreenLeft();
}

void WidgetVideoDisplay::TakeOverlays() {
    WindowHost* host = CurrentWindowHost();
    if (owner == 0 || host == nullptr || !overlays.empty()) return;
    for (QWidget* overlay : host->OverlaysOf(owner)) {
        overlays.push_back(Overlay{overlay, overlay->parentWidget()});
        MoveOverlay(overlay, full);
    }
}

// Back where they came from; should that widget be gone, the window system still owns them,
// hidden, out of the full-screen window, which would otherwise delete them with itself.
void WidgetVideoDisplay::ReturnOverlays() {
    for (const Overlay& overlay : overlays) {
        if (overlay.widget) MoveOverlay(overlay.widget, overlay.home);
    }
    overlays.clear();
}

void WidgetVideoDisplay::Starting() {
    if (autoShow && !Visible() && HasVideoApplication()) SetVisible(true);
}

void WidgetVideoDisplay::FrameReady() {
    if (updatePending.exchange(true)) return;
    std::lock_guard<std::mutex> guard(notifyLock);
    if (notifier == nullptr) {
        // Nothing to draw into yet; the first widget takes the latest frame itself.
        updatePending = false;
        return;
    }
    QMetaObject::invokeMethod(notifier, [this] { ShowLatest(); }, Qt::QueuedConnection);
}

void WidgetVideoDisplay::ShowLatest() {
    updatePending = false;
    if (slot.TakeLatest(&shown)) Redraw();
}

void WidgetVideoDisplay::SubtitlesChanged() {
    if (redrawPending.exchange(true)) return;
    std::lock_guard<std::mutex> guard(notifyLock);
    if (notifier == nullptr) {
        redrawPending = false;
        return;
    }
    QMetaObject::invokeMethod(notifier, [this] {
        redrawPending = false;
        Redraw();
    }, Qt::QueuedConnection);
}

void WidgetVideoDisplay::Redraw() {
    if (child) child->update();
    if (full) full->update();
}

// Closing the full-screen window (Alt+F4, the window manager) is closing the program's
// window: it asks the message drain to close. Without a drain it only leaves full screen.
bool WidgetVideoDisplay::CloseFullScreen() {
    WindowHost* host = CurrentWindowHost();
    if (drain != 0 && host != nullptr && host->PostToWindow(drain, WM_CLOSE, 0, 0)) return true;
    LeaveFullScreen();
    return true;
}

bool WidgetVideoDisplay::Forward(QEvent& event) {
    if (event.type() == QEvent::Close) return fullScreen && CloseFullScreen();
    const bool keyPress = event.type() == QEvent::KeyPress;
    if (keyPress && fullScreen && static_cast<QKeyEvent&>(event).key() == Qt::Key_Escape) {
        LeaveFullScreen();
        return true;
    }
    WindowHost* host = CurrentWindowHost();
    if (drain == 0 || host == nullptr) return false;
    WindowMessage message;
    bool mapped = false;
    if (keyPress || event.type() == QEvent::KeyRelease) {
        mapped = MessageOfKeyEvent(static_cast<QKeyEvent&>(event), &message);
    } else if (event.type() == QEvent::Wheel) {
        mapped = MessageOfWheelEvent(static_cast<QWheelEvent&>(event), &message);
    } else {
        const auto& mouse = static_cast<QMouseEvent&>(event);
        QWidget* drainWidget = host->WidgetOf(drain);
        const QPoint global = mouse.globalPosition().toPoint();
        mapped = MessageOfMouseEvent(mouse, drainWidget != nullptr ? drainWidget->mapFromGlobal(global) : mouse.position().toPoint(), &message);
    }
    return mapped && host->PostToWindow(drain, message.message, message.wParam, message.lParam);
}
