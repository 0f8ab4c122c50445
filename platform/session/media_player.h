// The player's presence on the desktop beside its window: the media controls (MPRIS2 on the
// session bus) and the screen kept awake while a video plays. The player takes its name on the
// bus with the first file of a run and keeps it until the run ends, each file's window and
// graph published in turn, so the desktop sees one player go from track to track. Without a
// session bus nothing is published and every call does nothing. GUI thread only.
#pragma once

#include <string>

#include "platform/dshow/graph.h"
#include "platform/session/player_graph.h"
#include "platform/win32/base/types.h"

// Publishes the playing graph of `mainWindow` for the file at `mediaPath`, as a new track;
// `canGoNext` and `canGoPrevious` say whether the queue has a file after and before it, and
// the bus shows the volume `volume` gives (the player's own, not its graph's). Requests from
// the bus are posted to the window as WM_MEDIACOMMAND (media_commands.h) and WM_CLOSE. Keeps
// references of its own on the graph's interfaces until the window is withdrawn.
void PublishMediaPlayer(HWND mainWindow, IGraphBuilder* graph, const WCHAR* mediaPath, bool canGoNext,
                        bool canGoPrevious, PlayerVolume volume);
// After each message the window has handled: tells the bus what changed.
void RefreshMediaPlayer();
// The position has been set by a control; the next refresh announces it.
void NoteMediaPlayerSeek();
// The language of the sound track that plays (terminated; empty when the file does not say):
// the metadata's xesam:language, announced at once.
void NoteMediaPlayerLanguage(const WCHAR* language);
// Playback has been stopped: paused at the start, and reported as stopped until it plays.
void NoteMediaPlayerStop();
// The window is closing: its graph's interfaces are released, the screen may sleep, and
// requests wait for the next file's window. The name stays on the bus.
void WithdrawMediaWindow();
// The run is over: leaves the bus.
void WithdrawMediaPlayer();
// The oldest file a client asked to open that the window has not taken yet (UTF-16, as the
// window system's paths); false when none waits.
bool TakeFileToOpen(std::u16string* path);
