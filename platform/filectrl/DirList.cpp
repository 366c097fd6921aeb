// SPDX-License-Identifier: MIT
#include "platform/filectrl/DirList.h"

#include "platform/filectrl/DriveCombo.h"
#include "platform/filectrl/FileList.h"
#include "platform/filectrl/FolderPaths.h"
#include "platform/os/Collation.h"
#include "platform/os/OsUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QPainter>

#include <algorithm>
#include <cctype>

// Lists a folder as its path, one entry per component, followed by its subfolders, and moves the
// current directory when an entry is opened. A double-click or Enter goes through OpenCurrent and
// SetDirectory to ChangeTo, which enters the target, reads it with ReadEntries and hands the
// result to ShowEntries; a linked file list follows before OnChange runs. FItems and FInfo share
// their indices, and the first FPathCount entries are the path.
TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
    FItemHeight = 16;
    FDirectory = GetCurrentDir();
}

// Clears the far ends of both links, so that neither partner keeps a pointer to a destroyed list.
TDirectoryListBox::~TDirectoryListBox() {
    SetFileList(nullptr);
    if (FDriveCombo && FDriveCombo->FDirList == this)
        FDriveCombo->FDirList = nullptr;
}

// Fills the list without moving the current directory, telling the linked file list or running
// OnChange.
void TDirectoryListBox::CreateWnd() {
    // The folder is normally the current directory; reading it relative keeps long paths in.
    const bool current = SameFolder(GetCurrentDir(), FDirectory);
    ShowEntries(FDirectory, ReadEntries(FDirectory, current ? "*" : JoinFolder(FDirectory, "*")));
}

// Works on a local result, so a failure leaves the shown entries alone. Names and Info must grow
// in step, since one index serves both.
TDirectoryListBox::TEntries TDirectoryListBox::ReadEntries(const std::string& folder,
                                                           const std::string& pattern) {
    TEntries entries;
    const TFolderPath path = SplitFolder(folder);
    entries.Names.push_back(path.Root);
    entries.Info.push_back({TFilePicture::OpenFolder, 2});
    // Path entries step in by 4 pixels: the root at 2, then 6, 10 and so on.
    for (size_t i = 0; i < path.Parts.size(); ++i) {
        entries.Names.push_back(path.Parts[i]);
        entries.Info.push_back({TFilePicture::OpenFolder, 4 * static_cast<int>(i + 1) + 2});
    }
    // The last path entry is the folder itself, which is the root entry when there are no further
    // parts.
    entries.Info.back().Picture = TFilePicture::CurrentFolder;
    entries.PathCount = static_cast<int>(entries.Names.size());

    TVolumeInfo volume;
    if (FileSystem().VolumeInformation(path.Root, volume) == oeSuccess)
        entries.NamesAsStored = volume.CasePreserved || volume.CaseSensitive;

    std::vector<std::string> subfolders;
    TSearchRec rec;
    int error = FindFirst(pattern, faDirectory, rec, TFindDetail::TypesOnly);
    while (error == oeSuccess) {
        if (rec.Attr & faDirectory)
            subfolders.push_back(std::move(rec.Name));
        error = FindNext(rec);
    }
    FindClose(rec);
    // Running out of matches is the normal end, so a folder without subfolders raises nothing.
    if (error != oeFileNotFound && error != oeNoMoreFiles)
        throw EInOutError(error);
    SortNames(subfolders);

    // One step deeper than the folder: `C:\a\b` has two separators, giving 4 * 2 + 6 = 14, while
    // `b` itself sits at 10.
    const int indent = 4 * static_cast<int>(std::count(folder.begin(), folder.end(), '\\')) + 6;
    entries.Info.resize(entries.Info.size() + subfolders.size(),
                        TEntry{TFilePicture::ClosedFolder, indent});
    entries.Names.insert(entries.Names.end(), std::make_move_iterator(subfolders.begin()),
                         std::make_move_iterator(subfolders.end()));
    return entries;
}

// The names, pictures and path count are all replaced before ItemsChanged, whose listeners and
// repaint may read them. The selection ends on the folder itself.
void TDirectoryListBox::ShowEntries(std::string folder, TEntries entries) {
    FDirectory = std::move(folder);
    FItems.Assign(entries.Names);
    FInfo = std::move(entries.Info);
    FPathCount = entries.PathCount;
    FNamesAsStored = entries.NamesAsStored;
    FTopIndex = 0;
    ItemsChanged();
    SetItemIndex(FPathCount - 1);
}

