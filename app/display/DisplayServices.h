#pragma once

class BitmapCache;
class Fragment;
class Script;
class TextLocale;

namespace Ravo::Omk {
class Path;
}

// What the display layer needs of the multimedia application: the files that script names
// give, the scripts and locale tables loaded from them, and the one bitmap cache. The
// multimedia application provides them; tests and headless drivers install their own. The
// first two operations have the forms of the application's own, so that one override serves
// both.
class DisplayServices {
public:
    virtual ~DisplayServices();

    // The path of the file that the name fragment names (a path relative to a product folder,
    // "/" between folders, and an optional argument naming the folder, as «Cursor.bmp(CD)»):
    // its directory resolved, the file name pending. False after a report when there is no
    // such file.
    virtual bool FindFile(Fragment const& name, Ravo::Omk::Path& path) = 0;
    // The script that the name fragment names, loaded on the first request (every value parsed
    // at once with parseNow) and the same object for every later one; owned by the
    // application. Null after a report when it cannot be found or loaded.
    virtual Script* GetScript(Fragment const& name, bool parseNow) = 0;
    // The locale table that the name fragment names, loaded on the first request and kept;
    // owned by the application. Null after a report when it cannot be found or loaded.
    virtual TextLocale* GetTextLocale(Fragment const& name) = 0;
    // The application's bitmap cache (owned by the application), or null while there is none.
    virtual BitmapCache* GetBitmapCache() = 0;

    // Makes the services the process-wide ones (not owned; null for none) and returns the
    // ones they replace.
    static DisplayServices* Install(DisplayServices* services);
    // The installed services, or null.
    static DisplayServices* Current();

private:
    static DisplayServices* s_current;
};
