/*
 * Turns paths into file specifications and opens movie files, undoing partial work when a step
 * fails. SpecOfPath comes first and yields the text and the specification that OpenFileMovie
 * takes. Failures in OpenFileMovie end in Abandon, which reports the code and releases what was
 * made so far.
 */
#include "framework/media/QuickTimeControllers.h"

#include "framework/core/Error.h"
#include "framework/core/String.h"
#include "framework/storage/Path.h"

namespace Ravo::Omk::QuickTimeControllers {

bool SpecOfPath(Path const& path, String& text, QT::FSSpec& spec, ErrorId badPath)
{
    text = path.FullText(true, true);
    if (text.IsEmpty())
        return ReportFailure(badPath);
    QT::OSErr const found = QT::NativePathNameToFSSpec(text.CStr(), &spec, 0);
    if (found != QT::noErr && found != QT::fnfErr)
        return ReportFailure(badPath);
    return true;
}

namespace {

// Reports why the services refused the file, when they say.
void ReportRefusal(ErrorId code, String const& path)
{
    char const* const why = QT::GetMovieFileRefusal();
    // Without a reason nothing is reported here, and the caller's own step code is the only error.
    if (why != nullptr && *why != '\0')
        ReportFailure(code, path + ": " + why);
}

}

QT::Movie OpenFileMovie(QT::FSSpec const& spec, String const& text, short& fileRef, OpenFileCodes const& codes)
{
    fileRef = 0;
    if (QT::OpenMovieFile(&spec, &fileRef, QT::fsRdPerm) != QT::noErr) {
        ReportRefusal(codes.refused, text);
        return Abandon(nullptr, 0, codes.openFailed);
    }
    QT::Movie movie = nullptr;
    if (QT::NewMovieFromFile(&movie, fileRef, nullptr, nullptr, 0, nullptr) != QT::noErr) {
        ReportRefusal(codes.refused, text);
        return Abandon(movie, fileRef, codes.newMovieFailed);
    }
    return movie;
}

std::nullptr_t Abandon(QT::Movie movie, short fileRef, ErrorId code)
{
    ReportFailure(code);
    if (movie)
        QT::DisposeMovie(movie);
    // 0 stands for no open file, as when OpenMovieFile itself failed. The movie is disposed of
    // before the file it was read from is closed.
    if (fileRef != 0)
        QT::CloseMovieFile(fileRef);
    return nullptr;
}

}
