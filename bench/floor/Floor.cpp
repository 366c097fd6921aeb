// SPDX-License-Identifier: MIT
// The floor for the first picture: the least a program on the same Qt can do between a click
// and a fitted photograph on screen. Before the click it has decoded the photograph and
// stretched it to the maximized window's size; the click only maps a maximized window that
// paints those pixels 1:1. bench/jpeg/apri-from-outside.py times it from outside, as it
// times the viewer.
// Usage: bench_floor PHOTO.jpg   (prints "ready X Y W H", the launcher's place on the root
// window, once the launcher is on screen)
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

class TPictureWindow : public QWidget {
  public:
    explicit TPictureWindow(QImage Picture) : FPicture(std::move(Picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(0, 0, FPicture);
    }

  private:
    QImage FPicture;
};

class TLauncher : public QWidget {
  public:
    explicit TLauncher(TPictureWindow* Viewer) : FViewer(Viewer) {
        setFixedSize(240, 120);
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x40, 0x80, 0xC0));
        setPalette(palette);
    }

  protected:
    void paintEvent(QPaintEvent* Event) override {
        QWidget::paintEvent(Event);
        if (!FReported) {
            FReported = true;
            const QPoint at = mapToGlobal(QPoint(0, 0));
            std::printf("ready %d %d %d %d\n", at.x(), at.y(), width(), height());
            std::fflush(stdout);
        }
    }
    void mousePressEvent(QMouseEvent*) override { FViewer->showMaximized(); }

  private:
    TPictureWindow* FViewer;
    bool FReported = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_floor PHOTO.jpg\n");
        return 2;
    }
    QImage photo(QString::fromLocal8Bit(argv[1]));
    if (photo.isNull()) {
        std::fprintf(stderr, "bench_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    // Stretched ahead, by the nearest pixel, to the largest size the maximized window can have.
    const QSize room = QApplication::primaryScreen()->availableGeometry().size();
    const QImage fitted =
        photo.scaled(room, Qt::KeepAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    photo = QImage();
    TPictureWindow viewer(fitted);
    TLauncher launcher(&viewer);
    launcher.move(100, 100);
    launcher.show();
    return QApplication::exec();
}
