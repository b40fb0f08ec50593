#include "game/hdpack/load_job.h"

#include <exception>
#include <thread>

namespace hdpack {

namespace {

class MarkDone {
public:
    explicit MarkDone(LoadJob& job) : job_(job) {}
    ~MarkDone() { job_.done.store(true, std::memory_order_release); }
    MarkDone(const MarkDone&) = delete;
    MarkDone& operator=(const MarkDone&) = delete;

private:
    LoadJob& job_;
};

void load(LoadJob& job, bool local) {
    if (local) {
        auto [bytes, err] = read_image_file(job.path);
        if (err) {
            job.err = err;
            return;
        }
        job.data = std::move(bytes);
    }
    auto [image, err] = decode_entry(job.entry, job.data);
    job.image = std::move(image);
    job.err = err;
}

} // namespace

void LoadJob::run(bool local) {
    MarkDone mark(*this);
    try {
        load(*this, local);
    } catch (const std::exception&) {
        // Out of memory while decoding: the art stays the original.
        image.reset();
        err = vk::Error::New("HD image load failed");
    }
    data.clear();
    data.shrink_to_fit();
}

void start_load(const std::shared_ptr<LoadJob>& job, bool local) {
    try {
        std::thread([job, local] { job->run(local); }).detach();
    } catch (const std::system_error&) {
        job->err = vk::Error::New("HD image load could not start");
        job->done.store(true, std::memory_order_release);
    }
}

} // namespace hdpack
