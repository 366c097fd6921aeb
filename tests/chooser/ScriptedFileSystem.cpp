// SPDX-License-Identifier: MIT
#include "ScriptedFileSystem.h"

#include "platform/forms/Forms.h"

#include <algorithm>

namespace {

// Hands out prepared entries, noting the pointer at each.
class TScriptedSearch : public TFileSearch {
  public:
    // The log is held by reference and belongs to the file system, so a search must not outlive
    // the file system that made it.
    TScriptedSearch(std::vector<TFindData> entries, int failAfter, std::vector<TCursor>& log)
        : FEntries(std::move(entries)), FFailAfter(failAfter), FLog(log) {}

    // The pointer is noted before the outcome is known, so the fetch that fails or finds the end
    // is logged too: 150 names read to the end give 151 records.
    int Next(TFindData& data) override {
        FLog.push_back(Screen()->Cursor());
        // Checked before the end of the entries, so a limit equal to their number still gives the
        // failure instead of a normal end.
        if (FFailAfter >= 0 && FNext >= static_cast<size_t>(FFailAfter))
            return oeAccessDenied;
        if (FNext >= FEntries.size())
            return oeNoMoreFiles;
        data = FEntries[FNext++];
        return oeSuccess;
    }

  private:
    std::vector<TFindData> FEntries;
    size_t FNext = 0;
    int FFailAfter;
    std::vector<TCursor>& FLog;
};

} // namespace

int TScriptedFileSystem::SetCurrentDirectory(const std::string& path) {
    // The path must match as a string, exactly as written in the script; a refusal leaves the
    // current directory untouched.
    if (auto it = EnterErrors.find(path); it != EnterErrors.end())
        return it->second;
    return FInner->SetCurrentDirectory(path);
}

int TScriptedFileSystem::FindFirst(const std::string& pattern, std::unique_ptr<TFileSearch>& search,
                                   TFindData& first) {
    // A pattern without a separator or colon searches the current directory, which is the key
    // ListErrors is looked up by.
    const bool relative = pattern.find_first_of("\\/:") == std::string::npos;
    if (relative)
        if (auto it = ListErrors.find(CurrentDirectory()); it != ListErrors.end())
            return it->second;
    if (pattern != "*.jpg" || (JpegOrder == TOrder::AsFound && JpegFailAfter < 0))
        return FInner->FindFirst(pattern, search, first);

    std::vector<TFindData> entries;
    std::unique_ptr<TFileSearch> inner;
    TFindData data;
    for (int error = FInner->FindFirst(pattern, inner, data); error == oeSuccess;
         error = inner->Next(data))
        entries.push_back(data);
    const auto byName = [](const TFindData& a, const TFindData& b) { return a.Name < b.Name; };
    if (JpegOrder == TOrder::Ascending)
        std::sort(entries.begin(), entries.end(), byName);
    else if (JpegOrder == TOrder::Descending)
        std::sort(entries.rbegin(), entries.rend(), byName);
    auto scripted =
        std::make_unique<TScriptedSearch>(std::move(entries), JpegFailAfter, PointerAtFetch);
    // The first fetch goes through the script as well, so it is logged and can fail. An empty
    // result becomes "file not found", and the caller's search is set only on success.
    if (const int error = scripted->Next(first))
        return error == oeNoMoreFiles ? oeFileNotFound : error;
    search = std::move(scripted);
    return oeSuccess;
}
