// The video renderer's window side on a real X desktop (Xvfb + openbox): real files through
// the real graph into the widgets, checked by what the widgets and the screen show. A
// recording window host stands in for the window system: it maps handles to the test's
// widgets and records the messages posted to windows.
#include "platform/media/widget_display/detail/widget_video_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dshow/event_codes.h"
#include "platform/media/host/window_host.h"
#include "platform/media/video/video_renderer.h"
#include "platform/media/widget_display/detail/video_application.h"
#include "platform/media/widget_display/detail/video_widget.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"
#include "tests/support/x_session.h"

namespace {

using namespace std::chrono_literals;

constexpr OAHWND kOwner = 0x1001;
// A handle of its own, though the fixture maps it to the same widget as the owner, so a message
// sent to the owner instead of the drain can be told apart.
constexpr OAHWND kDrain = 0x1002;
constexpr LONG kChildStyle = 0x40000000 | 0x04000000;  // WS_CHILD | WS_CLIPSIBLINGS
// Twice the film's 128 by 96 on each side, so the picture is scaled but keeps its shape. The
// offset differs in x and y, which shows up swapped coordinates.
constexpr QRect kVideoPlace{10, 20, 256, 192};
constexpr UINT kRightButtonDown = 0x0204;
constexpr UINT kRightButtonUp = 0x0205;
// The message for a key pressed while Alt is held, which is how Alt+Enter arrives.
constexpr UINT kSysKeyDown = 0x0104;
constexpr UINT_PTR kReturnKey = 0x0D;

struct Post {
    OAHWND window;
    UINT message;
    UINT_PTR wParam;
    LONG_PTR lParam;
};

class RecordingHost final : public WindowHost {
public:
    bool PostToWindow(OAHWND window, UINT message, UINT_PTR wParam, LONG_PTR lParam) override {
        // The lock guards the posts alone, so they may be added and read from different threads.
        // The two maps are filled and searched without it.
        std::lock_guard<std::mutex> guard(lock);
        posts.push_back({window, message, wParam, lParam});
        return true;
    }
    QWidget* WidgetOf(OAHWND window) override {
        const auto found = widgets.find(window);
        // A handle that is not in the map gives null; this is how the test presents a window that
        // is not the application's.
        return found != widgets.end() ? found->second : nullptr;
    }
    std::vector<QWidget*> OverlaysOf(OAHWND window) override {
        const auto found = overlays.find(window);
        return found != overlays.end() ? found->second : std::vector<QWidget*>();
    }
    // Returns copies in the order of arrival, so at(0) is the first such message and back() the
    // latest.
    std::vector<Post> PostsOf(UINT message) {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Post> matching;
        for (const Post& post : posts) {
            if (post.message == message) matching.push_back(post);
        }
        return matching;
    }

