#pragma once
// Thin Image hooks over Debian's codec libraries, standing in for the
// format modules so the hook paths of Image run on real data: a JPEG and a
// WebP in-memory decoder (libjpeg-turbo, libwebp) and an S3TC compressor
// and decompressor (libsquish). install_image_hooks sets them,
// remove_image_hooks puts back what was there.

namespace orvik::test {

void install_image_hooks();
void remove_image_hooks();

} // namespace orvik::test
