/*
 * Answers the two requests that need no window, and prints the usage line for an empty command
 * line. A request is recognised by an exact, case-sensitive comparison of the one argument after
 * the program path, so a further argument makes it an ordinary command line. Answers go to
 * standard output and the usage line to standard error, and the returned flag tells the caller
 * whether to stop.
 */
#include "app/program_information.h"

#include <cstdio>
#include <string_view>

namespace {

// Printed with fputs, so a percent sign needs no doubling and the last line must bring its own
// newline. Some figures repeat constants kept elsewhere and must change with them: 2 dB and -60 dB
// follow from kStepHundredths and kQuietestStep of the volume code (30 steps of 200 hundredths),
// and the 5 s of the < key from kRestartAfter in app/queue_controls.cpp.
constexpr const char* kHelp =
    "Usage: lumora [-m] [-s] [-t CAPTION] FILE\n"
    "  or:  lumora --desktop [FILE...]\n"
    "  or:  lumora --help | --version\n"
    "Play one media file in one window, every sound sample lifted by Lumora's amplifier.\n"
    "The player closes at the end of the file, or after 15 seconds without progress.\n"
    "\n"
    "  -m             start muted\n"
    "  -s             start with a smaller window\n"
    "  -t CAPTION     give the window this caption\n"
    "  --desktop      play the FILEs one after another in one process, each in a window\n"
    "                 of its own (the desktop entry's form; only as the first argument,\n"
    "                 and every argument after it is a file); a file that cannot be\n"
    "                 played is skipped with its line, closing a window ends the run;\n"
    "                 without a FILE, a file chooser asks for files first\n"
    "  --help         show this help and exit (only as the sole argument)\n"
    "  --version      show the version and exit (only as the sole argument)\n"
    "\n"
    "Controls:\n"
    "  Space          pause and resume (as a click on the button)\n"
    "  m              mute and unmute (as a right click on the button); unmuting\n"
    "                 returns to the volume, which may change while muted\n"
    "  9, /           lower the volume by 2 dB (down to -60 dB, then silence)\n"
    "  0, *           raise it by 2 dB (up to 0 dB, the start); the wheel over the\n"
    "                 video steps it too\n"
    "  i              show and hide the statistics: the amplifier's gain, the loudness\n"
    "                 of the sound in and out, its peak, the volume, the video's frames\n"
    "  f, Alt+Enter   switch the video to full screen and back\n"
    "  Escape         leave full screen\n"
    "  Left, Right    step 5 s back or forward\n"
    "  Up, Down       step a minute forward or back\n"
    "  PgDn, PgUp     the next or the previous chapter (more than 5 s into a chapter,\n"
    "                 PgUp goes back to its start); a tenth of the duration without\n"
    "                 chapters\n"
    "  Home           back to the start\n"
    "  >, <           the next or the previous file (later than 5 s into a file, <\n"
    "                 goes back to its start)\n"
    "  #              the next audio track of a film with several (after the last, the\n"
    "                 first); it goes on from where the last one was heard\n"
    "  j              the next subtitle track, shown (after the last, none)\n"
    "  v              hide and show the subtitles\n"
    "  q, Ctrl+W      close\n"
    "  right click on the window   switch the home size between normal and smaller\n"
    "  files dropped on the window play at once, in place of the rest of the run\n"
    "  the scroll bar is the seek bar: arrows step 1/60 s, the trough 5 s, the thumb seeks\n"
    "  where it is released, a middle click jumps there\n"
    "These keys act wherever the keyboard is; Left and Right with Shift, Ctrl+A, Ctrl+C and\n"
    "Ctrl+Insert select and copy in the information text instead.\n"
    "For 1.5 s after a control acts, a note at the window's top-left says what it did.\n"
    "\n"
    "A file that cannot be played closes the window at once, with one line\n"
    "\"lumora: FILE: REASON\" on standard error. The exit status is always 0.\n"
    "SDL_AUDIODRIVER=dummy plays silently, as does a machine where no sound device opens\n"
    "(one line says so). The media controls of the desktop reach the player on the session\n"
    "bus as org.mpris.MediaPlayer2.lumora.instancePID; its Volume takes the nearest volume\n"
    "step (0.0 is silence, not the mute).\n";

// The same forms as the head of kHelp on one line; a form or option added to one belongs in the
// other too.
constexpr const char* kUsage =
    "Usage: lumora [-m] [-s] [-t CAPTION] FILE | --desktop [FILE...] | --help | --version\n";

// The count includes the program path, so exactly 2 means one argument: lumora --help passes,
// while lumora --help film has 3 and fails before its text is looked at.
bool IsSoleArgument(ArgList& arguments, std::u16string_view option) {
    if (arguments.Count() != 2) return false;
    WideText& argument = arguments[1];
    // Count() includes the terminating 0, which the view must leave out to compare equal: --help
    // counts 7 and is compared as 6 characters.
    return std::u16string_view(argument.Data(), static_cast<size_t>(argument.Count() - 1)) == option;
}

}  // namespace

bool AnswerInformationRequest(ArgList& arguments) {
    if (IsSoleArgument(arguments, u"--help")) {
        std::fputs(kHelp, stdout);
        return true;
    }
    if (IsSoleArgument(arguments, u"--version")) {
        std::printf("lumora %s\n", LUMORA_VERSION);
        return true;
    }
    // Nothing has been printed on this path, so the caller can go on to play.
    return false;
}

void ReportUsage() { std::fputs(kUsage, stderr); }
