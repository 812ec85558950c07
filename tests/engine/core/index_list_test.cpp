#include "engine/core/index_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> values(const IndexList& list)
{
    std::vector<int32_t> out;
    for (const IndexNode* n = list.first; n; n = n->next) out.push_back(n->value);
    std::vector<int32_t> backwards;
    for (const IndexNode* n = list.last; n; n = n->previous) backwards.insert(backwards.begin(), n->value);
    EXPECT_EQ(out, backwards);  // both directions agree
    EXPECT_EQ(int32_t(out.size()), list.count);
    return out;
}

void fill(IndexList& list, std::initializer_list<int32_t> items)
{
    for (int32_t v : items) list.append(v);
}

TEST(IndexListTest, PositionsThroughTheCursor)
{
    IndexList list;
    EXPECT_EQ(list.at(0), nullptr);
    fill(list, {10, 11, 12, 13});
    EXPECT_EQ(list.at(2)->value, 12);
    EXPECT_EQ(list.at(1)->value, 11);  // walks back from the cursor
    EXPECT_EQ(list.at(9)->value, 13);  // past the end: the last node
    EXPECT_EQ(list.cursor_index, 3);
}

TEST(IndexListTest, InsertRemoveAndCopy)
{
    IndexList list;
    list.insert_after(5);  // null iterator: at the front
    list.insert_after(6);
    list.iterator = nullptr;
    list.insert_after(4);
    EXPECT_EQ(values(list), (std::vector<int32_t>{4, 5, 6}));
    list.remove_at(1);
    list.remove_at(7);  // off the end: nothing
    EXPECT_EQ(values(list), (std::vector<int32_t>{4, 6}));
    list.remove_first();
    list.remove_last();
    list.remove_last();
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);

    IndexList source;
    fill(source, {1, 2, 3});
    list.copy_from(source);
    EXPECT_EQ(values(list), (std::vector<int32_t>{1, 2, 3}));
}

TEST(IndexListTest, SpliceHoleRepeatsTheBridgeEnds)
{
    IndexList outer, hole;
    fill(outer, {0, 1, 2, 3});
    fill(hole, {10, 11, 12});
    outer.splice_hole(1, hole, 2);
    EXPECT_EQ(values(outer), (std::vector<int32_t>{0, 1, 12, 10, 11, 12, 1, 2, 3}));
}

TEST(IndexListTest, AppendLinksBothWaysAndDropsTheCursor)
{
    IndexList list;
    list.init();
    list.cursor_index = 3;
    IndexNode* a = list.append(10);
    IndexNode* b = list.append(20);
    EXPECT_EQ(list.first, a);
    EXPECT_EQ(list.last, b);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->previous, a);
    EXPECT_EQ(a->previous, nullptr);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.cursor_index, -1);
    list.init();  // empties the list and frees its nodes
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.count, 0);
}

}  // namespace
