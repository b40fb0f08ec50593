#include "game/hdpack/image.h"

#include "game/hdpack/codec.h"
#include "game/hdpack/key.h"

namespace hdpack {

namespace {

vk::Error check_file(const Entry& entry, std::span<const uint8_t> bytes) {
    if (bytes.size() > kMaxImageFileBytes) return vk::Error::New("HD image exceeds size limit");
    if (sha256_hex(bytes) != entry.SHA256) return vk::Error::New("HD image checksum mismatch");
    return {};
}

bool is_webp(const Entry& entry) {
    return entry.Format == "webp";
}

} // namespace

vk::Result<ImageSize> DecodeConfig(const Entry& entry, std::span<const uint8_t> bytes) {
    return is_webp(entry) ? webp_size(bytes) : png_size(bytes);
}

vk::Result<Image> Decode(const Entry& entry, std::span<const uint8_t> bytes) {
    return is_webp(entry) ? webp_decode(bytes) : png_decode(bytes);
}

vk::Result<ImagePtr> decode_entry(const Entry& entry, std::span<const uint8_t> bytes) {
    if (vk::Error err = check_file(entry, bytes)) return {{}, err};
    auto [size, config_err] = DecodeConfig(entry, bytes);
    if (config_err) return {{}, config_err};
    if (size.Width != entry.Width || size.Height != entry.Height)
        return {{}, vk::Error::New("HD image dimensions do not match manifest")};
    auto [image, err] = Decode(entry, bytes);
    if (err) return {{}, err};
    // The decoders give RGBA of the header's size, which was checked above.
    return {std::make_shared<const Image>(std::move(image)), {}};
}

vk::Result<ImagePtr> decode_svg(const Entry& entry, const std::string& path, std::span<const uint8_t> bytes,
                                const SVGRenderer& svg) {
    if (vk::Error err = check_file(entry, bytes)) return {{}, err};
    if (!svg) return {{}, vk::Error::New("SVG decoder unavailable")};
    auto [pixels, err] = svg(path, bytes, entry.Width, entry.Height);
    if (err) return {{}, err};
    if (pixels.size() != size_t(entry.Width) * size_t(entry.Height) * 4)
        return {{}, vk::Error::New("invalid SVG pixel buffer")};
    return {std::make_shared<const Image>(Image{entry.Width, entry.Height, std::move(pixels)}), {}};
}

} // namespace hdpack
