// The conversation puppet built-ins come with the puppet controller; until
// it exists no conversation can be open or shown.
#include "game/engine/builtins.h"
#include "game/engine/session.h"

namespace engine {

bool ConversationShowing(const Session&) {
    return false;
}

void registerPuppetBuiltins(builtinContext) {}

} // namespace engine
