// SPDX-License-Identifier: MIT
#include "platform/filectrl/FileList.h"

#include "platform/filectrl/DirList.h"
#include "platform/filectrl/FolderPaths.h"
#include "platform/forms/Forms.h"
#include "platform/os/Collation.h"
#include "platform/os/OsUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Collects the names of one reading and tells when a name lands at sorted position
// HourGlassAt, the point from which a reading counts as long. Only the smallest names seen
// so far are kept in order, so each name costs a bounded amount and the whole reading
// sorts once at the end.
class TNameCollector {
  public:
    static constexpr size_t HourGlassAt = 100;

    // True when this name lands at position HourGlassAt of the names so far.
    bool Add(std::string name) {
        TKeyedName keyed{FCollator.SortKey(name), std::move(name)};
        bool reached = false;
        if (!FReached) {
            const auto at = std::lower_bound(FSmallest.begin(), FSmallest.end(), keyed.Key);
            const size_t rank = static_cast<size_t>(at - FSmallest.begin());
            // Every name outside FSmallest sorts after all of it, so a rank found inside it
            // is the name's rank among all names.
            reached = FReached = rank == HourGlassAt;
            if (rank <= HourGlassAt) {
                FSmallest.insert(at, keyed.Key);
                if (FSmallest.size() > HourGlassAt + 1)
                    FSmallest.pop_back();
            }
        }
        FNames.push_back(std::move(keyed));
        return reached;
    }

    std::vector<std::string> Sorted() {
        std::sort(FNames.begin(), FNames.end());
        std::vector<std::string> names;
        names.reserve(FNames.size());
        for (TKeyedName& keyed : FNames)
            names.push_back(std::move(keyed.Name));
        return names;
    }

  private:
    const TNameCollator& FCollator = NameCollator();
    std::vector<TKeyedName> FNames;
    std::vector<std::string> FSmallest; // sort keys
    bool FReached = false;
};

std::vector<std::string> MaskParts(const std::string& mask) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string::npos)
            end = mask.size();
        if (end > start)
            parts.push_back(mask.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Puts the pointer back at the end of a reading, also when it fails.
class TKeepCursor {
  public:
    TKeepCursor() : FSaved(Screen()->Cursor()) {}
    ~TKeepCursor() { Screen()->SetCursor(FSaved); }
    TKeepCursor(const TKeepCursor&) = delete;
    TKeepCursor& operator=(const TKeepCursor&) = delete;

  private:
    TCursor FSaved;
};

// The names of the current directory that match `mask`: normal, read-only and archive files,
// never hidden or system files, volume labels or folders.
std::vector<std::string> ReadNames(const std::string& mask) {
    TNameCollector names;
    const std::vector<std::string> parts = MaskParts(mask);
    std::unordered_set<std::string> seen; // a file that matches two parts is listed once
    for (const std::string& part : parts) {
        TSearchRec rec;
        int error = FindFirst(part, faReadOnly | faArchive, rec, TFindDetail::TypesOnly);
        while (error == oeSuccess) {
            if (parts.size() == 1 || seen.insert(rec.Name).second)
                if (names.Add(std::move(rec.Name)))
                    Screen()->SetCursor(crHourGlass);
            error = FindNext(rec);
        }
        FindClose(rec);
        if (error != oeFileNotFound && error != oeNoMoreFiles)
            throw EInOutError(error);
    }
    return names.Sorted();
}

} // namespace

TFileListBox::TFileListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
    FDirectory = GetCurrentDir();
}

TFileListBox::~TFileListBox() {
    if (FDirList && FDirList->FFileList == this)
        FDirList->FFileList = nullptr;
}

void TFileListBox::CreateWnd() {
    ReadFileNames();
}

bool TFileListBox::Fill() {
    if (!HandleAllocated())
        return false;
    std::vector<std::string> names;
    {
        TKeepCursor keep;
        ChDir(FDirectory);
        names = ReadNames(FMask);
    }
    FItems.Assign(names);
    FItemIndex = -1;
    FTopIndex = 0;
    ItemsChanged();
    return true;
}

void TFileListBox::ReadFileNames() {
    if (Fill() && OnChange)
        OnChange(this);
}

void TFileListBox::Update() {
    ReadFileNames();
}

void TFileListBox::SetDirectory(const std::string& value) {
    if (SameFolder(FDirectory, value))
        return;
    const std::string before = GetCurrentDir();
    const std::string old = FDirectory;
    try {
        // A relative `value` is taken from the folder listed so far.
        if (DirectoryExists(old))
            SetCurrentDir(old);
        ChDir(value);
        FDirectory = GetCurrentDir();
        if (!Fill())
            return;
    } catch (...) {
        FDirectory = old;
        SetCurrentDir(before);
        throw;
    }
    if (OnChange)
        OnChange(this);
}

void TFileListBox::SetMask(const std::string& value) {
    if (value == FMask)
        return;
    FMask = value;
    ReadFileNames();
}

void TFileListBox::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Mask")
        SetMask(Value.AsString());
    else
        TCustomListBox::SetDesignProperty(Name, Value);
}

void TFileListBox::SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) {
    if (Name == "OnChange" && Handler.Notify)
        OnChange = Handler.Notify;
    else
        TCustomListBox::SetDesignEvent(Name, Handler);
}
