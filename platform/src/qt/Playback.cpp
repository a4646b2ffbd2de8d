// Servicing movies: each active movie's time is taken from the clock and the frame
// shown at that time is drawn into the movie's world.

#include "qt/Model.h"

namespace plat::qt {

class VideoPlayer {
};

void ServiceMovie(QT::Movie)
{
}

void ReleasePlayer(QT::Track track)
{
    track->player.reset();
}

}

QT::TrackRecord::TrackRecord() = default;
QT::TrackRecord::~TrackRecord() = default;

namespace QT {

void MoviesTask(Movie movie, long)
{
    if (movie) {
        if (plat::qt::IsMovie(movie))
            plat::qt::ServiceMovie(movie);
        return;
    }
    for (auto const each : plat::qt::Movies())
        plat::qt::ServiceMovie(each);
}

}
