#pragma once
// The viewer window: one picture of the chosen folder at a time.

#include "platform/controls/Timer.h"
#include "platform/forms/Forms.h"

class TFormImages : public TForm {
public:
    explicit TFormImages(TComponent* AOwner);

    TTimer* Timer1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
};

extern TFormImages* FormImages;

// The names of the pictures to show, in the chooser's order; replaced whole at each "Apri".
extern TStringList* ImageNames;
// Position in ImageNames of the picture shown or last attempted.
extern int32_t CurrentIndex;
