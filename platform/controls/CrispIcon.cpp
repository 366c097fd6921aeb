// SPDX-License-Identifier: MIT
#include "platform/controls/CrispIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Makes icons whose pixels are produced for each requested size and screen scale. One engine
// serves two kinds: with FDraw set the glyph is painted anew, otherwise FNormal or FDisabled is
// resampled by NearestScaled. Both pixmap and paint lead to scaledPixmap, which settles the
// logical size, multiplies it by the scale and lets the style grey a disabled icon that has no
// picture of its own. The functions at the end wrap a new engine in a QIcon, which takes ownership
// of it.
class TCrispIconEngine : public QIconEngine {
  public:
    // FSize is read from FNormal, so FNormal must stay declared before it: members are initialised
    // in declaration order. A disabled picture of another size is brought to the normal one's
    // size.
    TCrispIconEngine(QImage Normal, QImage Disabled)
        : FNormal(std::move(Normal).convertToFormat(QImage::Format_ARGB32_Premultiplied)),
          FDisabled(std::move(Disabled).convertToFormat(QImage::Format_ARGB32_Premultiplied)),
          FSize(FNormal.size()) {}
    TCrispIconEngine(const QSize& Size, std::function<void(QPainter&)> Draw)
        : FSize(Size), FDraw(std::move(Draw)) {}

    QIconEngine* clone() const override { return new TCrispIconEngine(*this); }
    QString key() const override { return QStringLiteral("pictavo-crisp"); }
    bool isNull() override { return FSize.isEmpty(); }

    QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override {
        // Never enlarges: a 16 x 16 icon asked for at 24 x 24 stays 16 x 16, and at 8 x 12 it
        // becomes 8 x 8.
        return FSize.width() <= Size.width() && FSize.height() <= Size.height()
                   ? FSize
                   : FSize.scaled(Size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
        return scaledPixmap(Size, Mode, State, 1.0);
    }

    QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State,
                         qreal Scale) override {
        const QSize logical = actualSize(Size, Mode, State);
        // Catches an empty icon as well as an empty request, so Drawn never divides by a zero
        // FSize.
        if (logical.isEmpty())
            return QPixmap();
        // Rounded to whole device pixels: 23 logical pixels at scale 1.25 are 28.75, so 29.
        const QSize device(int(std::lround(logical.width() * Scale)),
                           int(std::lround(logical.height() * Scale)));
        // A drawn icon has no FDisabled, so its disabled look comes from the style.
        const bool own = Mode == QIcon::Disabled && !FDisabled.isNull();
        QPixmap pm = QPixmap::fromImage(FDraw ? Drawn(device)
                                              : NearestScaled(own ? FDisabled : FNormal, device));
        if (Mode == QIcon::Disabled && !own) {
            // The style's grey form works pixel by pixel, at the size it is given.
            QStyleOption option;
            if (QApplication::style())
                pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
        }
        // Set last, on whichever pixmap resulted, so that 24 device pixels at scale 1.5 are laid
        // out as 16 logical ones.
        pm.setDevicePixelRatio(Scale);
        return pm;
    }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode,
               QIcon::State State) override {
        const qreal scale = Painter->device() ? Painter->device()->devicePixelRatio() : 1.0;
        const QPixmap pm = scaledPixmap(Rect.size(), Mode, State, scale);
        // An icon smaller than Rect sits at its top left corner, not in the middle.
        Painter->drawPixmap(Rect.topLeft(), pm);
    }

  private:
    QImage Drawn(const QSize& Device) const {
        QImage image(Device, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and Draw need not cover every pixel.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Lets FDraw work in FSize coordinates at any device size. The axes are scaled separately
        // because each was rounded on its own.
        p.scale(double(Device.width()) / FSize.width(), double(Device.height()) / FSize.height());
        FDraw(p);
        return image;
    }

    QImage FNormal;
    QImage FDisabled;
    QSize FSize;
    std::function<void(QPainter&)> FDraw;
};

} // namespace

QImage NearestScaled(const QImage& Picture, const QSize& Device) {
    // Besides saving work at equal size, this keeps zero sizes away from the divisions below.
    if (Picture.size() == Device || Picture.isNull() || Device.isEmpty())
        return Picture;
    const QImage source = Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(Device, QImage::Format_ARGB32_Premultiplied);
    // 64-bit, so the products below cannot overflow. Enlarging 2 pixels to 3 takes source pixels
    // 1*2/6 = 0, 3*2/6 = 1 and 5*2/6 = 1; the index always stays below the source size.
    const int64_t sw = source.width(), sh = source.height();
    const int64_t dw = Device.width(), dh = Device.height();
    for (int y = 0; y < Device.height(); ++y) {
        // The source pixel under the device pixel's centre.
        const int sy = int((2 * y + 1) * sh / (2 * dh));
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < Device.width(); ++x)
            row[x] = in[(2 * x + 1) * sw / (2 * dw)];
    }
    return out;
}

QIcon CrispIcon(const QImage& Normal, const QImage& Disabled) {
    return QIcon(new TCrispIconEngine(Normal, Disabled));
}

QIcon DrawnIcon(const QSize& Size, std::function<void(QPainter&)> Draw) {
    // Draw runs again for each pixmap made, so whatever it captures must stay valid as long as the
    // icon or a copy of it is in use.
    return QIcon(new TCrispIconEngine(Size, std::move(Draw)));
}
