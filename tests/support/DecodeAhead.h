// SPDX-License-Identifier: MIT
#pragma once
// Waiting for the worker that decodes pictures ahead.

// Returns once the worker has nothing left to do; fails the test after 20 s.
void WaitForDecodeAhead();
