/*
 * Builds the player when its window is created and takes it apart when the window is destroyed.
 * OnCreate makes the controls and fonts, connects the graph, inserts the amplifier, renders the
 * file, and only then sizes the window and starts playback. The interfaces obtained on the way are
 * stored in the shared `player`, and a failed step reports the file and calls EndFile. OnDestroy
 * therefore has to cope with a setup that stopped early, and releases whatever pointers are set.
 */
#include "app/main_window_lifetime.h"

#include "amplifier/add_amplifier.h"
#include "app/clock_text.h"
#include "app/media_information.h"
#include "app/on_screen_display.h"
#include "app/placement.h"
#include "app/track_controls.h"
#include "app/player_state.h"
#include "app/statistics_overlay.h"
#include "app/queue_controls.h"
#include "app/unplayable_file.h"
#include "app/volume.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/class_ids.h"
#include "platform/media/graph/render_failure.h"
#include "platform/session/media_player.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/scroll_bar.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/shell/drop_files.h"
#include "platform/win32/windows/gdi.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/timer.h"

namespace {

// Each control starts with zero size, and LayoutWindow gives it its place on WM_SIZE. For a child
// window the menu argument of CreateWindowExW carries the control's id, hence the cast.
HWND CreateControl(HWND parent, LPCWSTR className, LPCWSTR text, DWORD style, UINT_PTR id) {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
}

void CreateControls(HWND window) {
    player.infoEdit = CreateControl(window, u"EDIT", u"", WS_VSCROLL | ES_MULTILINE | ES_READONLY, 1);
    player.durationEdit = CreateControl(window, u"EDIT", u"", ES_CENTER | ES_READONLY, 2);
    player.positionEdit = CreateControl(window, u"EDIT", u"", ES_RIGHT | ES_READONLY, 3);
    player.playButton = CreateControl(window, u"BUTTON", u"＞", BS_FLAT, 5);
}

HFONT CreatePlayerFont(int height) {
    return CreateFontW(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"");
}

// Needs the controls to exist already, since it sends them the font. WM_SETFONT does not hand over
// ownership: both fonts stay in `player` until OnDestroy deletes them. The half-height one is what
// ToggleMute puts on the play button while muted.
void CreateFonts() {
    player.normalFont = CreatePlayerFont(player.rowHeight);
    player.smallFont = CreatePlayerFont(player.rowHeight / 2);
    for (HWND control : {player.infoEdit, player.durationEdit, player.positionEdit, player.playButton}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(player.normalFont), 0);
    }
}

// The range matches the 16-bit thumb position that WM_VSCROLL carries in its high word. OnVScroll
// scales it by the duration over 65535, so a thumb released at 32768 in a 100 s file seeks to
// about 50 s. With a page of 1 the thumb can still reach 65535, the greatest position being nMax -
// nPage + 1.
void SetUpSeekBar(HWND window) {
    player.seekBar.cbSize = sizeof player.seekBar;
    player.seekBar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    player.seekBar.nMin = 0;
    player.seekBar.nMax = 65535;
    player.seekBar.nPage = 1;
    player.seekBar.nPos = 0;
    SetScrollInfo(window, SB_VERT, &player.seekBar, TRUE);
}

// The caption is the file name: the text after the last '/', the path separator here.
void ShowPathAndCaption(HWND window) {
    SetWindowTextW(player.infoEdit, MediaPath());
    player.textBuffer.Clear();
    player.textBuffer.Append(MediaPath(), MediaPathLength());
    player.textBuffer.Append(0);
    // For "/music/a.ogg" the slashes at 0 and 6 leave nameStart at 7, so the caption is "a.ogg". A
    // path without a slash is shown whole.
    int32_t nameStart = 0;
    for (int32_t i = 0; i < MediaPathLength(); ++i) {
        if (player.textBuffer[i] == u'/') nameStart = i + 1;
    }
    SetWindowTextW(window, player.textBuffer.Data() + nameStart);
}

// Pointers obtained before a failure stay in `player`, where OnDestroy releases them.
bool ConnectGraph(HWND window) {
    if (FAILED(CoInitialize(nullptr))) return false;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&player.graph)))) {
        return false;
    }
    if (FAILED(player.graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&player.mediaControl))) ||
        FAILED(player.graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&player.mediaEvents)))) {
        return false;
    }
    // From here on the graph posts WM_USER to the window when events are waiting, and OnGraphEvent
    // fetches them.
    player.mediaEvents->SetNotifyWindow(reinterpret_cast<OAHWND>(window), WM_USER, 0);
    return SUCCEEDED(player.graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&player.mediaPosition)));
}

