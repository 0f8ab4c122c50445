// The film's tracks from the keyboard: `#` steps to the next audio track (after the last, the
// first again), each with a note on screen of the track now playing, and the media controls
// hear its language. GUI thread.
#pragma once

// After the file was rendered: takes the source's track choice (none for a file without
// tracks to choose) and tells the media controls the language of the track that plays.
void FindMediaTracks();
void StepAudioTrack();
