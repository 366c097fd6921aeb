#include "platform/forms/MessageBox.h"

#include "platform/forms/Application.h"
#include "platform/forms/QtBridge.h"
#include "platform/forms/Screen.h"

#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>

void MessageBox(const std::string& Text, const std::string& Caption, TMsgBoxIcon Icon) {
    TForm* previous = Application ? Application->ActiveForm() : nullptr;
    QMessageBox box(Icon == TMsgBoxIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ToQString(Caption), ToQString(Text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    const QSize sz = box.sizeHint();
    box.move(std::max((Screen()->Width() - sz.width()) / 2, 0),
             std::max((Screen()->Height() - sz.height()) / 2, 0));
    if (Application)
        Application->EnterModal();
    if (Application && Application->MessageBoxHook) {
        TMessageBoxInfo info{Caption, Text, Icon};
        auto hook = Application->MessageBoxHook;
        QTimer::singleShot(0, &box, [&box, info, hook] {
            try {
                hook(info);
            } catch (...) {
            }
            box.done(QMessageBox::Ok);
        });
    }
    box.exec();
    if (Application) {
        Application->LeaveModal();
        Application->RestoreActiveForm(previous);
    }
    if (previous && previous->WidgetMade()) {
        Application->ActivationRequested(previous);
        previous->Widget()->activateWindow();
    }
}
