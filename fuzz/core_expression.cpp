// Expression text from outside, evaluated as the spin box does: parsed with
// no input names, then executed with no inputs, no base object and no error
// display. No text may crash, hang or read out of bounds, however deeply it
// nests or however long it is.

#include <cstddef>
#include <cstdint>

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/func_ref.h"
#include "core/math/expression.h"
#include "core/pool_vector.h"
#include "core/string_name.h"
#include "core/variant_call.h"
#include "silent_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        register_variant_methods();
        CoreStringNames::create();
        ClassDB::register_class<Reference>();
        ClassDB::register_class<WeakRef>();
        ClassDB::register_class<FuncRef>();
        ClassDB::register_class<Expression>();
        return true;
    }();
    (void)ready;
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);

    const String text = String::utf8(reinterpret_cast<const char*>(data), int(size));
    Ref<Expression> expression;
    expression.instance();
    if (expression->parse(text) == OK) expression->execute(Array(), nullptr, false);

    _set_print_output(nullptr);
    return 0;
}
