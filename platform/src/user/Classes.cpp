// Window classes: registration and removal.

#include "core/Fail.h"
#include "user/WindowTable.h"

using plat::Fail;

// Removes a class by name alone; the instance is ignored. It is refused while windows of the class
// exist.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE)
{
    auto& table = plat::user::WindowTable::Current();
    auto const windowClass = table.FindClass(className);
    if (!windowClass)
        return Fail(ERROR_CLASS_DOES_NOT_EXIST, FALSE);
    if (windowClass->windowCount > 0)
        return Fail(ERROR_CLASS_HAS_WINDOWS, FALSE);
    table.RemoveClass(*windowClass);
    return TRUE;
}

// Checks the description, copies it into a new class record and returns the atom, with 0 for
// failure. The cbSize test rejects a caller that did not fill in the structure's size.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* description)
{
    if (description == nullptr || description->cbSize != sizeof(WNDCLASSEXA) || description->lpszClassName == nullptr
        || description->lpfnWndProc == nullptr || description->cbWndExtra < 0 || description->cbClsExtra < 0)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    auto& table = plat::user::WindowTable::Current();
    // A value up to 0xFFFF is an atom rather than a pointer to text. This test must come first, so
    // that FindClass and the name copy below never get such a value.
    if (reinterpret_cast<ULONG_PTR>(description->lpszClassName) <= 0xFFFF || table.FindClass(description->lpszClassName))
        return Fail(ERROR_CLASS_ALREADY_EXISTS, 0);
    auto windowClass = std::make_shared<plat::user::WindowClass>();
    windowClass->name = description->lpszClassName;
    windowClass->style = description->style;
    windowClass->procedure = description->lpfnWndProc;
    windowClass->windowExtra = description->cbWndExtra;
    windowClass->instance = description->hInstance;
    windowClass->icon = description->hIcon;
    windowClass->smallIcon = description->hIconSm;
    windowClass->cursor = description->hCursor;
    windowClass->background = description->hbrBackground;
    // A menu name that is a resource number has no text to keep.
    if (description->lpszMenuName != nullptr && reinterpret_cast<ULONG_PTR>(description->lpszMenuName) > 0xFFFF)
        windowClass->menuName = description->lpszMenuName;
    // The atom is read only after AddClass, because nothing in this function sets it.
    table.AddClass(windowClass);
    return windowClass->atom;
}
