// Movie files from outside: ReadMovie and the pacing that follows it must
// fail cleanly on any bytes.
#include <cstddef>
#include <cstdint>

#include "game/vk/movie_pacing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto [movie, err] = vk::ReadMovie(vk::Bytes::Borrow({data, size}));
    if (err) return 0;
    for (size_t i = 0; i < movie.Segments.size(); ++i) {
        const vk::MovieSegment& seg = movie.Segments[i];
        const auto frames = static_cast<int64_t>(seg.Frames.size());
        auto [bed, berr] = vk::DecodeMovieSegmentAudio(seg);
        const double seconds = bed ? bed->AudioSec : 0;
        const double interval = vk::MovieSegmentInterval(seg, frames, static_cast<int64_t>(i), seconds);
        const double runtime = vk::MovieBedRuntimeMS(movie, static_cast<int64_t>(i));
        if (bed) (void)vk::MovieSoundtrackFor(seg, *bed, frames, interval, runtime);
    }
    return 0;
}
