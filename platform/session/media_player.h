// The player's presence on the desktop beside its window: the media controls (MPRIS2 on the
// session bus) and the screen kept awake while a video plays. Without a session bus nothing
// is published and every call does nothing. GUI thread only.
#pragma once

#include "platform/dshow/graph.h"
#include "platform/win32/base/types.h"

// Publishes the playing graph of `mainWindow` for the file at `mediaPath`. Requests from the
// bus are posted to the window as WM_MEDIACOMMAND (media_commands.h) and WM_CLOSE. Keeps
// references of its own on the graph's interfaces until WithdrawMediaPlayer.
void PublishMediaPlayer(HWND mainWindow, IGraphBuilder* graph, const WCHAR* mediaPath);
// After each message the window has handled: tells the bus what changed.
void RefreshMediaPlayer();
// The position has been set by a control; the next refresh announces it.
void NoteMediaPlayerSeek();
// The language of the sound track that plays (terminated; empty when the file does not say):
// the metadata's xesam:language, announced at once.
void NoteMediaPlayerLanguage(const WCHAR* language);
// Leaves the bus, lets the screen sleep again and releases the graph's interfaces.
void WithdrawMediaPlayer();
