/*
 * Holds the command line's two fixed texts, each a single literal joined from adjacent pieces and
 * ending in a newline, so they can be printed as they stand.
 */
#include "tools/render_help.h"

// A const at namespace scope is private to its source file unless already declared extern, so the
// include above is what lets other files link to both texts.
const char* const kRenderUsage =
    "usage: lumora-render FILE\n"
    "       lumora-render [-f] -o OUT FILE\n"
    "       lumora-render --help | --version\n";

// The promises about OUT rest on ReplacingFile and must change with it: Commit gives the final
// name only after the data is synced, and its rename swaps the directory entry, which is why -f
// replaces a link and leaves the link's target alone.
const char* const kRenderHelp =
    "lumora-render plays a media file headless through Lumora's amplifier.\n"
    "\n"
    "  lumora-render FILE            play FILE to its end on the sound device and print\n"
    "                                its tags, duration and formats\n"
    "  lumora-render -o OUT FILE     write the amplified sound to OUT instead, as fast as\n"
    "                                the machine allows; the type follows OUT's extension\n"
    "  -f                            replace OUT if it exists\n"
    "  --help                        show this text\n"
    "  --version                     show the version\n"
    "\n"
    "Output types (the file's tags are copied; video is left out):\n"
    "  .wav   exactly the samples the sound device would receive, in its layout\n"
    "         (8, 16, 32-bit PCM or 32-bit float; 64-bit float is played as 32-bit float)\n"
    "  .flac  16-bit sound as 16 bits, anything else rounded to 24 bits\n"
    "  .ogg   Vorbis, quality 5, float samples\n"
    "  .opus  Opus, resampled to 48 kHz, 64 kbit/s per channel (48 beyond two)\n"
    "  .mp3   MP3, variable rate at quality 2, at most stereo (more channels mixed down)\n"
    "  .m4a   AAC, 96 kbit/s per channel\n"
    "  An encoder that does not take the file's sample rate gets the nearest one it takes.\n"
    "\n"
    "On a terminal a progress line shows on standard error; at the end one line on standard\n"
    "output tells the length, the sample peak and the integrated loudness (LUFS) written.\n"
    "The file appears only when complete, and nothing is left behind whatever stops the\n"
    "run. OUT is never FILE itself (nor a link to it); -f replaces a link, never writes\n"
    "through it. A file cut short is played or written to where its sound ends.\n"
    "Exit status: 0 written or played, 1 a file that cannot be read or written, 2 wrong usage.\n";