    // The pointers are not owned. A test that deletes a widget has to take its entry out first, or
    // a lookup would give back a dead one.
    std::map<OAHWND, QWidget*> widgets;
    std::map<OAHWND, std::vector<QWidget*>> overlays;

private:
    std::mutex lock;
    std::vector<Post> posts;
};

// The widgets live on this thread, so waiting has to run Qt's events between the checks; a plain
// sleep would hold up painting, input and calls queued to the GUI thread. Each round handles
// events for up to 5 ms and then sleeps briefly.
template <class Condition>
bool Pump(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds duration) {
    // The condition never holds, so this handles events until the time is up.
    Pump([] { return false; }, duration);
}

// The coordinates handed to the reader are those of the image, so the area can be a part of it,
// such as the video's place inside its owner.
PatternReading ReadImage(const QImage& image, const QRect& area) {
    return ReadQuadrantPattern([&](int x, int y) { return static_cast<uint32_t>(image.pixel(x, y)); }, area.x(), area.y(),
                               area.width(), area.height());
}

PatternReading ReadWidget(QWidget* widget) {
    // grab() has the widget paint itself into a pixmap, so the result does not depend on what
    // covers it on the screen. The cases that must see the real screen use grabWindow.
    const QImage image = widget->grab().toImage();
    return ReadImage(image, image.rect());
}

// The shell returns the tool's exit status, so a missing xdotool gives false just as a failed
// command does.
bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// The process's X desktop: one Qt application per process, so the first case to run starts
// it and sets DISPLAY (CTest runs every case in a process of its own).
bool UseProcessDesktop(std::string* error) {
    // Static, so the desktop stays up for the rest of the process. When starting fails the pointer
    // stays empty and the next call tries again.
    static std::unique_ptr<XSession> session;
    if (session) return true;
    session = XSession::Start();
    if (!session) {
        *error = XSession::LastError();
        return false;
    }
    // This has to come before the Qt application is made, because Qt connects to the display named
    // by DISPLAY when it is constructed.
    session->UseAsDefaultDisplay();
    return true;
}

class WidgetVideoDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(UseProcessDesktop(&error)) << error;
        UseDiskAudio(scratch.File("played.raw"));
        // Comes after the desktop, which it needs, and before the first QWidget, which cannot be
        // made without an application.
        ASSERT_TRUE(EnsureVideoApplication());
        SetWindowHost(&host);
        owner = new QWidget;
        owner->setWindowTitle("Owner");
        // Placed away from the corner of the screen, so the owner's client coordinates and the
        // screen's differ and a mix-up shows.
        owner->setGeometry(100, 100, 400, 300);
        owner->show();
        host.widgets[kOwner] = owner;
        host.widgets[kDrain] = owner;
        // Until the window system has exposed the window, a click would not reach it and nothing
        // of it would be on the screen.
        ASSERT_TRUE(Pump([&] { return owner->windowHandle() != nullptr && owner->windowHandle()->isExposed(); }));
    }
    // The order matters: the interfaces go first, so the renderer takes its widget down while the
    // owner and the host still exist; then the owner, then the host. The owner may already be null
    // when a case has deleted it, which delete permits.
    void TearDown() override {
        window.Reset();
        control.Reset();
        graph.Reset();
        delete owner;
        SetWindowHost(nullptr);
        // Gives Qt a moment to work off events still queued before the next case.
        PumpFor(20ms);
    }

    // A quadrant-pattern film rendered into a new graph.
    void RenderFilm(double seconds) {
        MediaRecipe recipe;
        recipe.container = "mp4";
        recipe.seconds = seconds;
        recipe.withVideo = true;
        recipe.videoWidth = 128;
        recipe.videoHeight = 96;
        recipe.videoQuadrants = true;
        const std::string path = scratch.File("film.mp4");
        std::string error;
        ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        graph = NewGraph();
        ASSERT_TRUE(graph);
        ASSERT_EQ(graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr), S_OK);
        ASSERT_EQ(graph.As(IID_IMediaControl, &control), S_OK);
        // The window interface is taken from the graph and not from the renderer, so these tests
        // also cover the way through the graph.
        ASSERT_EQ(graph.As(IID_IVideoWindow, &window), S_OK);
    }
    // The player's set-up of the video window, then the first picture while paused.
    void ShowInOwner() {
        ASSERT_EQ(window->put_Owner(kOwner), S_OK);
        ASSERT_EQ(window->put_MessageDrain(kDrain), S_OK);
        ASSERT_EQ(window->put_WindowStyle(kChildStyle), S_OK);
        // With auto-show off, only put_Visible can bring up the window; without this, Pause could
        // do so as well.
        ASSERT_EQ(window->put_AutoShow(OAFALSE), S_OK);
        ASSERT_EQ(window->SetWindowPosition(kVideoPlace.x(), kVideoPlace.y(), kVideoPlace.width(), kVideoPlace.height()), S_OK);
        ASSERT_EQ(window->put_Visible(OATRUE), S_OK);
        ASSERT_EQ(control->Pause(), S_OK);
        ASSERT_NE(Child(), nullptr);
        // The widget paints only while events are handled, so the first picture has to be waited
        // for with Pump, even though Pause has already returned.
        ASSERT_TRUE(Pump([&] {
            const PatternReading shown = ReadWidget(Child());
            return shown.coloursInPlace && shown.picture == 0;
        })) << "the first picture while paused";
    }
    // Searches only the owner's direct children, hidden ones included, so it still finds the
    // widget during full screen. It gives null once the video is detached, and must not be called
    // without an owner.
    VideoWidget* Child() const { return owner->findChild<VideoWidget*>(QString(), Qt::FindDirectChildrenOnly); }
    // A full-screen video is a top-level widget of its own, so it is looked for among the
    // application's windows and not under the owner.
    static VideoWidget* FullScreenVideo() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* video = dynamic_cast<VideoWidget*>(widget);
            if (video != nullptr && video->isVisible() && video->isFullScreen()) return video;
        }
        return nullptr;
    }
    // The video inside the owner is not listed, as it is a child, nor is one that is hidden.
    static std::vector<VideoWidget*> TopLevelVideos() {
        std::vector<VideoWidget*> videos;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* video = dynamic_cast<VideoWidget*>(widget); video != nullptr && video->isVisible()) videos.push_back(video);
        }
        return videos;
    }
    bool EventArrived(LONG wanted) {
        ComPtr<IMediaEventEx> events;
        graph.As(IID_IMediaEventEx, &events);
        LONG code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        // Takes every event waiting in the queue, with a timeout of zero, and drops those with
        // other codes. A second call therefore sees only what came after the first, and a case
        // must not ask for two codes one after the other.
        bool seen = false;
        while (SUCCEEDED(events->GetEvent(&code, &first, &second, 0))) seen = seen || code == wanted;
        return seen;
    }

    // Declared first, so it is set up before the graph and torn down after it.
    MediaRuntime runtime;
    ScratchDirectory scratch;
    RecordingHost host;
    QWidget* owner = nullptr;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IVideoWindow> window;
};

