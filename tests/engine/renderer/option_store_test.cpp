#include "engine/option_store.h"

#include <gtest/gtest.h>

TEST(OptionStore, MissingNameReadsSentinelAndIsNotCreated)
{
    OptionStore store;
    EXPECT_EQ(store.get("nothing"), OPTION_MISSING);
    EXPECT_EQ(store.find("nothing"), nullptr);
    EXPECT_EQ(store.count, 0);
}

TEST(OptionStore, SameByteSumNamesStayApart)
{
    OptionStore store;
    ASSERT_EQ(option_name_hash("S2"), 133);
    ASSERT_EQ(option_name_hash("2S"), 133);
    store.set("S2", 1);
    store.set("2S", 0);
    EXPECT_EQ(store.get("S2"), 1);
    EXPECT_EQ(store.get("2S"), 0);
    EXPECT_EQ(store.count, 2);
}

TEST(OptionStore, WritesAppendInOrderAndReplaceInPlace)
{
    OptionStore store;
    store.set("a", 1);
    store.set("b", 2);
    store.value_ref("c") = 3;
    store.set("a", 7);
    store.add("b");
    ASSERT_EQ(store.count, 3);
    const char* expected[] = {"a", "b", "c"};
    int values[] = {7, 2, 3};
    int i = 0;
    for (OptionNode* node = store.first; node; node = node->next, ++i) {
        EXPECT_STREQ(node->name, expected[i]);
        EXPECT_EQ(node->value, values[i]);
        EXPECT_EQ(node->hash, option_name_hash(expected[i]));
    }
    EXPECT_EQ(store.last->previous->previous, store.first);
    EXPECT_EQ(store.value_ref("new"), 0);
    EXPECT_EQ(store.count, 4);
}

TEST(OptionStore, OverlongNameIsCutAndStillFound)
{
    OptionStore store;
    std::string name(100, 'x');
    store.set(name.c_str(), 5);
    store.set(name.c_str(), 6);
    EXPECT_EQ(store.count, 1);
    EXPECT_EQ(store.get(name.c_str()), 6);
    EXPECT_EQ(strlen(store.first->name), 63u);
}
