// Run-time classes, creation by name and the class library's exceptions.

#include <mfc/afx.h>

#include <cstring>
#include <vector>

namespace {

// Holds the classes that can be found by name. AfxClassInit adds to the list,
// CRuntimeClass::FromName searches it, and CreateObject on the result makes the instance. The
// vector is built on the first call, so registrations that run during static initialisation in
// other source files find it ready. It stores pointers, so a registered class description must
// outlive its use here.
std::vector<CRuntimeClass const*>& CreatableClasses()
{
    static std::vector<CRuntimeClass const*> classes;
    return classes;
}

}

// The root of the class chain: its null base ends the walk in IsDerivedFrom, and its null creation
// function makes CreateObject return null.
CRuntimeClass const CObject::classCObject { "CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr };

CRuntimeClass const* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&)
{
}

BOOL CObject::IsKindOf(CRuntimeClass const* runtimeClass) const
{
    // Starts from what GetRuntimeClass returns, so a derived class must supply its own description
    // to be told apart from its base.
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

// Walks up the base pointers and compares addresses, not names. A class counts as derived from
// itself, and a null base gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(CRuntimeClass const* base) const
{
    for (CRuntimeClass const* each = this; each != nullptr; each = each->m_pBaseClass) {
        if (each == base)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass const* CRuntimeClass::FromName(LPCSTR className)
{
    if (className == nullptr)
        return nullptr;
    for (CRuntimeClass const* each : CreatableClasses()) {
        // Case matters, and of two classes with the same name the one registered first is found.
        if (std::strcmp(each->m_lpszClassName, className) == 0)
            return each;
    }
    return nullptr;
}

AfxClassInit::AfxClassInit(CRuntimeClass const* runtimeClass)
{
    CreatableClasses().push_back(runtimeClass);
}

CFileException::CFileException(int cause, LONG osError, std::string fileName)
    : m_cause(cause)
    , m_lOsError(osError)
    , m_strFileName(std::move(fileName))
{
}

// Folds Win32 error codes into the smaller set of causes that GetErrorMessage words. Several codes
// can share one cause, such as ERROR_NOT_READY and ERROR_INVALID_NAME as badPath, so the original
// code is kept beside it in m_lOsError.
int CFileException::OsErrorToException(LONG osError)
{
    switch (static_cast<DWORD>(osError)) {
    case ERROR_SUCCESS:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
        return hardIO;
    // Codes not listed still produce an exception, with the general cause.
    default:
        return genericException;
    }
}

std::string CFileException::GetErrorMessage() const
{
    // Keeps the sentence readable when the exception was made without a name.
    std::string const name = m_strFileName.empty() ? std::string("an unnamed file") : m_strFileName;
    switch (m_cause) {
    case fileNotFound:
        return name + " was not found.";
    case badPath:
        return "All or part of the path " + name + " is not valid.";
    case tooManyOpenFiles:
        return name + " could not be opened because there are too many open files.";
    case accessDenied:
        return "Access to " + name + " was denied.";
    case sharingViolation:
        return "Sharing violation while accessing " + name + ".";
    case lockViolation:
        return "Lock violation while accessing " + name + ".";
    case diskFull:
        return "The disk is full while accessing " + name + ".";
    case endOfFile:
        return "An attempt was made to access " + name + " past its end.";
    case badSeek:
        return "An error occurred while setting the file pointer of " + name + ".";
    case hardIO:
        return "A hardware I/O error occurred while accessing " + name + ".";
    // Causes without a sentence of their own, among them invalidFile and none, end here.
    default:
        return "An unexpected file error occurred while accessing " + name + ".";
    }
}

CArchiveException::CArchiveException(int cause)
    : m_cause(cause)
{
}

std::string CArchiveException::GetErrorMessage() const
{
    switch (m_cause) {
    case endOfFile:
        return "Unexpected file format.";
    // The cause names what the archive allows, so readOnly belongs to a failed write and writeOnly
    // to a failed read.
    case readOnly:
        return "Tried to write to an archive opened for loading.";
    case writeOnly:
        return "Tried to read from an archive opened for storing.";
    default:
        return "An unexpected archive error occurred.";
    }
}

void AfxThrowFileException(int cause, LONG osError, LPCSTR fileName)
{
    // A null name becomes empty text, since a std::string must not be built from a null pointer.
    // The exception is thrown by value, so handlers catch it by reference and do not delete it.
    throw CFileException(cause, osError, fileName != nullptr ? fileName : "");
}

void AfxThrowArchiveException(int cause)
{
    throw CArchiveException(cause);
}