TEST_F(WidgetVideoDisplayTest, TheFirstPictureShowsInAChildOfTheOwnerWhereTheOwnerPutIt) {
    RenderFilm(2.0);
    ShowInOwner();
    VideoWidget* child = Child();
    EXPECT_EQ(child->geometry(), kVideoPlace) << "client coordinates of the owner";
    EXPECT_TRUE(child->isVisible());
    const PatternReading shown = ReadWidget(child);
    EXPECT_TRUE(shown.coloursInPlace) << "scaled to fill the widget, upright";
    const QImage ownerImage = owner->grab().toImage();
    // The owner is painted here together with its children, so this also shows that the picture
    // sits at the right offset and is not covered.
    EXPECT_TRUE(ReadImage(ownerImage, kVideoPlace).coloursInPlace) << "drawn inside the owner at its place";
    LONG visible = OAFALSE;
    EXPECT_EQ(window->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, OATRUE);
}

TEST_F(WidgetVideoDisplayTest, PicturesMoveWhilePlayingUntilTheEndIsReported) {
    RenderFilm(2.0);
    ShowInOwner();
    ASSERT_EQ(control->Run(), S_OK);
    int latest = 0;
    bool moved = true;
    const bool completed = Pump(
        [&] {
            const int picture = ReadWidget(Child()).picture;
            // Stays false after a single step back, while latest keeps the highest number seen.
            moved = moved && picture >= latest;
            latest = std::max(latest, picture);
            return EventArrived(EC_COMPLETE);
        },
        10s);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(moved) << "never backwards";
    // The last picture of this film is number 19; 15 leaves room for drops and for the moments
    // when no reading is taken.
    EXPECT_GE(latest, 15) << "pictures reached the widget up to the end";
}

