#include "game/capi/native_bridge.h"

#include <cstdlib>
#include <memory>

#include "game/capi/c_memory.h"
#include "game/capi/json_args.h"
#include "game/capi/player_api.h"

namespace capi {

namespace {

using json = nlohmann::json;

struct cFree {
    void operator()(void* p) const { std::free(p); }
};

// The host's answer record: whatever it holds is freed when this goes,
// on every way out.
struct ownedAnswer {
    VemraResult rec{};
    ~ownedAnswer() { std::free(rec.data); }
};

vk::Result<double> jsonNumber(const std::vector<uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.empty()) return {0, vk::Error::New("invalid measure answer: unexpected end of JSON input")};
    auto [v, err] = ParseArguments(text, "measure answer");
    if (err) return {0, err};
    if (v.is_null()) return {0, {}};
    if (!v.is_number()) return {0, vk::Errorf("invalid measure answer: cannot decode %s into a number", v.type_name())};
    return {v.get<double>(), {}};
}

} // namespace

vk::Result<HostAnswer> NativePlayerBridge::call(const std::string& method, const json& args,
                                                std::span<const uint8_t> bytes) {
    const std::string argText = args.dump(-1, ' ', false, json::error_handler_t::replace);
    std::unique_ptr<char, cFree> methodCopy(TextToC(method));
    std::unique_ptr<char, cFree> argsCopy(TextToC(argText));
    std::unique_ptr<uint8_t, cFree> dataCopy(CopyToC(bytes));
    ownedAnswer answer;
    vemra_bridge_call(callback_, static_cast<uintptr_t>(host_), methodCopy.get(), argsCopy.get(), dataCopy.get(),
                      static_cast<int64_t>(bytes.size()), &answer.rec);
    const VemraResult& r = answer.rec;
    // Compared unsigned: a negative size is as wrong as a huge one.
    if (static_cast<uint64_t>(r.size) > static_cast<uint64_t>(kMaxHostAnswer) || (r.size > 0 && r.data == nullptr))
        return {{}, vk::Error::New("invalid platform response buffer")};
    HostAnswer out;
    if (r.data != nullptr && r.size > 0) out.bytes.assign(r.data, r.data + r.size);
    if (r.kind < 0) {
        const std::string text(out.bytes.begin(), out.bytes.end());
        return {{}, vk::Errorf("platform callback: %s", text)};
    }
    out.kind = r.kind;
    return {std::move(out), {}};
}

vk::Result<std::vector<uint8_t>> NativePlayerBridge::Read(const std::string& path) {
    auto [answer, err] = call("read", json{{"path", path}}, {});
    if (err) return {{}, err};
    if (answer.kind != VEMRA_KIND_BYTES) return {};
    return {std::move(answer.bytes), {}};
}

vk::Error NativePlayerBridge::Write(const std::string& path, std::span<const uint8_t> bytes) {
    auto [answer, err] = call("write", json{{"path", path}}, bytes);
    if (err) return err;
    if (answer.bytes.empty()) return {};
    const std::string_view text(reinterpret_cast<const char*>(answer.bytes.data()), answer.bytes.size());
    auto [fields, ferr] = RecordFields(text, {"error"}, "write answer");
    if (ferr) return ferr;
    if (fields.is_null() || !fields.contains("error")) return {};
    const json& e = fields["error"];
    if (e.is_null()) return {};
    if (!e.is_string()) return vk::Errorf("invalid write answer: \"error\" must be a string, not %s", e.type_name());
    const std::string& message = e.get_ref<const std::string&>();
    return message.empty() ? vk::Error() : vk::Error::New(message);
}

vk::Result<double> NativePlayerBridge::Measure(const std::string& text, const std::string& font) {
    auto [answer, err] = call("measure", json{{"text", text}, {"font", font}}, {});
    if (err) return {0, err};
    return jsonNumber(answer.bytes);
}

vk::Result<std::vector<uint8_t>> NativePlayerBridge::RasterizeSVG(const std::string& path, std::span<const uint8_t> svg,
                                                                  int64_t width, int64_t height) {
    auto [answer, err] = call("svg", json{{"path", path}, {"width", width}, {"height", height}}, svg);
    if (err) return {{}, err};
    uint64_t want = 0;
    const bool sized = width >= 0 && height >= 0 &&
                       !__builtin_mul_overflow(static_cast<uint64_t>(width), static_cast<uint64_t>(height), &want) &&
                       !__builtin_mul_overflow(want, uint64_t(4), &want) && answer.bytes.size() == want;
    if (answer.kind != VEMRA_KIND_BYTES || !sized)
        return {{}, vk::Error::New("platform SVG decoder returned invalid pixels")};
    return {std::move(answer.bytes), {}};
}

} // namespace capi
