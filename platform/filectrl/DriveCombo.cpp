// SPDX-License-Identifier: MIT
#include "platform/filectrl/DriveCombo.h"

#include "platform/filectrl/DirList.h"
#include "platform/filectrl/FilePictures.h"
#include "platform/forms/Forms.h"
#include "platform/forms/QtBridge.h"
#include "platform/os/FileSystem.h"
#include "platform/os/OsUtils.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>
#include <cctype>

namespace {

// Fills a combo box with the system's drives, draws each with a picture for its kind, and tells a
// linked directory list when the drive changes. BuildList collects the texts in FItems and the
// kinds in FKinds under the same indices, then copies the texts to the Qt combo box. A user's
// choice goes from the widget through UserChose to SetDrive, which updates the selection, moves
// the directory list and runs OnChange. The closed box and the drop-down both draw through
// DrawEntry. The selection is held in FItemIndex, and ShowSelection copies it to the widget.
TFilePicture PictureOf(TDriveKind kind) {
    switch (kind) {
    case TDriveKind::Removable:
        return TFilePicture::Floppy;
    case TDriveKind::Remote:
        return TFilePicture::Network;
    case TDriveKind::CDRom:
        return TFilePicture::CDRom;
    case TDriveKind::RamDisk:
        return TFilePicture::RamDisk;
    default:
        return TFilePicture::HardDisk;
    }
}

// A volume that cannot be queried gives an empty label, which BuildList shows as `c: []`.
std::string VolumeLabel(const std::string& root) {
    TVolumeInfo info;
    return FileSystem().VolumeInformation(root, info) == oeSuccess ? info.Label : std::string();
}

// Draws the drop-down's entries the way the closed box draws its own.
class TDriveDelegate : public QAbstractItemDelegate {
  public:
    TDriveDelegate(TDriveComboBox* box, QObject* parent)
        : QAbstractItemDelegate(parent), FBox(box) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, ToQColor(selected ? clHighlight : clWindow));
        p->setPen(ToQColor(selected ? clHighlightText : clWindowText));
        p->setFont(option.font);
        const QRect r = option.rect;
        // QRect::right() and bottom() are the last pixel inside, while TRect ends one past it: a
        // row 100 wide from 0 has right() 99 and needs Right 100.
        FBox->DrawEntry(*p, index.row(), Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(FBox->Width(), FBox->ItemHeight());
    }

  private:
    TDriveComboBox* FBox;
};

class TDriveComboWidget : public QComboBox {
  public:
    explicit TDriveComboWidget(TDriveComboBox* box) : FBox(box) {
        // A view does not take ownership of its delegate, so the widget is made its parent to have
        // it deleted along with it.
        setItemDelegate(new TDriveDelegate(box, this));
        // Qt sends `activated` for the user's choices and not for setCurrentIndex, so
        // ShowSelection does not come back through here.
        QObject::connect(this, &QComboBox::activated, this,
                         [this](int index) { SafeCall([&] { FBox->UserChose(index); }); });
    }

  protected:
    // The frame and arrow as the style draws them, the entry as the box draws it.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style gets no text or icon, since DrawEntry supplies both further down.
        option.currentText.clear();
        option.currentIcon = QIcon();
        p.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        const int index = FBox->ItemIndex();
        // With no drive selected the field stays empty; DrawEntry needs a valid index.
        if (index < 0)
            return;
        const bool focused = hasFocus();
        if (focused)
            p.fillRect(field, ToQColor(clHighlight));
        p.setPen(ToQColor(focused ? clHighlightText : clWindowText));
        p.setFont(font());
        p.setClipRect(field);
        FBox->DrawEntry(p, index,
                        Rect(field.left(), field.top(), field.right() + 1, field.bottom() + 1));
    }

  private:
    TDriveComboBox* FBox;
};

} // namespace

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 145;
    FHeight = 19;
    const std::string current = GetCurrentDir();
    // Only a path that begins with a drive, such as `C:\a`, sets the starting drive.
    if (current.size() >= 2 && current[1] == ':')
        FStartDrive = current[0];
}