TEST_F(WidgetVideoDisplayTest, FullScreenFitsThePictureWithBlackBarsAndLeavingItReturnsTheVideo) {
    RenderFilm(2.0);
    ShowInOwner();
    ASSERT_EQ(window->put_FullScreenMode(OATRUE), S_OK);
    LONG mode = OAFALSE;
    EXPECT_EQ(window->get_FullScreenMode(&mode), S_OK);
    EXPECT_EQ(mode, OATRUE);
    QScreen* screen = owner->screen();
    const QRect screenArea = screen->geometry();
    // The window manager applies full screen in its own time, so size and exposure are waited for
    // before anything is measured.
    ASSERT_TRUE(Pump([&] {
        VideoWidget* full = FullScreenVideo();
        return full != nullptr && full->geometry() == screenArea && full->windowHandle()->isExposed();
    }));
    // The widget in the owner is only hidden and not removed, which is what lets the video come
    // back to its place.
    EXPECT_TRUE(Child()->isHidden());
    // The 4:3 picture as large as fits, centred (on the usual 1280x1024 desktop: 1280x960
    // with bars of 32 above and below).
    const double scale = std::min(screenArea.width() / 128.0, screenArea.height() / 96.0);
    // On 1280 by 1024 the scales are 10 and about 10.67. The smaller one wins, which gives 1280 by
    // 960.
    const QSize fitted(static_cast<int>(std::lround(128 * scale)), static_cast<int>(std::lround(96 * scale)));
    const QRect picture(QPoint((screenArea.width() - fitted.width()) / 2, (screenArea.height() - fitted.height()) / 2), fitted);
    EXPECT_EQ(FullScreenVideo()->PictureRect(), picture);
    // Picks a point in the middle of a bar: above the picture when there is space there, otherwise
    // left of it. On 1280 by 1024 that is (640, 16).
    const QPoint bar = picture.top() > 0 ? QPoint(screenArea.width() / 2, picture.top() / 2)
                                         : QPoint(picture.left() / 2, screenArea.height() / 2);
    ASSERT_TRUE(Pump([&] {
        // Window 0 is the whole desktop, so this reads what X really displays and not what the
        // widget would paint.
        const QImage onScreen = screen->grabWindow(0).toImage();
        return ReadImage(onScreen, picture).coloursInPlace && onScreen.pixel(bar) == qRgb(0, 0, 0);
    })) << "the screen shows the picture with black bars";
    ASSERT_EQ(window->put_FullScreenMode(OAFALSE), S_OK);
    EXPECT_EQ(window->get_FullScreenMode(&mode), S_OK);
    EXPECT_EQ(mode, OAFALSE);
    // Checked without pumping: the full-screen window must be gone by the time the call returns.
    EXPECT_EQ(FullScreenVideo(), nullptr);
    EXPECT_TRUE(Child()->isVisible());
    EXPECT_EQ(Child()->geometry(), kVideoPlace);
    EXPECT_TRUE(ReadWidget(Child()).coloursInPlace);
}

// The owner's notes: one shown in magenta over the video's corner, one hidden. In full screen
// the shown one is drawn over the picture at the same place from the top-left; back in the
// window both are as they were, the note still above the video; a graph released while in
// full screen gives them back too.
TEST_F(WidgetVideoDisplayTest, TheOwnersNotesGoWithTheVideoIntoFullScreenAndBack) {
    RenderFilm(2.0);
    ShowInOwner();
    const QRect notePlace(kVideoPlace.x() + 4, kVideoPlace.y() + 4, 40, 20);
    // A QPointer turns null when its widget is deleted, so the end of the case can tell whether
    // the note survived without touching freed memory.
    const QPointer<QWidget> shown = new QWidget(owner);
    shown->setGeometry(notePlace);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 255));
    shown->setPalette(palette);
    // Without this a plain QWidget child does not fill itself with the palette's colour, and there
    // would be no magenta to find.
    shown->setAutoFillBackground(true);
    shown->show();
    // The video is a child of the same owner, so the note has to be lifted above it.
    shown->raise();
    const QPointer<QWidget> hidden = new QWidget(owner);
    hidden->hide();
    // Through this list the host tells which widgets lie over the video; the display is not told
    // about them by any other call in this case.
    host.overlays[kOwner] = {shown, hidden};
    const QPoint inNote = notePlace.center();

    ASSERT_EQ(window->put_FullScreenMode(OATRUE), S_OK);
    ASSERT_TRUE(Pump([] { return FullScreenVideo() != nullptr && FullScreenVideo()->windowHandle()->isExposed(); }));
    EXPECT_EQ(shown->parentWidget(), FullScreenVideo());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->geometry(), notePlace);
    EXPECT_EQ(hidden->parentWidget(), FullScreenVideo());
    // The hidden note moves too, but moving must not make it visible.
    EXPECT_TRUE(hidden->isHidden());
    QScreen* screen = owner->screen();
    EXPECT_TRUE(Pump([&] {
        const QPoint at = FullScreenVideo()->mapToGlobal(inNote);
        return screen->grabWindow(0).toImage().pixel(at) == qRgb(255, 0, 255);
    })) << "the note is on the screen over the full-screen video";

    ASSERT_EQ(window->put_FullScreenMode(OAFALSE), S_OK);
    EXPECT_EQ(shown->parentWidget(), owner);
    EXPECT_EQ(hidden->parentWidget(), owner);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_EQ(shown->geometry(), notePlace);
    // childAt gives the topmost visible child at the point, so getting the note back proves the
    // stacking order and not just the parent.
    EXPECT_EQ(owner->childAt(inNote), shown.data()) << "above the video";

    ASSERT_EQ(window->put_FullScreenMode(OATRUE), S_OK);
    EXPECT_EQ(shown->parentWidget(), FullScreenVideo());
    // All three pointers are let go so that the last reference goes and the graph ends while the
    // notes still hang in the full-screen window.
    window.Reset();
    control.Reset();
    graph.Reset();
    ASSERT_FALSE(shown.isNull()) << "not deleted with the full-screen window";
    ASSERT_FALSE(hidden.isNull());
    EXPECT_EQ(shown->parentWidget(), owner);
    EXPECT_EQ(hidden->parentWidget(), owner);
}