void TDirectoryListBox::ChangeTo(const std::string& target) {
    const std::string before = GetCurrentDir();
    ChDir(target);
    // Read back rather than taken from `target`, which may be a bare drive such as `D:`.
    std::string folder = GetCurrentDir();
    TEntries entries;
    try {
        // Read relative to the folder just entered, so a path near the length limit lists too.
        entries = ReadEntries(folder, "*");
    } catch (...) {
        // FDirectory and the entries are still the old ones here, so only the current directory
        // needs putting back.
        SetCurrentDir(before);
        throw;
    }
    ShowEntries(std::move(folder), std::move(entries));
    if (FFileList)
        FFileList->SetDirectory(FDirectory);
    if (OnChange)
        OnChange(this);
}

void TDirectoryListBox::SetDirectory(const std::string& value) {
    if (SameFolder(FDirectory, value))
        return;
    ChangeTo(value);
}

void TDirectoryListBox::SetDrive(char value) {
    if (value == '\0' ||
        (!FDirectory.empty() && std::tolower(static_cast<unsigned char>(value)) ==
                                    std::tolower(static_cast<unsigned char>(FDirectory[0]))))
        return;
    ChangeTo(std::string(1, value) + ":");
}

// A path entry is joined up from the root, so index 2 gives root, first and second component; a
// later entry is a subfolder of FDirectory.
std::string TDirectoryListBox::GetItemPath(int index) const {
    if (index < 0 || index >= FItems.Count())
        RaiseListIndexError(index);
    if (index >= FPathCount)
        return JoinFolder(FDirectory, FItems.Strings(index));
    std::string path = FItems.Strings(0);
    for (int i = 1; i <= index; ++i)
        path = JoinFolder(path, FItems.Strings(i));
    return path;
}

// Opening the folder's own entry does nothing, as SetDirectory finds it already shown.
void TDirectoryListBox::OpenCurrent() {
    if (FItemIndex >= 0)
        SetDirectory(GetItemPath(FItemIndex));
}

// Keeps the link mutual: the former file list is released, and a list that held `value` before
// loses it.
void TDirectoryListBox::SetFileList(TFileListBox* value) {
    if (FFileList && FFileList->FDirList == this)
        FFileList->FDirList = nullptr;
    FFileList = value;
    if (value) {
        if (value->FDirList && value->FDirList != this)
            value->FDirList->FFileList = nullptr;
        value->FDirList = this;
    }
}

TFilePicture TDirectoryListBox::EntryPicture(int index) const {
    return FInfo.at(static_cast<size_t>(index)).Picture;
}

int TDirectoryListBox::EntryIndent(int index) const {
    return FInfo.at(static_cast<size_t>(index)).Indent;
}

void TDirectoryListBox::DblClick() {
    OpenCurrent();
    TCustomListBox::DblClick();
}

bool TDirectoryListBox::KeyDown(int Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        OpenCurrent();
        return true;
    }
    return TCustomListBox::KeyDown(Key, Shift);
}

void TDirectoryListBox::DrawItem(QPainter& p, int Index, const TRect& Rect, bool) {
    const QPixmap& picture = FilePicture(EntryPicture(Index));
    const int x = Rect.Left + EntryIndent(Index);
    p.drawPixmap(x, Rect.Top + (Rect.Height() - picture.height()) / 2, picture);
    const QString name = ItemText(Index);
    const int textLeft = x + picture.width() + 4;
    p.drawText(QRect(textLeft, Rect.Top, std::max(Rect.Right - textLeft, 0), Rect.Height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
}

// Lower case is for display only; FItems keeps the stored names, from which GetItemPath builds
// paths.
QString TDirectoryListBox::ItemText(int Index) const {
    const QString name = DisplayName(FItems.Strings(Index));
    return FNamesAsStored ? name : name.toLower();
}

void TDirectoryListBox::SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) {
    if (Name == "OnChange" && Handler.Notify)
        OnChange = Handler.Notify;
    else
        TCustomListBox::SetDesignEvent(Name, Handler);
}
