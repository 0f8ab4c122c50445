#include "tests/platform/window_test_fixture.h"
