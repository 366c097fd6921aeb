// SPDX-License-Identifier: MIT
#pragma once
// Everything a window unit of the program uses: forms, the application object, the error
// boundary, message boxes and the screen.

#include "platform/forms/Application.h"
#include "platform/forms/ErrorBoundary.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Screen.h"
