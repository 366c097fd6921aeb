// SPDX-License-Identifier: MIT
#include "platform/forms/MessageBox.h"

#include "platform/controls/CrispIcon.h"
#include "platform/forms/Application.h"
#include "platform/forms/Centring.h"
#include "platform/forms/QtBridge.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Trace.h"
#include "platform/forms/WindowFrame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QSpacerItem>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Pixels a title bar needs for a caption: the text in a bold title font, and room for the
// window's icon and its title-bar buttons.
int CaptionWidth(const std::string& caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(ToQString(caption));
    const int buttons = 4 * 26; // icon, minimise, maximise, close: about 26 pixels each
    return text + buttons + 24;
}

// The stop sign at the resolution of the monitor the box goes to (that of the window it is
// opened from, or the primary one): the style's picture of the box's icon size enlarged by
// whole pixels, not smoothed. Set before the box takes its size.
void SetCrispIcon(QMessageBox& box, const QWidget* near) {
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const QIcon style = box.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box);
    const QScreen* screen = near && near->isVisible() ? near->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QIcon crisp = CrispIcon(style.pixmap(QSize(size, size), 1.0).toImage());
    box.setIconPixmap(crisp.pixmap(QSize(size, size), ratio));
}

} // namespace

void MessageBox(const std::string& Text, const std::string& Caption, TMsgBoxIcon Icon) {
    TForm* previous = Application ? Application->ActiveForm() : nullptr;
    QMessageBox box(Icon == TMsgBoxIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ToQString(Caption), ToQString(Text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    const QWidget* near = previous && previous->WidgetMade() ? previous->Widget() : nullptr;
    if (Icon == TMsgBoxIcon::Stop)
        SetCrispIcon(box, near);
    // Wide enough for the whole caption in a title bar beside the window manager's icon and
    // buttons, as the system's own boxes are.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(CaptionWidth(Caption), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.adjustSize();
    // A box belongs to the window it was opened from, and stays above that one.
    if (previous && previous->WidgetMade())
        SetTransientOwner(&box, previous->Widget());
    // On the monitor of the window it was opened from; the primary one otherwise.
    CentreOnScreen(&box, near);
    if (Application)
        Application->EnterModal(nullptr);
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
    if (TraceEnabled())
        QTimer::singleShot(0, &box, [&box, Text] {
            Trace("box " + std::to_string(box.winId()) + " " + Text);
        });
    box.exec();
    Trace("box-closed");
    if (Application) {
        Application->LeaveModal(previous);
    }
    // The window it was opened from is in front and active again.
    if (previous && previous->WidgetMade() && previous->Widget()->isVisible())
        previous->BringToFront();
}