TEST_F(WidgetVideoDisplayTest, ClicksAndKeysOnTheVideoArePostedToTheDrain) {
    RenderFilm(2.0);
    ShowInOwner();
    const QPoint inVideo = kVideoPlace.topLeft() + QPoint(30, 40);
    // xdotool moves the pointer in screen coordinates, so the point (40, 60) in the owner has to
    // be converted.
    const QPoint global = owner->mapToGlobal(inVideo);
    ASSERT_TRUE(Xdotool("mousemove " + std::to_string(global.x()) + " " + std::to_string(global.y()) + " click 3"));
    // The release is the later of the two messages, so once it is there the press can be read as
    // well.
    ASSERT_TRUE(Pump([&] { return !host.PostsOf(kRightButtonUp).empty(); }));
    const Post press = host.PostsOf(kRightButtonDown).at(0);
    const Post release = host.PostsOf(kRightButtonUp).at(0);
    EXPECT_EQ(press.window, kDrain);
    EXPECT_EQ(release.window, kDrain);
    // y goes in the upper 16 bits and x in the lower: for (40, 60) that is 60 * 65536 + 40 =
    // 3,932,200.
    EXPECT_EQ(release.lParam, (inVideo.y() << 16) | inVideo.x()) << "the point in the drain's client coordinates";
    ASSERT_EQ(window->put_FullScreenMode(OATRUE), S_OK);
    // Keys go to the active window, so pressing them before the full-screen window is active would
    // send them elsewhere.
    ASSERT_TRUE(Pump([] { return FullScreenVideo() != nullptr && FullScreenVideo()->isActiveWindow(); }));
    ASSERT_TRUE(Xdotool("key alt+Return"));
    ASSERT_TRUE(Pump([&] { return !host.PostsOf(kSysKeyDown).empty(); }));
    const std::vector<Post> keys = host.PostsOf(kSysKeyDown);
    EXPECT_EQ(keys.back().window, kDrain);
    EXPECT_EQ(keys.back().wParam, kReturnKey) << "Alt+Enter";
    ASSERT_TRUE(Xdotool("key Escape"));
    ASSERT_TRUE(Pump([] { return FullScreenVideo() == nullptr; })) << "Escape leaves full screen";
    LONG mode = OATRUE;
    EXPECT_EQ(window->get_FullScreenMode(&mode), S_OK);
    EXPECT_EQ(mode, OAFALSE);
}

