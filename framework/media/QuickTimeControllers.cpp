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

std::nullptr_t Abandon(QT::Movie movie, short fileRef, ErrorId code)
{
    ReportFailure(code);
    if (movie)
        QT::DisposeMovie(movie);
    if (fileRef != 0)
        QT::CloseMovieFile(fileRef);
    return nullptr;
}

}
