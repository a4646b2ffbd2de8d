// The product's folders and the file finder of MultimediaApplication: the folders read
// from the registry, the data volume (an installed data folder or the product's CD), the
// search path, and FindFile with its cache.

#include "app/MultimediaApplication.h"

#include "app/MultimediaApplicationError.h"
#include "app/MultimediaApplicationErrorEngine.h"
#include "app/ProductRegistry.h"
#include "engine/FragmentWriter.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "engine/TextLocale.h"
#include "framework/core/Error.h"
#include "framework/core/TextHelpers.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Volume.h"

#include <win32/user.h>

#include <algorithm>
#include <cstring>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;
using Ravo::Omk::Volume;

namespace {

// The most of an "ident" file that is read: the mark stands at its start.
constexpr std::uint64_t kIdentLimit = 4096;

// True when the path names a folder that exists: every component is resolved, the last
// one included, on a copy. An empty path, as an empty registry text gives, names none.
bool FolderExists(Path const& folder)
{
    Path copy(folder);
    return copy.Parse(String("CD")) && copy.m_directory != nullptr;
}

// The name fragment written back in the message syntax, as error contexts show it.
String WrittenBack(Fragment const& name)
{
    BasicVector<Fragment> fragments;
    fragments.push_back(name);
    String text;
    QuoteFragmentText(fragments, text);
    return text;
}

// The text of the first location argument, empty when there is none.
SubString LocationOf(Fragment const& name)
{
    if (name.Children().empty())
        return SubString();
    return name.Children().front().Text();
}

}

std::unique_ptr<Path> MultimediaApplication::ReadRequiredFolder(char const* value, ErrorId missing)
{
    String text;
    if (!ReadProductRegistryValue(m_productName, String(value), text, true))
        return ReportFailureNull(MultimediaApplicationError::kRegistryValueUnreadable, String(value));
    auto folder = std::make_unique<Path>(Ravo::Omk::NativePathToPath(text));
    if (!FolderExists(*folder))
        return ReportFailureNull(missing, folder->FullText(true, false));
    return folder;
}

bool MultimediaApplication::ReadProductPaths()
{
    m_gamePath = ReadRequiredFolder("System\\GamePath", MultimediaApplicationError::kNoGameFolder);
    if (m_gamePath == nullptr)
        return false;
    m_productLocale = GetTextLocale(Fragment(GetTextLocaleName()));
    if (m_productLocale == nullptr)
        return ReportFailure(MessengerError::kGeneralFailure);
    ReadDataPath();
    m_sharedPath = ReadRequiredFolder("System\\SharedPath", MultimediaApplicationError::kNoSharedFolder);
    if (m_sharedPath == nullptr)
        return false;
    m_userPath = ReadRequiredFolder("System\\UserPath", MultimediaApplicationError::kNoUserFolder);
    return m_userPath != nullptr;
}

bool MultimediaApplication::ReadDataPath()
{
    String text;
    if (!ReadProductRegistryValue(m_productName, String("System\\DataPath"), text, true))
        return false;
    auto folder = std::make_unique<Path>(Ravo::Omk::NativePathToPath(text));
    if (!IsProductVolume(*folder))
        return false;
    Path ident(*folder);
    if (!ident.Parse(String("ident")))
        return false;
    m_dataPath = std::move(folder);
    // The folder's volume stays locked in its drive while the program runs; a volume that
    // cannot be locked is not kept.
    auto volume = std::make_unique<Volume>();
    if (ident.m_directory->Volume(*volume) && volume->Lockable()) {
        volume->LockMedia();
        m_dataVolume = std::move(volume);
    }
    return true;
}

bool MultimediaApplication::BuildSearchPath()
{
    ScriptKeyFragmentStreamEnumerator values;
    bool const listed = m_config->EnumerateKey("App", "SearchPath", values);
    for (FragmentStream& value : values.Streams()) {
        BasicVector<Fragment> entries;
        value.ReadAll(entries);
        for (Fragment const& entry : entries) {
            auto record = std::make_unique<SearchPathRecord>();
            record->entry = entry;
            m_searchPath.push_back(std::move(record));
        }
    }
    if (m_searchPath.empty()) {
        // The game folder, then the data folder or, without one, the CD when it is needed.
        auto game = std::make_unique<SearchPathRecord>();
        game->path = *m_gamePath;
        game->resolved = true;
        m_searchPath.push_back(std::move(game));
        auto data = std::make_unique<SearchPathRecord>();
        if (Path const* const dataPath = FindDataVolume(false)) {
            data->path = *dataPath;
            data->resolved = true;
        } else {
            data->entry = Fragment(String("(CD)"));
        }
        m_searchPath.push_back(std::move(data));
    }
    return listed || ReportFailure(MessengerError::kGeneralFailure);
}

Path* MultimediaApplication::FindDataVolume(bool prompt)
{
    if (m_dataPath != nullptr)
        return m_dataPath.get();
    for (;;) {
        for (unsigned drive = 0;; ++drive) {
            char name[16];
            Ravo::Omk::FormatText(name, sizeof name, "CD%u", drive);
            String const volumeName(name);
            Volume volume;
            if (!volume.Open(&volumeName, nullptr, false))
                break;
            Path root;
            if (root.Parse(volumeName + ":") && IsProductVolume(root)) {
                AdoptDataVolume(volume, root);
                return m_dataPath.get();
            }
        }
        if (!prompt || !PromptForCD())
            return nullptr;
    }
}

