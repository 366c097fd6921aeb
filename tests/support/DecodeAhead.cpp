// SPDX-License-Identifier: MIT
#include "support/DecodeAhead.h"

#include "jpegview/JPEGPrefetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Polls about once a millisecond, up to 20,000 times, then asks once more so that a timeout fails
// the test.
void WaitForDecodeAhead() {
    for (int i = 0; i < 20000 && !JPEGPrefetcher().Idle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(JPEGPrefetcher().Idle()) << "the worker is still busy after 20 s";
}
