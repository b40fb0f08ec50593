#include "core/math/random_number_generator.h"

#include "core/class_db.h"

void RandomNumberGenerator::_bind_methods() {
    ClassDB::bind_method("set_seed", &RandomNumberGenerator::set_seed);
    ClassDB::bind_method("get_seed", &RandomNumberGenerator::get_seed);
    ClassDB::bind_method("set_state", &RandomNumberGenerator::set_state);
    ClassDB::bind_method("get_state", &RandomNumberGenerator::get_state);
    ClassDB::bind_method("randi", &RandomNumberGenerator::randi);
    ClassDB::bind_method("randf", &RandomNumberGenerator::randf);
    ClassDB::bind_method("randfn", &RandomNumberGenerator::randfn, 0.0, 1.0);
    ClassDB::bind_method("randf_range", &RandomNumberGenerator::randf_range);
    ClassDB::bind_method("randi_range", &RandomNumberGenerator::randi_range);
    ClassDB::bind_method("randomize", &RandomNumberGenerator::randomize);

    ClassDB::add_property("RandomNumberGenerator", PropertyInfo(Variant::INT, "seed"), "set_seed",
                          "get_seed");
    ClassDB::add_property("RandomNumberGenerator", PropertyInfo(Variant::INT, "state"), "set_state",
                          "get_state");
    // Both change with every draw, so their stored default means nothing.
    ClassDB::set_property_default_value("RandomNumberGenerator", "seed", 0);
    ClassDB::set_property_default_value("RandomNumberGenerator", "state", 0);
}