TEST_F(WidgetVideoDisplayTest, EveryWayOfLeavingFullScreenIsReportedToTheGraph) {
    RenderFilm(2.0);
    ShowInOwner();
    // Enters full screen for one way out. Its last check also empties the event queue, so what is
    // found afterwards belongs to the leaving alone.
    const auto enter = [&] {
        EXPECT_EQ(window->put_FullScreenMode(OATRUE), S_OK);
        EXPECT_TRUE(Pump([] { return FullScreenVideo() != nullptr; }));
        EXPECT_FALSE(EventArrived(EC_FULLSCREEN_LOST)) << "entering is not reported";
    };
    enter();
    ASSERT_TRUE(Pump([] { return FullScreenVideo()->isActiveWindow(); }));
    ASSERT_TRUE(Xdotool("key Escape"));
    // The key travels through X and Qt, so the event is waited for; the two ways below are calls,
    // and their event must be there on return.
    EXPECT_TRUE(Pump([&] { return EventArrived(EC_FULLSCREEN_LOST); })) << "the user's Escape";
    enter();
    ASSERT_EQ(window->put_FullScreenMode(OAFALSE), S_OK);
    EXPECT_TRUE(EventArrived(EC_FULLSCREEN_LOST)) << "the program's request";
    enter();
    ASSERT_EQ(window->put_Visible(OAFALSE), S_OK);
    EXPECT_TRUE(EventArrived(EC_FULLSCREEN_LOST)) << "hiding the video";
    // The check before this one emptied the queue, so a second report of the same exit would be
    // found here.
    EXPECT_FALSE(EventArrived(EC_FULLSCREEN_LOST)) << "once each time";
}

TEST_F(WidgetVideoDisplayTest, StoppingWhilePlayingReturnsAndReleasingTheGraphRemovesTheVideo) {
    RenderFilm(2.0);
    ShowInOwner();
    ASSERT_EQ(control->Run(), S_OK);
    PumpFor(300ms);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(control->Stop(), S_OK);
    // Stop is called on the GUI thread. If it waited for a streaming thread that in turn waited
    // for the GUI thread, neither could go on, so the limit is there to expose such a deadlock.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s) << "the GUI thread never waits for the streaming side";
    const QPointer<VideoWidget> child = Child();
    window.Reset();
    control.Reset();
    graph.Reset();
    EXPECT_TRUE(child.isNull()) << "the renderer took its widget with it";
}

TEST_F(WidgetVideoDisplayTest, DetachedFromItsOwnerTheVideoIsAWindowOfItsOwn) {
    RenderFilm(1.0);
    ShowInOwner();
    ASSERT_EQ(window->put_Visible(OAFALSE), S_OK);
    // Owner 0 takes the video out of its parent.
    ASSERT_EQ(window->put_Owner(0), S_OK);
    EXPECT_EQ(Child(), nullptr);
    EXPECT_TRUE(TopLevelVideos().empty()) << "hidden stays hidden";
    ASSERT_EQ(window->put_Visible(OATRUE), S_OK);
    ASSERT_EQ(TopLevelVideos().size(), 1u);
    EXPECT_TRUE(TopLevelVideos()[0]->windowFlags().testFlag(Qt::FramelessWindowHint)) << "a child style has no caption";
    // The numbers are kept, but for a top-level window they now count from the corner of the
    // screen.
    EXPECT_EQ(TopLevelVideos()[0]->geometry(), kVideoPlace);
}

TEST_F(WidgetVideoDisplayTest, AnOwnerDestroyedFirstTakesTheVideoWithItAndNothingDangles) {
    RenderFilm(1.0);
    ShowInOwner();
    // Cleared before the delete, so the host cannot hand out the widget that is about to go.
    host.widgets.clear();
    // Qt deletes the children with their parent, so the video widget disappears here behind the
    // renderer's back.
    delete owner;
    // Keeps TearDown from deleting the owner a second time.
    owner = nullptr;
    // Auto-show is off since ShowInOwner, so the graph now runs without a widget until put_Visible
    // asks for one.
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(window->put_Visible(OATRUE), S_OK) << "shown again in a window of its own";
    ASSERT_EQ(TopLevelVideos().size(), 1u);
    EXPECT_TRUE(Pump([&] { return EventArrived(EC_COMPLETE); }));
}

class WidgetVideoDisplayAutoShowTest : public WidgetVideoDisplayTest, public testing::WithParamInterface<bool> {};

