// CFile on the layer's Win32 files, and CArchive over it.

#include <mfc/afx.h>

#include <limits>

// Opens, reads, writes and seeks files through Win32 handles and turns failed calls into
// CFileException objects, while CArchive checks its direction and then passes the bytes on to a
// CFile. The state they share is m_hFile: Open fills it, Close and the destructor give it back,
// and INVALID_HANDLE_VALUE means that no file is open. Open reports a failed open through its
// result and an optional error object, which this constructor throws.
CFile::CFile(LPCSTR fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    // A failed close is ignored here, since an exception leaving a destructor would end the
    // program. Call Close first to learn of one.
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        Close();
    DWORD access = GENERIC_READ;
    if ((openFlags & 3) == modeWrite)
        access = GENERIC_WRITE;
    else if ((openFlags & 3) == modeReadWrite)
        access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = 0;
    switch (openFlags & 0x70) {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    // Other values leave share at 0, so further opens of the file fail while this handle is held.
    default:
        break;
    }
    m_strFileName = fileName;
    // modeCreate alone empties an existing file. With modeNoTruncate the existing file is tried
    // first and its contents stay.
    bool const keep = (openFlags & modeCreate) == 0 || (openFlags & modeNoTruncate) != 0;
    if (keep)
        m_hFile = CreateFileA(fileName, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file kept when it exists is made when it does not.
    if ((openFlags & modeCreate) != 0 && (!keep || (m_hFile == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND))) {
        // CREATE_NEW fails if the file has appeared since the first attempt, so a file that was to
        // be kept is not emptied.
        DWORD const creation = keep ? CREATE_NEW : CREATE_ALWAYS;
        m_hFile = CreateFileA(fileName, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (m_hFile == INVALID_HANDLE_VALUE) {
        if (error != nullptr) {
            LONG const osError = static_cast<LONG>(GetLastError());
            *error = CFileException(CFileException::OsErrorToException(osError), osError, fileName != nullptr ? fileName : "");
        }
        return FALSE;
    }
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) {
        LONG const osError = static_cast<LONG>(GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
    }
    // At the end of the file this is less than count, or 0, and nothing is thrown; callers must
    // check it.
    return read;
}

void CFile::Write(void const* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD written = 0;
    if (!WriteFile(m_hFile, buffer, count, &written, nullptr)) {
        LONG const osError = static_cast<LONG>(GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
    }
    // A write that succeeds but stores fewer bytes is reported as a full disk.
    if (written != count)
        AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(ERROR_DISK_FULL), m_strFileName);
}

ULONGLONG CFile::GetLength() const
{
    DWORD high = 0;
    DWORD const low = GetFileSize(m_hFile, &high);
    // 0xFFFFFFFF is also a valid low half of a length, so the last error decides.
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
        AfxThrowFileException(CFileException::invalidFile, static_cast<LONG>(GetLastError()), m_strFileName);
    return ULONGLONG { high } << 32 | low;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // The offset travels as two halves: 0x100000010 gives high 1 and low 0x10, and the new
    // position is joined again the same way.
    LONG high = static_cast<LONG>(offset >> 32);
    // Clears an older error that would make a valid low half of 0xFFFFFFFF look like a failure.
    SetLastError(ERROR_SUCCESS);
    DWORD const low = SetFilePointer(m_hFile, static_cast<LONG>(offset & 0xFFFFFFFF), &high, from);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
        AfxThrowFileException(CFileException::badSeek, static_cast<LONG>(GetLastError()), m_strFileName);
    return ULONGLONG { static_cast<DWORD>(high) } << 32 | low;
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE && !CloseHandle(m_hFile)) {
        // Forgets the handle before throwing, so the destructor does not close it a second time.
        m_hFile = INVALID_HANDLE_VALUE;
        AfxThrowFileException(CFileException::hardIO, static_cast<LONG>(GetLastError()), m_strFileName);
    }
    m_hFile = INVALID_HANDLE_VALUE;
}

CArchive::CArchive(CFile* file, UINT mode)
    : m_pFile(file)
    , m_nMode(mode)
{
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    return m_pFile->Read(buffer, count);
}

void CArchive::Write(void const* buffer, UINT count)
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    m_pFile->Write(buffer, count);
}
