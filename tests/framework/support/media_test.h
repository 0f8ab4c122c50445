// Fixture for tests that create platform objects: COM initialised and the media classes
// registered for the duration of each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/com/com_runtime.h"
#include "platform/media/graph/media_classes.h"

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        RegisterMediaClasses();
    }
    void TearDown() override { CoUninitialize(); }
};