TDriveComboBox::~TDriveComboBox() {
    SetDirList(nullptr);
}

QWidget* TDriveComboBox::CreateWidget() {
    return new TDriveComboWidget(this);
}

// The list has to be built first, because SetDrive looks the letter up in FItems. Selecting the
// starting drive can also move a linked directory list and run OnChange.
void TDriveComboBox::CreateWnd() {
    BuildList();
    SetDrive(FStartDrive);
}

// Row height depends on the font, and refilling the combo box makes the drop-down measure its rows
// again. Before the handle exists there is nothing to refill.
void TDriveComboBox::FontChanged() {
    if (HandleAllocated())
        BuildList();
}

// The drive stays the same and only its letter changes case, so OnChange does not run; BuildList
// finds the selection again by letter, ignoring case.
void TDriveComboBox::SetTextCase(TTextCase value) {
    if (value == FTextCase)
        return;
    FTextCase = value;
    if (FDrive)
        FDrive = InCase(std::string(1, FDrive))[0];
    if (HandleAllocated())
        BuildList();
}

// Text that survives the trip to QString and back is converted as Unicode. Text that does not is
// changed byte by byte, so that its undecodable bytes are not lost.
std::string TDriveComboBox::InCase(const std::string& text) const {
    const QString q = ToQString(text);
    // Names that are not UTF-8 change case in their ASCII letters only.
    if (FromQString(q) != text) {
        std::string out = text;
        for (char& c : out)
            c = static_cast<char>(FTextCase == TTextCase::tcUpperCase
                                      ? std::toupper(static_cast<unsigned char>(c))
                                      : std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    return FromQString(FTextCase == TTextCase::tcUpperCase ? q.toUpper() : q.toLower());
}

// Reads the drives afresh and selects the entry for FDrive again, or none if that drive is gone.
// Neither the directory list nor OnChange is told.
void TDriveComboBox::BuildList() {
    std::vector<std::string> items;
    FKinds.clear();
    const uint32_t drives = FileSystem().LogicalDrives();
    for (int i = 0; i < 26; ++i) {
        // Bit 0 is drive a, so a mask with bits 2 and 3 set lists c and d.
        if (!(drives & (1u << i)))
            continue;
        const char letter = static_cast<char>('a' + i);
        const std::string root = std::string(1, letter) + ":\\";
        const TDriveKind kind = FileSystem().DriveKind(root);
        std::string text = std::string(1, letter) + ":";
        switch (kind) {
        case TDriveKind::Removable:
            break; // the medium is not touched
        case TDriveKind::Fixed:
        case TDriveKind::CDRom:
        case TDriveKind::RamDisk:
            text += " [" + VolumeLabel(root) + "]";
            break;
        case TDriveKind::Remote: {
            std::string name;
            const std::string drive = std::string(1, static_cast<char>(std::toupper(letter))) + ":";
            // A network drive shows its connection's name, as in `d: name`, and falls back to the
            // bracketed volume label when that cannot be had.
            if (FileSystem().NetworkConnection(drive, name) == oeSuccess)
                text += " " + name;
            else
                text += " [" + VolumeLabel(root) + "]";
            break;
        }
        default:
            // Continues the loop, not just the switch: a drive of another kind adds neither a text
            // nor a kind, which keeps FItems and FKinds aligned.
            continue;
        }
        items.push_back(InCase(text));
        FKinds.push_back(kind);
    }
    FItems.Assign(items);
    FItemIndex = -1;
    if (FDrive)
        for (int i = 0; i < FItems.Count() && FItemIndex < 0; ++i)
            if (std::tolower(static_cast<unsigned char>(FItems.Strings(i)[0])) ==
                std::tolower(static_cast<unsigned char>(FDrive)))
                FItemIndex = i;
    auto* combo = static_cast<QComboBox*>(Widget());
    // Clearing and refilling change the combo box's current index, and listeners must not take
    // that for a choice.
    const QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < FItems.Count(); ++i)
        combo->addItem(DisplayName(FItems.Strings(i)));
    // Adding the first item to an empty combo box makes it current, so the real selection,
    // possibly -1, is set again at the end.
    ShowSelection();
}

void TDriveComboBox::ShowSelection() {
    auto* combo = static_cast<QComboBox*>(Widget());
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(FItemIndex);
    // Setting an index that is already current repaints nothing, yet the entry's text may have
    // changed.
    combo->update();
}

// Does nothing when the drive is already selected, whatever the letter's case. A letter without an
// entry is still kept in FDrive, with no selection; a null character clears both.
void TDriveComboBox::SetDrive(char value) {
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    if (FItemIndex >= 0 && lower(value) == lower(FDrive))
        return;
    FDrive = value ? InCase(std::string(1, value))[0] : '\0';
    FItemIndex = -1;
    for (int i = 0; value && i < FItems.Count(); ++i) {
        const std::string& text = FItems.Strings(i);
        if (text.size() >= 2 && lower(text[0]) == lower(value) && text[1] == ':') {
            FItemIndex = i;
            break;
        }
    }
    ShowSelection();
    // A null character is harmless here, as the directory list ignores it.
    if (FDirList)
        FDirList->SetDrive(FDrive);
    if (OnChange)
        OnChange(this);
}

// An entry's text begins with its drive letter, which is all SetDrive needs. OnChange is run here
// as well because SetDrive returns early when the user picks the drive already selected.
void TDriveComboBox::UserChose(int index) {
    if (index < 0 || index >= FItems.Count())
        return;
    SetDrive(FItems.Strings(index)[0]);
    if (OnChange)
        OnChange(this);
}

// Keeps the link mutual: the former directory list is released, and a combo that held `value`
// before loses it. The new list is not moved to this drive until the next change.
void TDriveComboBox::SetDirList(TDirectoryListBox* value) {
    if (FDirList && FDirList->FDriveCombo == this)
        FDirList->FDriveCombo = nullptr;
    FDirList = value;
    if (value) {
        if (value->FDriveCombo && value->FDriveCombo != this)
            value->FDriveCombo->FDirList = nullptr;
        value->FDriveCombo = this;
    }
}

TDriveKind TDriveComboBox::ItemKind(int index) const {
    if (index < 0 || index >= static_cast<int>(FKinds.size()))
        RaiseListIndexError(index);
    return FKinds[static_cast<size_t>(index)];
}

// The taller of the text and the floppy picture, which is the one picture measured for all kinds.
int TDriveComboBox::ItemHeight() const {
    const QFontMetrics metrics(ToQFont(FFont));
    return std::max(metrics.height(), FilePicture(TFilePicture::Floppy).height());
}

// The caller sets the pen, font and background first. With a picture 16 wide, text starts 22
// pixels in: 2 before the picture and 4 after it. In a very narrow box the text width stops at 0.
void TDriveComboBox::DrawEntry(QPainter& p, int Index, const TRect& R) {
    const QPixmap& picture = FilePicture(PictureOf(ItemKind(Index)));
    p.drawPixmap(R.Left + 2, R.Top + (R.Height() - picture.height()) / 2, picture);
    const int textLeft = R.Left + picture.width() + 6;
    // "&" is a plain character here, never an accelerator.
    p.drawText(QRect(textLeft, R.Top, std::max(R.Right - textLeft, 0), R.Height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               DisplayName(FItems.Strings(Index)));
}

// A value other than `tcUpperCase` selects lower case.
void TDriveComboBox::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "TextCase")
        SetTextCase(Value.AsString() == "tcUpperCase" ? TTextCase::tcUpperCase
                                                      : TTextCase::tcLowerCase);
    else
        TWinControl::SetDesignProperty(Name, Value);
}

// An OnChange without a Notify handler is passed to the base class and leaves the current handler
// in place.
void TDriveComboBox::SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) {
    if (Name == "OnChange" && Handler.Notify)
        OnChange = Handler.Notify;
    else
        TWinControl::SetDesignEvent(Name, Handler);
}
