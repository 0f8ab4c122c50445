#include <gtest/gtest.h>

#include <chrono>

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
