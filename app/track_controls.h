// The film's tracks from the keyboard: `#` steps to the next audio track (after the last, the
// first again), and the media controls hear its language; `j` steps to the next subtitle track
// and shows it (after the last, off) and `v` hides and shows the subtitles, which only a film
// with pictures has. Each key puts a note on screen of the track it leaves playing. GUI
// thread.
#pragma once

// After the file was rendered: takes the source's track choice (none for a file without
// tracks to choose) and tells the media controls the language of the track that plays.
void FindMediaTracks();
void StepAudioTrack();
void StepSubtitleTrack();
void ToggleSubtitles();
