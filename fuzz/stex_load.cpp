// Arbitrary bytes loaded as a stream texture file through the resource
// loader's stream texture loader, with the recording renderer behind the
// rendering server: no input may crash, hang or leak, and the reader may
// allocate no more than the file holds (beyond the zero tail of a mipmap
// chain whose largest level is present).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/os/file_access.h"
#include "core/project_settings.h"
#include "core/string_name.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/unix/file_access_unix.h"
#include "scene/resources/texture_stream.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/servers/visual/recording_rasterizer.h"

namespace {

// The bytes go to one scratch file of this process, read as any file is.
const std::string& stex_fuzz_path() {
    static const std::string path = [] {
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
        std::string made = "/tmp/orvik-fuzz-stex-" + std::to_string(getpid()) + ".stex";
        atexit([] { unlink(stex_fuzz_path().c_str()); });
        return made;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        CoreStringNames::create(); // the "changed" signal's name
        ClassDB::register_class<StreamTexture>();
        static ImageLoaderPNG png; // installs the PNG piece decoder
        _print_error_enabled = false;
        return true;
    }();
    (void)ready;

    const std::string& path = stex_fuzz_path();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);

    ProjectSettings* settings = memnew(ProjectSettings);
    orvik::test::RecordingRasterizer::make_current(false);
    VisualServerRaster* raster = memnew(VisualServerRaster);
    {
        Ref<ResourceFormatLoaderStreamTexture> loader;
        loader.instance();
        Error err = OK;
        RES texture = loader->load(String::utf8(path.c_str()), "", &err);
        if (texture.is_valid()) {
            Ref<StreamTexture> st = texture;
            st->is_pixel_opaque(int(size % 7), int(size % 5));
            st->get_data();
        }
    }
    memdelete(raster);
    orvik::test::RecordingRasterizer::clear_current();
    memdelete(settings);
    return 0;
}
