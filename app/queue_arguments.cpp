/*
 * Turns the command line or the chooser's answer into the queue, adding files in the order given.
 * The first argument picks the form: after --desktop everything from index 2 on is a file,
 * otherwise only the last argument is.
 */
#include "app/queue_arguments.h"

#include <string>
#include <string_view>

#include "platform/session/file_chooser.h"

namespace {

std::u16string_view TextOf(WideText& argument) {
    return std::u16string_view(argument.Data(), static_cast<size_t>(argument.Count() - 1));
}

void Add(WideText& argument, PlayQueue* queue) { queue->Add(argument.Data(), argument.Count() - 1); }

}  // namespace

bool IsDesktopStart(ArgList& arguments) { return arguments.Count() >= 2 && TextOf(arguments[1]) == u"--desktop"; }

bool FillQueue(ArgList& arguments, PlayQueue* queue) {
    if (!IsDesktopStart(arguments)) {
        Add(arguments[arguments.Count() - 1], queue);
        return true;
    }
    for (int32_t i = 2; i < arguments.Count(); ++i) Add(arguments[i], queue);
    return !queue->Empty();
}

bool FillQueueFromChooser(PlayQueue* queue) {
    for (const std::u16string& path : ChooseMediaFiles()) queue->Add(path.data(), static_cast<int32_t>(path.size()));
    return !queue->Empty();
}

// For lumora -m film the count is 3, so the answer is 1, the index of -m.
int32_t LastStartOption(ArgList& arguments) { return IsDesktopStart(arguments) ? 0 : arguments.Count() - 2; }
