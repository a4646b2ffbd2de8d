#pragma once

#include "framework/core/String.h"

namespace Ravo::Omk {

class Directory;
class DirectoryHandle;
class File;

// Names a volume, a directory or a file as an opened directory plus one last name that is
// not opened yet, as in «HD0:/Data/config.ini»: the volume name, ':' and the components,
// each after a '/'. Building a path from text opens every component but the last.
class Path {
public:
    // An empty name and no directory.
    Path();
    // The name (null leaves it empty) and a Directory of the path's own, opened on the given
    // directory (null for none). When that open fails the path owns an unopened Directory.
    Path(String const* name, Directory const* directory);
    Path(Path const& other);
    Path& operator=(Path const& other);
    // Deletes the path's Directory.
    virtual ~Path();

    // Takes the other's name and a Directory of its own on the other's directory; true.
    bool Assign(Path const& other);
    // Names the open file: its own name, in a Directory attached to the file's directory.
    // An unopened file leaves the path as it was; true.
    bool AssignFile(File const& file);

    // The name alone (withDirectory false or no directory), else the directory's full name,
    // its separator and the name, symbolic or native. Empty when the directory is not open.
    String FullText(bool withDirectory, bool native) const;

    // Reads the text: «VOL:» or «VOL:/a/b» from a volume, anything else relative to the
    // path as it stands (its pending name is resolved first). Every component but the last
    // is opened; the last stays pending. False for «VOL:x» and when a component cannot be
    // opened (the front objects have reported why); the path may then be half changed.
    bool Parse(String const& text);
    // Opens the pending name as a sub-directory of the directory, or else as a volume inside
    // it (an archive) and takes its root; the result becomes the directory and the name is
    // emptied. False after the front objects' reports; the path is unchanged then.
    bool Resolve();

    // The pending last component.
    String m_name;
    // The directory that the rest of the path resolved to; owned, null when none.
    Directory* m_directory = nullptr;
};

// The handle of the path's directory when that is open, else null.
DirectoryHandle* ResolvedDirectory(Path const& path);

// True when both paths name the same thing: equal names, compared exactly, in the same open
// directory (directories of one folder share their handle), or neither directory open.
bool SamePath(Path const& a, Path const& b);

// A Windows path text (drive letter, ':' and folders separated by '\' or '/') as a Path, the
// last component pending; a text without a drive letter is taken relative to the current
// directory. Empty for texts shorter than two characters and when the current directory has
// no drive letter; the path as far as it resolved when a component cannot be opened.
Path NativePathToPath(String const& native);

}
