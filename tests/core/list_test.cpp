#include "core/list.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <vector>

#include "tests/core/report_catcher.h"

namespace {

std::vector<int> values(const List<int>& p_list) {
    std::vector<int> out;
    for (const auto* e = p_list.front(); e; e = e->next()) out.push_back(e->get());
    // The links must agree both ways.
    std::vector<int> back;
    for (const auto* e = p_list.back(); e; e = e->prev()) back.insert(back.begin(), e->get());
    EXPECT_EQ(out, back);
    EXPECT_EQ(int(out.size()), p_list.size());
    return out;
}

TEST(List, RandomOperationsMatchStdList) {
    std::mt19937 rng(5);
    List<int> list;
    std::list<int> model;
    for (int step = 0; step < 5000; step++) {
        int v = int(rng() % 50);
        switch (rng() % 5) {
            case 0:
                list.push_back(v);
                model.push_back(v);
                break;
            case 1:
                list.push_front(v);
                model.push_front(v);
                break;
            case 2: {
                bool found = std::find(model.begin(), model.end(), v) != model.end();
                ASSERT_EQ(list.erase(v), found);
                if (found) model.erase(std::find(model.begin(), model.end(), v));
                break;
            }
            case 3: {
                auto* e = list.find(v);
                auto it = std::find(model.begin(), model.end(), v);
                ASSERT_EQ(e != nullptr, it != model.end());
                if (e) {
                    list.insert_after(e, v + 100);
                    model.insert(std::next(it), v + 100);
                }
                break;
            }
            case 4:
                if (list.front()) {
                    list.move_to_back(list.front());
                    model.push_back(model.front());
                    model.pop_front();
                }
                break;
        }
        if (step % 250 == 0) {
            ASSERT_EQ(values(list), std::vector<int>(model.begin(), model.end()));
        }
    }
}

TEST(List, EmptyListOwnsNothing) {
    const uint64_t before = Memory::alloc_count.load();
    List<int> list;
    auto* e = list.push_back(1);
    list.sort(); // one element: sorting allocates nothing
    EXPECT_EQ(Memory::alloc_count.load(), before + 2); // the record and the element
    EXPECT_TRUE(list.erase(e));
    EXPECT_EQ(Memory::alloc_count.load(), before);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.front(), nullptr);
    EXPECT_EQ(list.back(), nullptr);
    EXPECT_FALSE(list.erase(1)); // nothing to erase, nothing reported
}

TEST(List, ForeignAndNullElementsAreRefused) {
    List<int> a, b;
    a.push_back(1);
    auto* foreign = b.push_back(2);
    orvik::test::ReportCatcher reports;
    EXPECT_FALSE(a.erase(foreign));
    EXPECT_FALSE(a.erase(static_cast<const List<int>::Element*>(nullptr)));
    a.move_to_back(foreign);
    EXPECT_EQ(reports.count(), 3u);
    EXPECT_EQ(reports.reports()[0].error, "Condition \"p_I->data != this\" is true. Returned: false");
    EXPECT_EQ(values(a), std::vector<int>{1});
    EXPECT_EQ(values(b), std::vector<int>{2});

    auto* last = a.push_back(3);
    a.move_to_back(last); // already last: nothing changes
    EXPECT_EQ(values(a), (std::vector<int>{1, 3}));
}

TEST(List, SortRelinksWithoutMovingValues) {
    List<std::string> list;
    std::vector<List<std::string>::Element*> held;
    for (const char* s : {"pear", "apple", "fig", "kiwi", "date"}) held.push_back(list.push_back(s));
    list.sort();
    std::vector<std::string> sorted;
    for (auto* e = list.front(); e; e = e->next()) sorted.push_back(e->get());
    EXPECT_EQ(sorted, (std::vector<std::string>{"apple", "date", "fig", "kiwi", "pear"}));
    EXPECT_EQ(list.front()->prev(), nullptr);
    EXPECT_EQ(list.back()->next(), nullptr);
    EXPECT_EQ(held[0]->get(), "pear"); // element pointers still hold their values
    EXPECT_EQ(list.back(), held[0]);

    List<int> one;
    one.push_back(1);
    one.sort();
    EXPECT_EQ(values(one), std::vector<int>{1});
}

TEST(List, CopyAndIndexing) {
    List<int> a;
    for (int i = 0; i < 5; i++) a.push_back(i);
    List<int> b = a;
    b[2] = 20;
    EXPECT_EQ(a[2], 2);
    a = b;
    EXPECT_EQ(values(a), (std::vector<int>{0, 1, 20, 3, 4}));
    a.clear();
    EXPECT_EQ(a.size(), 0);
}

} // namespace
