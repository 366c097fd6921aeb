// SPDX-License-Identifier: MIT
// The program's entry: names the application, creates its four windows in order and runs
// the event loop.

#include "app/Direct.h"
#include "dialogs/About.h"
#include "dialogs/Opzioni.h"
#include "viewer/FImagini.h"

#include "platform/forms/Forms.h"

int main() {
    TApplication app;
    app.SetTitle("ZRV Pictavo 1.0");
    if (!app.Initialize())
        return 1;
    const bool started = app.StartUp(
        [&] {
            app.SetIcon(":/resources/programicon.bmp");
            app.CreateForm(FormApri);
            app.CreateForm(FormImages);
            app.CreateForm(FormOpzioni);
            app.CreateForm(AboutBox);
            app.ShowMainForm();
        },
        "ZRVImmag");
    if (!started)
        return 1;
    app.Run();
    return 0;
}
