/*
 * Holds a path as an opened Directory, owned by the path, plus one pending name, and builds that
 * pair from text. Parse cuts the text into components and calls Resolve to open the pending name
 * before it stores the next one. Copies do not share the Directory object: each path opens its own
 * on the same directory.
 */
#include "framework/storage/Path.h"

#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Volume.h"

#include <memory>

namespace Ravo::Omk {

DirectoryHandle* ResolvedDirectory(Path const& path)
{
    if (path.m_directory == nullptr || !path.m_directory->IsOpen())
        return nullptr;
    return path.m_directory->TypedHandle();
}

bool SamePath(Path const& a, Path const& b)
{
    return a.m_name.Compare(b.m_name) == 0 && ResolvedDirectory(a) == ResolvedDirectory(b);
}

Path::Path() = default;

Path::Path(String const* name, Directory const* directory)
{
    if (name)
        m_name = *name;
    if (directory) {
        m_directory = new Directory;
        m_directory->Open(*directory);
    }
}

Path::Path(Path const& other)
{
    // Assign deletes m_directory first, which is harmless here because its member initialiser has
    // made it null.
    Assign(other);
}

Path& Path::operator=(Path const& other)
{
    Assign(other);
    return *this;
}

Path::~Path()
{
    delete m_directory;
}

bool Path::Assign(Path const& other)
{
    // Without this test a self-assignment would delete the Directory that is about to be read.
    if (&other == this)
        return true;
    delete m_directory;
    m_directory = nullptr;
    m_name = other.m_name;
    if (other.m_directory) {
        m_directory = new Directory;
        m_directory->Open(*other.m_directory);
    }
    return true;
}

bool Path::AssignFile(File const& file)
{
    String const* name = file.FullName(false, false);
    if (!name)
        return true;
    m_name = *name;
    delete m_directory;
    m_directory = new Directory;
    file.Directory(*m_directory);
    return true;
}

String Path::FullText(bool withDirectory, bool native) const
{
    if (!withDirectory || !m_directory)
        return m_name;
    String const* full = m_directory->FullName(true, native);
    if (!full)
        return String();
    String text = *full;
    String const* separator = m_directory->Separator(native);
    if (!separator)
        return String();
    text += *separator;
    text += m_name;
    return text;
}

bool Path::Parse(String const& text)
{
    bool ok = true;
    // The components are cut from the text itself, from pos on.
    std::uint32_t const length = text.Length();
    std::uint32_t pos = 0;
    std::uint32_t const colon = text.Find(":");
    std::uint32_t const slash = text.Find("/");
    // A ':' ahead of the first '/' starts a volume. This relies on kNotFound being larger than any
    // position, so "HD0:" enters the branch and "a/b" does not.
    if (colon < slash) {
        m_name = text.Substr(0, colon);
        delete m_directory;
        m_directory = nullptr;
        if (colon + 1 != length && colon + 1 != slash)
            return false;
        // For "HD0:/Data/config.ini" the colon is at 3 and the slash at 4, so pos becomes 5. For
        // "HD0:" it becomes the length, the loop is skipped and "HD0" stays pending.
        pos = colon + 1 == length ? length : slash + 1;
    }
    while (pos < length) {
        // In the example above, the first pass opens "HD0" and leaves "Data" pending; the second
        // opens "Data" and leaves "config.ini". An empty name, as between the slashes of "a//b",
        // is skipped instead of resolved.
        if (!m_name.IsEmpty()) {
            ok = Resolve();
            if (!ok)
                return false;
        }
        std::uint32_t const found = text.Find("/", pos);
        std::uint32_t const end = found == String::kNotFound ? length : found;
        m_name = text.Substr(pos, end - pos);
        pos = end < length ? end + 1 : length;
    }
    return ok;
}

bool Path::Resolve()
{
    // The result is built apart from m_directory, so each early return frees it and leaves the
    // path unchanged.
    auto resolved = std::make_unique<Directory>();
    if (m_directory && m_directory->HasDirectory(m_name)) {
        if (!resolved->OpenFound(*this))
            return false;
    } else {
        // Not a sub-directory: a volume of that name, an archive when it lies in the
        // directory reached so far. The root keeps its own reference on the volume.
        Volume volume;
        if (!volume.Open(*this, false))
            return false;
        if (!resolved->Open(volume))
            return false;
    }
    // The old directory may go only now, since the opens above were given this path and its
    // members.
    delete m_directory;
    m_directory = resolved.release();
    m_name = String();
    return true;
}

}
