// Random operation sequences on a scene tree: nodes are made, attached,
// moved, renamed, owned, grouped, called by group, freed and paused, and
// nodes whose handlers do the same while the tree walks them. Nothing may
// crash, leak or touch a freed node; every refusal must leave the tree
// consistent (checked after each input).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/core_string_names.h"
#include "core/engine.h"
#include "core/message_queue.h"
#include "core/pool_vector.h"
#include "core/print_output.h"
#include "core/project_settings.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/register_scene_types.h"

namespace {

// Inputs longer than this are cut: each byte pair is one operation.
constexpr size_t FUZZ_SCENE_MAX_INPUT = 4096;
constexpr int FUZZ_SCENE_SLOTS = 16;

ObjectID fuzz_scene_slots[FUZZ_SCENE_SLOTS];
// Every node made during one input: handlers may detach nodes that no slot
// holds any more, and those must be freed at the end too.
std::vector<ObjectID> fuzz_scene_made;
// The nodes whose own operation is running at the top level: a handler
// freeing one of them would pull the object out from under that operation,
// as freeing one's own ancestor would (both are the caller's error).
Node* fuzz_scene_pinned[2] = {nullptr, nullptr};

Node* fuzz_scene_slot(uint8_t p_byte) {
    Object* obj = ObjectDB::get_instance(fuzz_scene_slots[p_byte % FUZZ_SCENE_SLOTS]);
    return Object::cast_to<Node>(obj);
}

const char* const fuzz_scene_groups[] = {"a", "b", "idle_process", "_viewports"};

// A node whose handlers change the tree while the tree walks it.
class FuzzSceneNode : public Node {
    ORVCLASS(FuzzSceneNode, Node);

public:
    uint8_t behaviour = 0;
    uint8_t other = 0;

    // Handlers that call groups that call handlers: the depth is bounded
    // here, as a script would have to bound its own recursion.
    void act() {
        static int depth = 0;
        if (depth > 4) return;
        depth++;
        act_once();
        depth--;
    }

