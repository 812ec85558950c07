#include "engine/core/index_list.h"

#include <gtest/gtest.h>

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
