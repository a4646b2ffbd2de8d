#include "framework/media/QuickTimeSegments.h"

#include "framework/core/Error.h"

namespace Ravo::Omk::QuickTimeSegments {

namespace {

QT::OSType CharacteristicOf(Tracks tracks)
{
    return tracks == Tracks::Visual ? QT::VisualMediaCharacteristic : QT::AudioMediaCharacteristic;
}

// The source's track of a one-based index among those taken.
QT::Track TrackAt(QT::Movie source, Tracks tracks, long index)
{
    if (tracks == Tracks::All)
        return QT::GetMovieIndTrack(source, index);
    return QT::GetMovieIndTrackType(source, index, CharacteristicOf(tracks), QT::movieTrackCharacteristic);
}

// How many tracks the copy takes, counted before any is added: a movie copied into itself
// does not take its own new tracks.
long TrackCount(QT::Movie source, Tracks tracks)
{
    if (tracks == Tracks::All)
        return QT::GetMovieTrackCount(source);
    long count = 0;
    while (TrackAt(source, tracks, count + 1))
        ++count;
    return count;
}

}

bool CopyTracks(QT::Movie source, QT::Movie destination, Tracks tracks, QT::TimeValue destinationTime,
    QT::TimeValue sourceStart, QT::TimeValue sourceDuration, Codes const& codes)
{
    long const count = TrackCount(source, tracks);
    for (long index = 1; index <= count; ++index) {
        QT::Track const track = TrackAt(source, tracks, index);
        if (!track)
            return ReportFailure(codes.noSourceTrack);
        QT::Track added = nullptr;
        if (QT::AddEmptyTrackToMovie(track, destination, nullptr, 0, &added) != QT::noErr)
            return ReportFailure(codes.addTrackFailed);
        if (QT::InsertTrackSegment(track, added, sourceStart, sourceDuration, destinationTime) != QT::noErr)
            return ReportFailure(codes.insertFailed);
    }
    return true;
}

}