// Without the amplifier in the graph the file would play unamplified, so every failure here
// closes the window. The amplifier held in `player.amplifier` goes in the destroy handler.
bool InsertAmplifier() { return SUCCEEDED(AddAmplifier(player.graph, &player.amplifier)); }

// Runs after RenderFile, because the answers depend on the streams the graph has connected. Having
// IBasicAudio is not enough to count as sound: its volume must be readable too. The video size is
// zeroed first, so it stays 0 without IBasicVideo.
void QueryAudioAndVideo() {
    player.graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&player.basicAudio));
    LONG volume = 0;
    player.hasAudio = player.basicAudio != nullptr && SUCCEEDED(player.basicAudio->get_Volume(&volume));
    player.graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&player.basicVideo));
    player.videoHeight = 0;
    player.videoWidth = 0;
    if (player.basicVideo == nullptr) return;
    player.basicVideo->get_VideoHeight(&player.videoHeight);
    player.basicVideo->get_VideoWidth(&player.videoWidth);
}

// Also stores the duration that thumb seeks and the steps of files without chapters multiply by.
void ShowDuration() {
    player.mediaPosition->get_Duration(&player.duration);
    BuildDurationText(player.duration, &player.textBuffer);
    SetWindowTextW(player.durationEdit, player.textBuffer.Data());
}

// Sets the same flag and button text as TogglePlayPause, so the first press pauses. The timer
// ticks every 100 ms, and OnDestroy stops it by the same id, 1.
void StartPlayback(HWND window) {
    player.mediaControl->Run();
    player.isPlaying = true;
    SetWindowTextW(player.playButton, u"∥");
    SetTimer(window, 1, 100, nullptr);
}

template <class Interface>
void ReleaseIfSet(Interface* face) {
    if (face != nullptr) face->Release();
}

}  // namespace

LRESULT OnCreate(HWND window) {
    CreateControls(window);
    CreateFonts();
    CreateOnScreenDisplay(window);
    CreateStatisticsOverlay(window);
    SetUpSeekBar(window);
    ShowPathAndCaption(window);
    // The test stops at the first failure, so InsertAmplifier only runs with a connected graph.
    // Returning 0 even then lets the window's creation finish; -1 would make CreateWindowExW fail.
    if (!ConnectGraph(window) || !InsertAmplifier()) {
        ReportUnplayableFile(kEngineSetupFailure);
        EndFile(window);
        return 0;
    }
    const HRESULT rendered = player.mediaControl->RenderFile(const_cast<WCHAR*>(MediaPath()));
    if (FAILED(rendered)) {
        ReportUnplayableFile(RenderFailureReason(rendered));
        EndFile(window);
        return 0;
    }
    ShowMediaInformation(window);
    QueryAudioAndVideo();
    ApplyRunVolume();
    PlaceWindow(window);
    ShowDuration();
    StartPlayback(window);
    DragAcceptFiles(window, TRUE);
    // PlayedVolume is passed as a function, not as a volume read at this moment.
    PublishMediaPlayer(window, player.graph, MediaPath(), player.queue.HasNext(), player.queue.HasPrevious(), PlayedVolume);
    FindMediaTracks();
    return 0;
}

LRESULT OnDestroy(HWND window) {
    WithdrawMediaWindow();
    KillTimer(window, 1);
    EndStatistics();
    // The video window is hidden before it loses its owner, so that it does not show up briefly as
    // a window of its own. Both calls must come before its interface is released.
    if (player.videoWindow != nullptr) {
        player.videoWindow->put_Visible(OAFALSE);
        player.videoWindow->put_Owner(0);
    }
    ReleaseIfSet(player.basicAudio);
    ReleaseIfSet(player.basicVideo);
    ReleaseIfSet(player.amplifier);
    ReleaseIfSet(player.mediaPosition);
    ReleaseIfSet(player.mediaEvents);
    ReleaseIfSet(player.mediaControl);
    ReleaseIfSet(player.videoWindow);
    ReleaseIfSet(player.mediaTracks);
    // The graph goes after the interfaces obtained from it, and CoUninitialize follows once these
    // COM pointers have been released.
    ReleaseIfSet(player.graph);
    CoUninitialize();
    DeleteObject(player.normalFont);
    DeleteObject(player.smallFont);
    PostQuitMessage(0);
    return 0;
}
