/*
 * Plays through queues of files without opening a window. The queue works in two steps: a choice
 * is made while a file plays, and Advance, called once its window has closed, carries the choice
 * out and uses it up, or returns false to end the run. The helpers build queues, walk them to
 * their end and fill them from a command line, so that the tests can compare plain lists of paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/play_queue.h"
#include "app/queue_arguments.h"

namespace {

// ReplaceRest and InsertNext are given paths whose count includes the terminator, unlike Add,
// which gets the bare characters and a length.
WideText Terminated(const std::u16string& path) {
    WideText text;
    text.Append(path.data(), static_cast<int32_t>(path.size()));
    text.Append(0);
    return text;
}

PlayQueue QueueOf(const std::vector<std::u16string>& paths) {
    PlayQueue queue;
    for (const std::u16string& path : paths) queue.Add(path.data(), static_cast<int32_t>(path.size()));
    return queue;
}

std::u16string CurrentOf(const PlayQueue& queue) {
    return std::u16string(queue.Current().Data(), static_cast<size_t>(queue.Current().Count() - 1));
}

// The files a queue plays from its current one on, each window closing as the file ends.
std::vector<std::u16string> PlayedFromHere(PlayQueue& queue) {
    std::vector<std::u16string> played{CurrentOf(queue)};
    // The choice has to be renewed before each Advance. After the last file Advance fails and
    // leaves the queue on that file, so a test can go on from there.
    for (queue.PlayNextWhenClosed(); queue.Advance(); queue.PlayNextWhenClosed()) played.push_back(CurrentOf(queue));
    return played;
}

std::vector<std::u16string> QueueFromCommandLine(const std::u16string& line) {
    ArgList arguments;
    SplitCommandLine(line.c_str(), &arguments);
    PlayQueue queue;
    // A command line without a file leaves nothing to read as current, hence the early return.
    if (!FillQueue(arguments, &queue)) return {};
    return PlayedFromHere(queue);
}

}  // namespace

TEST(PlayQueue, EndsWhenAWindowClosesWithoutAChoiceAndAfterTheLastFile) {
    PlayQueue queue = QueueOf({u"a", u"b"});
    EXPECT_FALSE(queue.Advance()) << "a close that chose nothing (the user's) ends the run";
    EXPECT_EQ(CurrentOf(queue), u"a");
    queue.PlayNextWhenClosed();
    ASSERT_TRUE(queue.Advance());
    EXPECT_EQ(CurrentOf(queue), u"b");
    EXPECT_FALSE(queue.Advance()) << "each window starts with no choice made";
    queue.PlayNextWhenClosed();
    EXPECT_FALSE(queue.Advance()) << "nothing follows the last file";
    EXPECT_EQ(queue.Current().Data()[queue.Current().Count() - 1], 0) << "paths are terminated";
}

TEST(PlayQueue, PreviousGoesBackButNotBeforeTheFirstFile) {
    PlayQueue queue = QueueOf({u"a", u"b", u"c"});
    EXPECT_FALSE(queue.HasPrevious());
    // The refused step back makes no choice either, so the Advance below still ends the run.
    EXPECT_FALSE(queue.PlayPreviousWhenClosed());
    EXPECT_FALSE(queue.Advance());
    queue.PlayNextWhenClosed();
    queue.Advance();
    queue.PlayNextWhenClosed();
    queue.Advance();
    EXPECT_FALSE(queue.HasNext());
    ASSERT_TRUE(queue.PlayPreviousWhenClosed());
    ASSERT_TRUE(queue.Advance());
    EXPECT_EQ(CurrentOf(queue), u"b");
    EXPECT_TRUE(queue.HasNext());
    EXPECT_TRUE(queue.HasPrevious());
}

TEST(PlayQueue, DroppedFilesReplaceTheRestAndAnOpenedFileGoesNext) {
    PlayQueue dropped = QueueOf({u"a", u"b", u"c"});
    dropped.PlayNextWhenClosed();
    dropped.Advance();
    std::vector<WideText> paths;
    paths.push_back(Terminated(u"x"));
    paths.push_back(Terminated(u"y"));
    // Replacing makes the choice itself: Advance succeeds without PlayNextWhenClosed. The queue
    // stood at b, and c is gone from what follows.
    dropped.ReplaceRest(std::move(paths));
    ASSERT_TRUE(dropped.Advance());
    EXPECT_EQ(PlayedFromHere(dropped), (std::vector<std::u16string>{u"x", u"y"}));
    ASSERT_TRUE(dropped.PlayPreviousWhenClosed());
    ASSERT_TRUE(dropped.Advance());
    EXPECT_EQ(CurrentOf(dropped), u"x");

    PlayQueue unchanged = QueueOf({u"a", u"b"});
    unchanged.ReplaceRest({});
    EXPECT_FALSE(unchanged.Advance()) << "an empty drop changes nothing";

    PlayQueue opened = QueueOf({u"a", u"b"});
    // Inserted behind the current a and chosen at once; b stays and follows it.
    opened.InsertNext(Terminated(u"o"));
    ASSERT_TRUE(opened.Advance());
    EXPECT_EQ(PlayedFromHere(opened), (std::vector<std::u16string>{u"o", u"b"}));
}

TEST(QueueArguments, TheLastArgumentAloneOrEveryFileAfterTheDesktopOption) {
    // lastOption is the index of the last argument before the file: with -m, -t, caption and a.wav
    // ahead of b.wav it is 4. Directly after the program name, --desktop turns the rest into
    // files, even -m and -s, and leaves 0. Further back it has no such effect.
    const struct {
        std::u16string line;
        std::vector<std::u16string> played;
        int32_t lastOption;
    } cases[] = {
        {u"lumora a.wav", {u"a.wav"}, 0},
        {u"lumora -m -t caption a.wav b.wav", {u"b.wav"}, 4},
        {u"lumora --desktop a.wav", {u"a.wav"}, 0},
        {u"lumora --desktop -m \"b c.wav\" -s", {u"-m", u"b c.wav", u"-s"}, 0},
        {u"lumora -m --desktop a.wav", {u"a.wav"}, 2},
        {u"lumora --desktop", {}, 0},
    };
    for (const auto& c : cases) {
        // Copying unit by unit into a narrow string is enough for the message, as these lines are
        // plain ASCII.
        EXPECT_EQ(QueueFromCommandLine(c.line), c.played) << std::string(c.line.begin(), c.line.end());
        ArgList arguments;
        SplitCommandLine(c.line.c_str(), &arguments);
        EXPECT_EQ(LastStartOption(arguments), c.lastOption) << std::string(c.line.begin(), c.line.end());
    }
}
