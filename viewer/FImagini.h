// SPDX-License-Identifier: MIT
#pragma once
// The viewer window: one picture of the chosen folder at a time, fitted to the window, with
// stepping and the slideshow.

#include "jpegview/JPEGImage.h"
#include "jpegview/TJpgImg.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timer.h"
#include "platform/forms/Forms.h"

#include <cstdint>

class TFormImages : public TForm {
public:
    explicit TFormImages(TComponent* AOwner);

    TToolBar* ToolBar1 = nullptr;
    TToolButton* TBtnDirs = nullptr;
    TToolButton* TBtnIndietro = nullptr;
    TToolButton* TBtnAvanti = nullptr;
    TImageList* Images = nullptr;
    TLabel* LInfo = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TToolButton* ToolButton2 = nullptr;
    TTimer* Timer1 = nullptr;
    TToolButton* ToolButton3 = nullptr;
    TToolButton* BtnPlay = nullptr;
    TToolButton* BtnZoom = nullptr;
    TToolButton* ToolButton5 = nullptr;
    TToolButton* ToolButton6 = nullptr;
    TFEJpeg* Immagine = nullptr;

    void TBtnAvantiClick(TObject* Sender);
    void TBtnIndietroClick(TObject* Sender);
    void TBtnDirsClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void BtnPlayClick(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);

    // Loads the picture at Index of ImageNames, fits it to the window and shows it.
    void ShowImage(int32_t Index);
};

extern TFormImages* FormImages;

// The names of the pictures to show, in the chooser's order; replaced whole at each "Apri".
extern TStringList* ImageNames;
// Position in ImageNames of the picture shown or last attempted.
extern int32_t CurrentIndex;
// Every file is loaded here before it is handed to the picture control; never drawn itself.
extern TJPEGImage* LoadedJpeg;
