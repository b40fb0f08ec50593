#include "game/vk/error.h"

namespace vk {

Error Error::New(std::string message) {
    return Error(std::make_shared<const Rep>(Rep{std::move(message), nullptr}));
}

Error Error::Wrap(std::string message, Error cause) {
    return Error(std::make_shared<const Rep>(Rep{std::move(message), std::move(cause.rep_)}));
}

const std::string& Error::message() const {
    static const std::string empty;
    return rep_ ? rep_->message : empty;
}

Error Error::cause() const { return rep_ ? Error(rep_->cause) : Error(); }

bool Error::is(const Error& target) const {
    if (!target.rep_) return !rep_;
    // Wrapping depth is bounded by how many times code wrapped it; each link
    // is a distinct, older record, so the walk always ends.
    for (const Rep* r = rep_.get(); r; r = r->cause.get())
        if (r == target.rep_.get()) return true;
    return false;
}

std::string error_text(const Error& e) { return e ? e.message() : std::string("<nil>"); }

} // namespace vk