    void act_once() {
        Node* o = fuzz_scene_slot(other);
        switch (behaviour % 8) {
            case 0:
                break;
            case 1:
                if (o && o != this) add_child(o);
                break;
            case 2:
                if (get_parent()) get_parent()->remove_child(this);
                break;
            case 3:
                if (o && o != this && !o->is_a_parent_of(this) && o != fuzz_scene_pinned[0] &&
                    o != fuzz_scene_pinned[1]) {
                    memdelete(o);
                }
                break;
            case 4:
                queue_delete();
                break;
            case 5:
                if (o) o->set_process(!o->is_processing());
                break;
            case 6:
                if (get_tree()) get_tree()->call_group_flags(SceneTree::GROUP_CALL_REALTIME, "a", "act");
                break;
            default:
                if (o) o->add_to_group("a");
                break;
        }
    }

protected:
    void _notification(int p_what) {
        if (p_what == NOTIFICATION_PROCESS || p_what == NOTIFICATION_READY || p_what == NOTIFICATION_EXIT_TREE ||
            p_what == NOTIFICATION_ENTER_TREE) {
            act();
        }
    }
    static void _bind_methods() { ClassDB::bind_method("act", &FuzzSceneNode::act); }
};

void fuzz_scene_setup() {
    MemoryPool::setup(65536);
    StringName::setup();
    CoreStringNames::create();
    new Engine;
    memnew(ProjectSettings);
    new MessageQueue(1024);
    register_scene_types();
    ClassDB::register_class<FuzzSceneNode>();
    // Refusals are expected by the thousand: keep them off the output.
    static const PrintOutput silent = {
        [](const char*) {}, [](const char*) {},
        [](const char*, const char*, int, const char*, const char*, ErrorHandlerType) {}, nullptr};
    _set_print_output(&silent);
}

// Every node: at its parent's index, depth one more than its parent's.
void fuzz_scene_check(const Node* p_node, int p_depth) {
    for (int i = 0; i < p_node->get_child_count(); i++) {
        const Node* c = p_node->get_child(i);
        if (c->get_parent() != p_node || c->get_index() != i) __builtin_trap();
        if (c->is_inside_tree() != p_node->is_inside_tree()) __builtin_trap();
        if (c->is_inside_tree() && c->get_depth() != p_depth + 1) __builtin_trap();
        fuzz_scene_check(c, p_depth + 1);
    }
}

void fuzz_scene_op(SceneTree* p_tree, uint8_t p_op, uint8_t p_arg) {
    Node* a = fuzz_scene_slot(p_arg);
    Node* b = fuzz_scene_slot(p_arg >> 4);
    fuzz_scene_pinned[0] = a;
    fuzz_scene_pinned[1] = b;
    switch (p_op % 16) {
        case 0: {
            // Slot 0 keeps the root. The slot's old node is forgotten: free
            // it when nobody holds it.
            const uint8_t slot = uint8_t(1 + p_arg % (FUZZ_SCENE_SLOTS - 1));
            Node* old = fuzz_scene_slot(slot);
            if (old && !old->get_parent() && old != p_tree->get_root()) memdelete(old);
            FuzzSceneNode* n = memnew(FuzzSceneNode);
            n->behaviour = p_arg;
            n->other = p_arg >> 3;
            n->set_name(String::chr('A' + p_arg % 4));
            fuzz_scene_slots[slot] = n->get_instance_id();
            fuzz_scene_made.push_back(n->get_instance_id());
            // A slot whose node is left without a parent is freed at the end.
        } break;
        case 1:
            if (a && b) a->add_child(b, p_arg & 1);
            break;
        case 2:
            if (a && b) a->remove_child(b);
            break;
        case 3:
            if (a && a->get_parent()) a->get_parent()->move_child(a, int(p_arg % 5) - 1);
            break;
        case 4:
            if (a) a->set_name(String::chr('A' + (p_arg >> 4) % 4));
            break;
        case 5:
            if (a) a->set_owner(b);
            break;
        case 6:
            if (a) a->add_to_group(fuzz_scene_groups[(p_arg >> 4) % 4], p_arg & 8);
            break;
        case 7:
            if (a) a->remove_from_group(fuzz_scene_groups[(p_arg >> 4) % 4]);
            break;
        case 8:
            p_tree->call_group_flags(p_arg & 7, fuzz_scene_groups[(p_arg >> 4) % 2], "act");
            break;
        case 9:
            if (a) a->queue_delete();
            break;
        case 10:
            p_tree->set_pause(p_arg & 1);
            break;
        case 11:
            if (a) {
                a->set_process(p_arg & 16);
                a->set_physics_process(p_arg & 32);
                a->set_process_input(p_arg & 64);
            }
            break;
        case 12:
            if (p_arg & 1) {
                p_tree->iteration(0.016f);
            } else {
                p_tree->idle(0.016f);
            }
            break;
        case 13:
            if (a && a != p_tree->get_root()) memdelete(a);
            break;
        case 14:
            if (!a) break;
            switch (p_arg & 3) {
                case 0:
                    a->set_pause_mode(Node::PauseMode((p_arg >> 4) % 3));
                    break;
                case 1:
                    a->set_physics_interpolation_mode(Node::PhysicsInterpolationMode((p_arg >> 4) % 3));
                    break;
                case 2:
                    p_tree->set_physics_interpolation_enabled(p_arg & 4);
                    a->reset_physics_interpolation();
                    break;
                default:
                    a->set_network_master(p_arg >> 4, p_arg & 4);
                    break;
            }
            break;
        default:
            if (a && a != p_tree->get_root()) {
                if (p_arg & 16) {
                    Node* copy = a->duplicate(p_arg & 15);
                    if (copy) {
                        // Copied handlers may act on their own while being built: keep track.
                        fuzz_scene_made.push_back(copy->get_instance_id());
                        memdelete(copy);
                    }
                } else if (b && !b->get_parent() && b != a && !b->is_a_parent_of(a)) {
                    a->replace_by(b, p_arg & 32);
                } else {
                    a->remove_and_skip();
                }
            }
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        fuzz_scene_setup();
        return true;
    }();
    (void)ready;
    if (size > FUZZ_SCENE_MAX_INPUT) size = FUZZ_SCENE_MAX_INPUT;

    SceneTree* tree = memnew(SceneTree);
    tree->init();
    fuzz_scene_slots[0] = tree->get_root()->get_instance_id();
    for (int i = 1; i < FUZZ_SCENE_SLOTS; i++) fuzz_scene_slots[i] = 0;

    for (size_t i = 0; i + 1 < size; i += 2) {
        fuzz_scene_op(tree, data[i], data[i + 1]);
        fuzz_scene_pinned[0] = fuzz_scene_pinned[1] = nullptr;
        if (tree->get_root()) fuzz_scene_check(tree->get_root(), 1);
    }

    MessageQueue::get_singleton()->flush();
    // Parentless nodes outside the tree belong to nobody: free them, and
    // their branches with them.
    for (ObjectID id : fuzz_scene_made) {
        Node* n = Object::cast_to<Node>(ObjectDB::get_instance(id));
        if (n && !n->get_parent() && n != tree->get_root()) memdelete(n);
    }
    fuzz_scene_made.clear();
    tree->finish();
    memdelete(tree);
    MessageQueue::get_singleton()->flush();
    if (Node::orphan_node_count.load() != 0) __builtin_trap();
    return 0;
}
