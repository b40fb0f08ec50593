#include "core/reference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/class_db.h"
#include "core/resource.h"
#include "core/rid_owner.h"
#include "core/script_language.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"
#include "tests/support/toy_script.h"

namespace {

class RefTest : public orvik::test::VariantTestBase {};

// Counts its live instances and may refuse its deletion once.
class Counted : public Reference {
    ORVCLASS(Counted, Reference)

public:
    static inline int live = 0;
    bool veto_delete = false;
    Ref<Counted> child;

    Counted() { live++; }
    ~Counted() override { live--; }

protected:
    void _notification(int p_what) {
        if (p_what == NOTIFICATION_PREDELETE && veto_delete) cancel_delete();
    }
};

class OtherCounted : public Reference {
    ORVCLASS(OtherCounted, Reference)
};

// Frees an object whose count was left at 0 on purpose.
void free_object(Object* p_object) {
    memdelete(p_object);
}

// Records the count changes that scripts are told of.
class CountingScript : public orvik::test::ToyScriptInstance {
public:
    std::vector<std::string>* journal = nullptr;
    bool keep_alive = false;
    void refcount_incremented() override { journal->push_back("script+"); }
    bool refcount_decremented() override {
        journal->push_back("script-");
        return !keep_alive;
    }
};

class CountingLanguage : public orvik::test::ToyLanguage {
public:
    std::vector<std::string>* journal = nullptr;
    bool keep_alive = false;
    void* alloc_instance_binding_data(Object*) override { return memnew(int(0)); }
    void free_instance_binding_data(void* p_data) override { memdelete(static_cast<int*>(p_data)); }
    void refcount_incremented_instance_binding(Object*) override { journal->push_back("binding+"); }
    bool refcount_decremented_instance_binding(Object*) override {
        journal->push_back("binding-");
        return !keep_alive;
    }
};

} // namespace

