// The renderer's named integer options: an insertion-ordered list in which
// each name occurs once. A name that was never written reads OPTION_MISSING.
#pragma once

constexpr int OPTION_MISSING = -666;
constexpr int OPTION_NAME_SIZE = 64;

struct OptionNode {
    char name[OPTION_NAME_SIZE];
    int hash;
    int value;
    OptionNode* next;
    OptionNode* previous;
};

// Sum of the name's bytes, each taken as unsigned (a name is at most 63 bytes;
// longer ones are cut).
int option_name_hash(const char* name);

struct OptionStore {
    OptionNode* first = nullptr;
    OptionNode* last = nullptr;
    int count = 0;

    OptionStore() = default;
    OptionStore(const OptionStore&) = delete;
    OptionStore& operator=(const OptionStore&) = delete;
    ~OptionStore();

    // The node whose hash and name both match, or null.
    OptionNode* find(const char* name) const;
    // Appends a node (value 0) when the name is missing.
    void add(const char* name);
    // The value, or OPTION_MISSING; never changes the store.
    int get(const char* name) const;
    // The value, adding the option with 0 first when it is missing.
    int& value_ref(const char* name);
    // Appends a copy of the node's name, hash and value.
    void append(const OptionNode& node);
    // Writes a value, adding the name when missing.
    void set(const char* name, int value);
};
