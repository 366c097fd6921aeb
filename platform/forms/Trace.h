// SPDX-License-Identifier: MIT
#pragma once
// A record of what the windows do, one line per event, for tests that drive the program from
// outside through a real window system. Off unless the environment variable PICTAVO_TRACE
// names a file; the lines are appended to it and flushed at once.

#include <string>

class TControl;
class TForm;

bool TraceEnabled();
void Trace(const std::string& Line);

// "shown <form> <window id>", then "place <form> <control> <x> <y> <w> <h>" for every named
// control, in the form's client coordinates.
void TraceFormShown(TForm* Form);