void MultimediaApplication::AdoptDataVolume(Volume const& volume, Path const& root)
{
    auto adopted = std::make_unique<Volume>();
    if (adopted->Open(volume)) {
        if (adopted->Lockable())
            adopted->LockMedia();
        m_dataVolume = std::move(adopted);
    }
    m_dataPath = std::make_unique<Path>(root);
}

bool MultimediaApplication::IsProductVolume(Path const& folder)
{
    Path ident(folder);
    if (!ident.Parse(String("ident")) || ident.m_directory == nullptr || !ident.m_directory->HasFile(ident.m_name))
        return false;
    Ravo::Omk::File file;
    if (!file.Open(ident, Ravo::Omk::AccessStyle(), false))
        return false;
    std::uint64_t const position = file.Position();
    std::uint64_t const size = file.Size();
    std::uint64_t const length = std::min(size > position ? size - position : 0, kIdentLimit);
    char bytes[kIdentLimit + 1] = {};
    if (length != 0) {
        Ravo::Omk::AccessStatus* const status = file.Read(position, length, bytes);
        bool const complete = status != nullptr && status->IsComplete();
        std::uint32_t const read = status != nullptr ? status->m_length : 0;
        if (status != nullptr)
            status->Release();
        if (!complete)
            return false;
        bytes[read] = '\0';
    }
    // The text ends at its first zero byte.
    return MatchesProductIdent(String(bytes));
}

bool MultimediaApplication::PromptForCD()
{
    String body("Please insert the %s CD into your CD-ROM drive.");
    String title("Insert CD!");
    if (m_productLocale != nullptr) {
        String text;
        if (m_productLocale->GetText(String("ERR_INSERTCDBODY"), text))
            body = text;
        if (m_productLocale->GetText(String("ERR_INSERTCDTITLE"), text))
            title = text;
    }
    // The locale's text is never a format: only its first "%s" takes the product's name.
    String const message = ReplaceFirstPlaceholder(body, m_productName);
    return MessageBoxA(GetMainWindowHandle(), message.CStr(), title.CStr(), MB_OKCANCEL) == IDOK;
}

Path* MultimediaApplication::ResolvePathPrefix(Fragment const& name)
{
    SubString const location = LocationOf(name);
    if (location.EqualsNoCase(SubString("HD")))
        return m_gamePath.get();
    if (location.EqualsNoCase(SubString("CD")))
        return FindDataVolume(true);
    if (location.EqualsNoCase(SubString("Shared")))
        return m_sharedPath.get();
    if (location.EqualsNoCase(SubString("User")))
        return m_userPath.get();
    return nullptr;
}

bool MultimediaApplication::FindIn(Path const& folder, String const& text, Path& path)
{
    Path found(folder);
    if (!found.Parse(text) || found.m_directory == nullptr || !found.m_directory->HasFile(found.m_name))
        return false;
    path = found;
    return true;
}

bool MultimediaApplication::Found(String const& text, Path const& found, Path& path)
{
    m_foundFiles.emplace(text, found);
    path = found;
    return true;
}

bool MultimediaApplication::FindFile(Fragment const& name, Path& path)
{
    String const text = name.Text().ToString();
    if (text.IsEmpty())
        return ReportFailure(MessengerError::kGeneralFailure);
    // The name's text alone is the key: a name found in one folder is found there whatever
    // location a later request gives.
    auto const cached = m_foundFiles.find(text);
    if (cached != m_foundFiles.end()) {
        path = cached->second;
        return true;
    }

    Path found;
    if (Path const* const folder = ResolvePathPrefix(name)) {
        if (FindIn(*folder, text, found))
            return Found(text, found, path);
        return ReportFailure(MultimediaApplicationError::kFileNotFound, WrittenBack(name));
    }

    if (m_searchPath.empty()) {
        if (m_gamePath == nullptr)
            return ReportFailure(MessengerError::kGeneralFailure);
        Path folder(*m_gamePath);
        if (!folder.Parse(text))
            return ReportFailure(MessengerError::kGeneralFailure);
        if (folder.m_directory == nullptr || !folder.m_directory->HasFile(folder.m_name))
            return ReportFailure(MultimediaApplicationError::kFileNotFound, WrittenBack(name));
        return Found(text, folder, path);
    }

    for (std::size_t i = 0; i < m_searchPath.size();) {
        SearchPathRecord& record = *m_searchPath[i];
        if (!record.resolved) {
            // An entry without a known location, or the CD when the user cancels, stays
            // unresolved for the next search; a folder that does not exist goes for good.
            Path const* const location = ResolvePathPrefix(record.entry);
            if (location == nullptr) {
                ++i;
                continue;
            }
            // The entry's folder is resolved whole, its last component included, so that a
            // folder that does not exist is found out here.
            record.path = *location;
            if (!record.path.Parse(record.entry.Text().ToString())
                || (!record.path.m_name.IsEmpty() && !record.path.Resolve())) {
                m_searchPath.erase(m_searchPath.begin() + std::ptrdiff_t(i));
                continue;
            }
            record.resolved = true;
        }
        if (FindIn(record.path, text, found))
            return Found(text, found, path);
        ++i;
    }
    return ReportFailure(MultimediaApplicationError::kFileNotFound, WrittenBack(name));
}
