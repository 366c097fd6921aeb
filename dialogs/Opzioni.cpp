#include "dialogs/Opzioni.h"

TFormOpzioni* FormOpzioni = nullptr;

TFormOpzioni::TFormOpzioni(TComponent* AOwner) : TForm(AOwner, ":/dialogs/Opzioni.form") {
    Field("Edit1", Edit1);
    Field("Label1", Label1);
    Field("BitBtn1", BitBtn1);
}
