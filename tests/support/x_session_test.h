// A test on a private X desktop (XSession), with the independent X client connected to it.
// The desktop is the test process's: the first test of the process starts it and it lasts
// until the process ends, since a Qt application that a test made in the process stays on
// the desktop it was made on. Under CTest, which runs each case in a process of its own, every
// case has a fresh desktop; run by hand, the cases share one. A fixture that derives from it
// calls its SetUp first and returns when that failed or skipped the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/x_client.h"
#include "tests/support/x_session.h"

class XSessionTest : public ::testing::Test {
protected:
    void SetUp() override { StartSession(XSessionOptions{}); }

    // Starts the process's desktop with `options` (or finds it started) and connects a new
    // client to it: a fatal failure when either cannot be had, a skipped test when the
    // process's desktop was started with other options (the test needs a process of its own).
    void StartSession(const XSessionOptions& options);
    // A fatal failure or a skip in SetUp.
    bool SetUpEnded() { return HasFatalFailure() || IsSkipped(); }

    XSession* session = nullptr;  // the process's
    std::unique_ptr<XClient> client;
};
