// SPDX-License-Identifier: MIT
#pragma once
// A form holding one TFEJpeg on screen, painted for real through Qt's offscreen platform.

#include "jpegview/JPEGImage.h"
#include "jpegview/TJpgImg.h"
#include "support/Harness.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>

// Counts its paints, so a test can tell whether a repaint was asked for.
class TCountingJpeg : public TFEJpeg {
  public:
    using TFEJpeg::TFEJpeg;
    void Paint(TCanvas& Canvas) override {
        ++Paints;
        TFEJpeg::Paint(Canvas);
    }
    int Paints = 0;
};

class TJpegForm : public TForm {
  public:
    static inline TJpegForm* Ref = nullptr;
    explicit TJpegForm(TComponent* Owner);
    TCountingJpeg* Immagine = nullptr;
};

class JpegControl : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static std::string Fixture(const std::string& name);
    // Loads the fixture into the loader and hands it to the control, as the viewer does.
    void Show(const std::string& name);
    // Lets pending repaints happen; returns how many paints there were.
    int Settle();
    // Paints the control again, as when it is uncovered.
    void Uncover();
    // What the control shows.
    QImage Grab();
    TJPEGImage* Shown() const;

    THarness H;
    TJpegForm* Form = nullptr;
    TCountingJpeg* Image = nullptr;
    TJPEGImage Loaded;
};
