#pragma once

#include "framework/core/ErrorId.h"

#include <quicktime/qt.h>

// Segment copies between movies of the movie services, for the movie and sound handles.
namespace Ravo::Omk::QuickTimeSegments {

// The tracks of the source that a copy takes.
enum class Tracks {
    All,
    Visual,
    Audible,
};

// What a copy reports: a source track missing, a new track refused, the segment refused.
struct Codes {
    ErrorId noSourceTrack;
    ErrorId addTrackFailed;
    ErrorId insertFailed;
};

// Copies sourceDuration from sourceStart of each of the source's tracks, in order, into a
// new track of the destination at destinationTime (times in each movie's own units). False
// after reporting the first failure; the tracks added before it stay.
bool CopyTracks(QT::Movie source, QT::Movie destination, Tracks tracks, QT::TimeValue destinationTime,
    QT::TimeValue sourceStart, QT::TimeValue sourceDuration, Codes const& codes);

}
