#include <gtest/gtest.h>

#include <chrono>

#include "app/player_state.h"
#include "tests/support/in_process_player.h"
#include "tests/support/player_process.h"
#include "tests/support/test_media.h"

using namespace std::chrono_literals;

namespace {

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        session = XSession::Start();
        ASSERT_TRUE(session) << XSession::LastError();
        client = XClient::Connect(session->Display());
        ASSERT_TRUE(client);
    }

    std::unique_ptr<XSession> session;
    std::unique_ptr<XClient> client;
};

}  // namespace

TEST_F(Player, WithoutAMediaPathExitsAtOnceWithoutAWindow) {
    PlayerProcess player = PlayerProcess::Start(*session, {});
    EXPECT_EQ(player.WaitForExit(10s), 0);
}

TEST_F(Player, ShowsTheTagsAndThePathAndExitsAtTheEnd) {
    session->UseAsDefaultDisplay();
    ScratchDirectory directory;
    const std::string path = directory.File("quiet song.flac");
    MediaRecipe recipe = AudioRecipe("flac", "flac", "s16", 44100, 2, 1.0);
    recipe.tags = {{"title", "Quiet song"}, {"artist", "Someone"}};
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::u16string info;
    std::u16string caption;
    InProcessPlayer run({"lumora", path});
    run.At(300ms, [&] {
        info = WindowText(player.infoEdit);
        caption = WindowText(player.mainWindow);
    });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(caption, u"Quiet song");
    const std::u16string wide(path.begin(), path.end());
    EXPECT_EQ(info, u"AuthorName:Someone\r\nTitle:Quiet song\r\nFilePath:" + wide);
}
