#include "drivers/alsa/audio_driver_alsa.h"

#include "core/print_string.h"

Error AudioDriverALSA::init() {
    print_verbose("ALSA: output through ALSA is not available in this build.");
    return ERR_CANT_OPEN;
}