TEST_F(RefTest, FirstHolderTakesOverTheCreationCount) {
    Counted* raw = memnew(Counted);
    EXPECT_EQ(raw->reference_get_count(), 1);
    {
        Ref<Counted> first(raw);
        EXPECT_EQ(raw->reference_get_count(), 1);
        Ref<Counted> second(raw);
        EXPECT_EQ(raw->reference_get_count(), 2);
        {
            Ref<Counted> copy = first;
            Ref<Reference> base = first;
            EXPECT_EQ(raw->reference_get_count(), 4);
        }
        EXPECT_EQ(raw->reference_get_count(), 2);
        second.unref();
        EXPECT_TRUE(second.is_null());
        EXPECT_EQ(Counted::live, 1);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(RefTest, InstanceMakesAndReplaces) {
    Ref<Counted> r;
    EXPECT_TRUE(r.is_null());
    r.instance();
    ASSERT_TRUE(r.is_valid());
    EXPECT_EQ(r->reference_get_count(), 1);
    EXPECT_EQ(r->get_class(), "Counted");
    Counted* first = r.ptr();
    r.instance();
    EXPECT_NE(r.ptr(), first);
    EXPECT_EQ(Counted::live, 1);
    r = Ref<Counted>();
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(RefTest, PreDeleteVetoKeepsTheObject) {
    Counted* raw = memnew(Counted);
    raw->veto_delete = true;
    ObjectID id = raw->get_instance_id();
    { Ref<Counted> r(raw); }
    ASSERT_EQ(ObjectDB::get_instance(id), raw);
    EXPECT_EQ(raw->reference_get_count(), 0);
    raw->veto_delete = false;
    free_object(raw);
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(RefTest, ObjectAtZeroIsNeverRevived) {
    Counted* raw = memnew(Counted);
    EXPECT_TRUE(raw->unreference()); // 1 -> 0: the caller would now free it
    EXPECT_EQ(raw->reference_get_count(), 0);
    EXPECT_FALSE(raw->reference());
    EXPECT_FALSE(raw->init_ref());
    EXPECT_EQ(raw->reference_get_count(), 0);
    Ref<Counted> r(raw);
    EXPECT_TRUE(r.is_null());
    RefPtr p(raw);
    EXPECT_TRUE(p.is_null());
    Variant v(static_cast<Object*>(raw));
    EXPECT_EQ(v.get_type(), Variant::OBJECT);
    EXPECT_FALSE(v.is_ref());
    free_object(raw);
}

TEST_F(RefTest, ConversionsHoldOnlyObjectsOfTheClass) {
    Ref<Counted> counted;
    counted.instance();
    Ref<OtherCounted> other;
    other.instance();

    Variant as_value = counted;
    EXPECT_EQ(counted->reference_get_count(), 2);
    EXPECT_TRUE(as_value.is_ref());

    struct Case {
        const char* name;
        Variant value;
        bool holds;
    };
    {
        const Case cases[] = {
            {"same class", as_value, true},
            {"other counted class", Variant(other), false},
            {"not an object", Variant(7), false},
            {"nil", Variant(), false},
            {"null object", Variant(static_cast<Object*>(nullptr)), false},
        };
        for (const Case& c : cases) {
            Ref<Counted> from(c.value);
            EXPECT_EQ(from.is_valid(), c.holds) << c.name;
            Ref<Counted> assigned = counted;
            assigned = c.value;
            EXPECT_EQ(assigned.is_valid(), c.holds) << c.name;
        }
    }
    // A plain object in a value is not counted and gives null.
    Object* plain = memnew(Object);
    EXPECT_TRUE(Ref<Reference>(Variant(plain)).is_null());
    memdelete(plain);

    Ref<Reference> base = counted;
    Ref<OtherCounted> wrong = base;
    EXPECT_TRUE(wrong.is_null());
    Ref<Counted> back = base;
    EXPECT_EQ(back, counted);
    EXPECT_EQ(counted->reference_get_count(), 4); // counted, as_value, base, back

    RefPtr untyped = counted.get_ref_ptr();
    EXPECT_EQ(counted->reference_get_count(), 5);
    Ref<Counted> from_ptr(untyped);
    EXPECT_EQ(from_ptr, counted);
    EXPECT_TRUE(Ref<OtherCounted>(untyped).is_null());
}

TEST_F(RefTest, AssignmentFromAnObjectTheOldOneOwns) {
    // The holder has the only count of the parent, and the parent the only
    // other count of the child: letting go of the parent first would free
    // the child before it is taken.
    Ref<Counted> holder;
    holder.instance();
    holder->child.instance();
    holder = holder->child;
    ASSERT_TRUE(holder.is_valid());
    EXPECT_EQ(holder->reference_get_count(), 1);
    EXPECT_EQ(Counted::live, 1);

    RefPtr untyped = holder.get_ref_ptr();
    holder->child.instance();
    Ref<Reference> grandchild = holder->child;
    holder.unref();
    untyped = grandchild.get_ref_ptr();
    grandchild.unref();
    EXPECT_EQ(Counted::live, 1);
    untyped.unref();
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(RefTest, MoveKeepsOneCountPerHolder) {
    Ref<Counted> a;
    a.instance();
    Ref<Counted> b = std::move(a);
    EXPECT_TRUE(a.is_null());
    EXPECT_EQ(b->reference_get_count(), 1);
    Ref<Counted> c = b;
    c = std::move(b); // the same object: one of the two counts goes
    EXPECT_EQ(c->reference_get_count(), 1);
    EXPECT_TRUE(b.is_null());
}

TEST_F(RefTest, RefPtrComparesIdentityAndHasNoHandle) {
    Ref<Counted> one;
    one.instance();
    Ref<Counted> two;
    two.instance();
    RefPtr a = one.get_ref_ptr();
    RefPtr b = one.get_ref_ptr();
    RefPtr c = two.get_ref_ptr();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    EXPECT_FALSE(a.is_null());
    EXPECT_FALSE(a.get_rid().is_valid());
    EXPECT_TRUE(RefPtr().is_null());
    EXPECT_TRUE(RefPtr() == RefPtr());
    c = a;
    EXPECT_EQ(one->reference_get_count(), 4);
    EXPECT_EQ(two->reference_get_count(), 1);

    // Only a Reference becomes a counted holder.
    Object* plain = memnew(Object);
    EXPECT_TRUE(RefPtr::from_object(plain).is_null());
    memdelete(plain);
    EXPECT_EQ(RefPtr::from_object(one.ptr()), a);
}

namespace {

struct Texture : RID_Data {};

class HandleResource : public Resource {
    ORVCLASS(HandleResource, Resource)

public:
    RID handle;
    RID get_rid() const override { return handle; }
};

} // namespace

TEST_F(RefTest, RefPtrHandleIsTheResourcesOwn) {
    RID_OwnerBase::init_rid();
    RID_Owner<Texture> owner;
    Texture texture;
    Ref<HandleResource> res;
    res.instance();
    res->handle = owner.make_rid(&texture);
    RefPtr held = res.get_ref_ptr();
    EXPECT_TRUE(held.get_rid().is_valid());
    EXPECT_EQ(held.get_rid().get_id(), res->handle.get_id());
    owner.free(res->handle);
}

TEST_F(RefTest, ScriptHooksHearTheChangesAroundOneHolder) {
    std::vector<std::string> journal;
    Counted* raw = memnew(Counted);
    CountingScript* script = memnew(CountingScript);
    script->journal = &journal;
    raw->set_script_instance(script);

    Ref<Counted> first(raw); // 1 -> 2 -> 1
    EXPECT_EQ(journal, (std::vector<std::string>{"script+", "script-"}));
    journal.clear();
    EXPECT_TRUE(raw->reference());    // 1 -> 2
    EXPECT_TRUE(raw->reference());    // 2 -> 3: not told
    EXPECT_FALSE(raw->unreference()); // 3 -> 2: not told
    EXPECT_EQ(journal, (std::vector<std::string>{"script+"}));
    journal.clear();
    EXPECT_FALSE(raw->unreference()); // 2 -> 1: told, and still no deletion
    EXPECT_EQ(journal, (std::vector<std::string>{"script-"}));

    // A script that wants the object kept stops the last release.
    script->keep_alive = true;
    journal.clear();
    ObjectID id = raw->get_instance_id();
    first.unref();
    EXPECT_EQ(journal, (std::vector<std::string>{"script-"}));
    ASSERT_EQ(ObjectDB::get_instance(id), raw);
    EXPECT_EQ(raw->reference_get_count(), 0);
    free_object(raw);
}

class RefBindingTest : public RefTest {
protected:
    CountingLanguage language;
    std::vector<std::string> journal;
    void SetUp() override {
        RefTest::SetUp();
        language.journal = &journal;
        ScriptServer::register_language(&language);
    }
    void TearDown() override { ScriptServer::unregister_language(&language); }
};

TEST_F(RefBindingTest, EveryHookIsAskedAndAnyMayKeepTheObject) {
    Counted* raw = memnew(Counted);
    ASSERT_NE(raw->get_script_instance_binding(0), nullptr);
    CountingScript* script = memnew(CountingScript);
    script->journal = &journal;
    script->keep_alive = true; // objects first; the binding is still asked
    raw->set_script_instance(script);
    Ref<Counted> r(raw);
    EXPECT_EQ(journal, (std::vector<std::string>{"script+", "binding+", "script-", "binding-"}));
    journal.clear();
    r.unref();
    EXPECT_EQ(journal, (std::vector<std::string>{"script-", "binding-"}));
    EXPECT_EQ(Counted::live, 1);

    // The binding alone may keep it too.
    Counted* other = memnew(Counted);
    ASSERT_NE(other->get_script_instance_binding(0), nullptr);
    language.keep_alive = true;
    EXPECT_FALSE(other->unreference());
    EXPECT_EQ(Counted::live, 2);
    free_object(raw);
    free_object(other);
}

namespace {

// Runs in a child process: finishing the languages lasts for the process.
void hooks_after_languages_finished() {
    std::vector<std::string> journal;
    CountingLanguage language;
    language.journal = &journal;
    ScriptServer::register_language(&language);
    if (ScriptServer::get_language(0) != &language) exit(2);
    Counted* raw = memnew(Counted);
    void* binding = raw->get_script_instance_binding(0);
    CountingScript* script = memnew(CountingScript);
    script->journal = &journal;
    raw->set_script_instance(script);
    ScriptServer::finish_languages();
    { Ref<Counted> r(raw); }
    language.free_instance_binding_data(binding); // no longer freed with its object
    bool only_script = journal == std::vector<std::string>{"script+", "script-", "script-"};
    exit(only_script && Counted::live == 0 ? 0 : 1);
}

} // namespace

TEST_F(RefTest, FinishedLanguagesHearNothingButScriptsStillDo) {
    EXPECT_EXIT(hooks_after_languages_finished(), ::testing::ExitedWithCode(0), "");
}

TEST_F(RefTest, WeakRefFollowsItsObjectWithoutHoldingIt) {
    Ref<WeakRef> weak;
    weak.instance();
    EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

    Ref<Counted> target;
    target.instance();
    weak->set_ref(target);
    EXPECT_EQ(target->reference_get_count(), 1);
    {
        Variant got = weak->get_ref();
        EXPECT_TRUE(got.is_ref());
        EXPECT_EQ(static_cast<Object*>(got), target.ptr());
        EXPECT_EQ(target->reference_get_count(), 2);
    }
    target.unref();
    EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

    Object* plain = memnew(Object);
    weak->set_obj(plain);
    Variant got = weak->get_ref();
    EXPECT_FALSE(got.is_ref());
    EXPECT_EQ(static_cast<Object*>(got), plain);
    memdelete(plain);
    EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
    weak->set_obj(nullptr);
    EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST_F(RefTest, WeakRefOfAnObjectBeingReleasedHoldsNothing) {
    Counted* raw = memnew(Counted);
    raw->veto_delete = true;
    Ref<WeakRef> weak;
    weak.instance();
    weak->set_obj(raw);
    { Ref<Counted> r(raw); } // left alive at a count of 0
    Variant got = weak->get_ref();
    EXPECT_EQ(got.get_type(), Variant::OBJECT);
    EXPECT_EQ(static_cast<Object*>(got), nullptr);
    raw->veto_delete = false;
    free_object(raw);
}

TEST_F(RefTest, ClassGlueAndScriptMethods) {
    Ref<WeakRef> weak;
    weak.instance();
    EXPECT_EQ(weak->get_class(), "WeakRef");
    for (const char* name : {"WeakRef", "Reference", "Object"}) EXPECT_TRUE(weak->is_class(name)) << name;
    EXPECT_FALSE(weak->is_class("Node"));
    EXPECT_TRUE(weak->is_class_ptr(Reference::get_class_ptr_static()));
    EXPECT_EQ(ClassDB::get_parent_class("WeakRef"), StringName("Reference"));

    Variant::CallError err;
    Variant count_before = weak->reference_get_count();
    Variant raised = weak->call("reference", nullptr, 0, err);
    EXPECT_EQ(err.error, Variant::CallError::CALL_OK);
    EXPECT_EQ(raised, Variant(true));
    EXPECT_EQ(weak->reference_get_count(), 2);
    EXPECT_EQ(weak->call("unreference", nullptr, 0, err), Variant(false));
    EXPECT_EQ(weak->call("init_ref", nullptr, 0, err), Variant(true));
    EXPECT_EQ(weak->reference_get_count(), 2);
    weak->unreference();
    EXPECT_EQ(Variant(weak->reference_get_count()), count_before);
    EXPECT_EQ(weak->call("get_ref", nullptr, 0, err).get_type(), Variant::NIL);
    EXPECT_EQ(err.error, Variant::CallError::CALL_OK);

    MethodBind* get_ref = ClassDB::get_method("WeakRef", "get_ref");
    ASSERT_NE(get_ref, nullptr);
    EXPECT_TRUE(get_ref->has_return());
    EXPECT_EQ(get_ref->get_argument_count(), 0);
    EXPECT_EQ(get_ref->get_instance_class(), "WeakRef");
}

namespace {

// Takes and gives Refs, so the bind conversions are used.
class RefUser : public Object {
    ORVCLASS(RefUser, Object)

public:
    Ref<Counted> kept;
    void keep(const Ref<Counted>& p_ref) { kept = p_ref; }
    Ref<Counted> give() const { return kept; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("keep", &RefUser::keep);
        ClassDB::bind_method("give", &RefUser::give);
    }
};

} // namespace

TEST_F(RefTest, BoundMethodsTakeAndGiveRefs) {
    RefUser* user = memnew(RefUser);
    Ref<Counted> c;
    c.instance();
    Variant arg = c;
    const Variant* args[] = {&arg};
    Variant::CallError err;
    user->call("keep", args, 1, err);
    EXPECT_EQ(err.error, Variant::CallError::CALL_OK);
    EXPECT_EQ(user->kept, c);
    Variant given = user->call("give", nullptr, 0, err);
    EXPECT_EQ(static_cast<Object*>(given), c.ptr());
    EXPECT_EQ(c->reference_get_count(), 4); // c, arg, kept, given

    PropertyInfo info = ClassDB::get_method("RefUser", "keep")->get_argument_info(0);
    EXPECT_EQ(info.type, Variant::OBJECT);
    EXPECT_EQ(info.hint, PROPERTY_HINT_RESOURCE_TYPE);
    EXPECT_EQ(info.hint_string, "Counted");

    // A pointer call passes the object itself and returns into a Ref<Reference>.
    MethodBind* give = ClassDB::get_method("RefUser", "give");
    Ref<Reference> out;
    give->ptrcall(user, nullptr, &out);
    EXPECT_EQ(out.ptr(), c.ptr());
    memdelete(user);
}

TEST_F(RefTest, CountsStayExactAcrossThreads) {
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 5000;
    Ref<Counted> shared;
    shared.instance();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < ROUNDS; i++) {
                Ref<Counted> copy = shared;
                Variant value = copy;
                Ref<Reference> base(value);
            }
        });
    }
    go.store(true);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(shared->reference_get_count(), 1);
    EXPECT_EQ(Counted::live, 1);
}

TEST_F(RefTest, LastHolderOnAnyThreadFreesExactlyOnce) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 50;
    for (int round = 0; round < ROUNDS; round++) {
        std::vector<Ref<Counted>> holders(THREADS);
        holders[0].instance();
        for (int t = 1; t < THREADS; t++) holders[t] = holders[0];
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; t++) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < THREADS) std::this_thread::yield();
                holders[t].unref();
            });
        }
        for (std::thread& t : threads) t.join();
        ASSERT_EQ(Counted::live, 0) << round;
    }
}