TEST_P(WidgetVideoDisplayAutoShowTest, StartingShowsAWindowOfItsOwnUnlessAutoShowIsOff) {
    const bool autoShow = GetParam();
    RenderFilm(0.5);
    // Only the off case makes a call; the on case leaves the setting alone and so tests that
    // showing is the default.
    if (!autoShow) {
        ASSERT_EQ(window->put_AutoShow(OAFALSE), S_OK);
    }
    EXPECT_TRUE(TopLevelVideos().empty()) << "nothing before the start";
    ASSERT_EQ(control->Pause(), S_OK);
    // Checked right after Pause without pumping, so the window must be up when the call returns.
    EXPECT_EQ(TopLevelVideos().size(), autoShow ? 1u : 0u);
    LONG visible = 0;
    EXPECT_EQ(window->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, autoShow ? OATRUE : OAFALSE);
}

INSTANTIATE_TEST_SUITE_P(AutoShow, WidgetVideoDisplayAutoShowTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST_F(WidgetVideoDisplayTest, RefusesStylesSizesAndOwnersItCannotTake) {
    RenderFilm(0.5);
    // Each call adds a single bit to a style that is accepted elsewhere, so the refusal can only
    // come from that bit.
    EXPECT_EQ(window->put_WindowStyle(kChildStyle | 0x00200000), E_INVALIDARG) << "a scroll bar";
    EXPECT_EQ(window->put_WindowStyle(kChildStyle | 0x08000000), E_INVALIDARG) << "disabled";
    EXPECT_EQ(window->SetWindowPosition(0, 0, -1, 10), E_INVALIDARG);
    EXPECT_EQ(window->SetWindowPosition(0, 0, 10, -1), E_INVALIDARG);
    // The host has no widget under this handle and answers null.
    EXPECT_EQ(window->put_Owner(0x7777), E_INVALIDARG) << "not a window of the application";
    // Starts as true so that the false below must have been written by the call.
    LONG visible = OATRUE;
    EXPECT_EQ(window->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, OAFALSE) << "nothing made";
    EXPECT_EQ(window->get_Visible(nullptr), E_POINTER);
    EXPECT_EQ(window->get_FullScreenMode(nullptr), E_POINTER);
}

// Without a Qt application in the process: the display makes one when asked to show, and
// fails cleanly without a display. Each case needs a process without an application, as
// CTest gives it.
class VideoApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        // GoogleTest may run several cases in one process, and an application made by an earlier
        // one would defeat the purpose, so the case is skipped and not failed.
        if (QCoreApplication::instance() != nullptr) GTEST_SKIP() << "needs a process of its own (as CTest runs it)";
    }
    MediaRuntime runtime;
};

TEST_F(VideoApplicationTest, ShowingMakesTheApplicationWhenTheProcessHasNone) {
    std::string error;
    // This sets DISPLAY only; it makes no application, so the one found below must come from
    // put_Visible.
    ASSERT_TRUE(UseProcessDesktop(&error)) << error;
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(CreateVideoRenderer(renderer.Put()), S_OK);
    ComPtr<IVideoWindow> window;
    ASSERT_EQ(renderer.As(IID_IVideoWindow, &window), S_OK);
    // The renderer is in no graph and has no film, so showing has to work before any connection
    // exists.
    EXPECT_EQ(window->put_Visible(OATRUE), S_OK);
    EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    LONG visible = OAFALSE;
    EXPECT_EQ(window->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, OATRUE);
}

TEST_F(VideoApplicationTest, WithoutADisplayShowingFailsAndMakesNothing) {
    // Qt ends the process when an application is made without a reachable display, so the renderer
    // has to find this out beforehand for the E_FAIL below to be seen at all.
    unsetenv("DISPLAY");
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(CreateVideoRenderer(renderer.Put()), S_OK);
    ComPtr<IVideoWindow> window;
    ASSERT_EQ(renderer.As(IID_IVideoWindow, &window), S_OK);
    EXPECT_EQ(window->put_Visible(OATRUE), E_FAIL);
    EXPECT_EQ(window->put_FullScreenMode(OATRUE), E_FAIL);
    // No half-made application may stay behind after the two refusals.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
