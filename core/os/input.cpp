#include "core/os/input.h"

Input* Input::singleton = nullptr;
