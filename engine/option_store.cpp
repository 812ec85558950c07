#include "engine/option_store.h"

#include <cstdlib>
#include <cstring>

int option_name_hash(const char* name)
{
    int hash = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    for (int i = 0; i < OPTION_NAME_SIZE - 1 && p[i]; ++i)
        hash += p[i];
    return hash;
}

OptionStore::~OptionStore()
{
    OptionNode* node = first;
    while (node) {
        OptionNode* next = node->next;
        free(node);
        node = next;
    }
}

OptionNode* OptionStore::find(const char* name) const
{
    int hash = option_name_hash(name);
    for (OptionNode* node = first; node; node = node->next)
        if (node->hash == hash && strncmp(node->name, name, OPTION_NAME_SIZE - 1) == 0)
            return node;
    return nullptr;
}

void OptionStore::append(const OptionNode& node)
{
    OptionNode* copy = static_cast<OptionNode*>(calloc(1, sizeof(OptionNode)));
    if (!copy)
        return;
    memcpy(copy->name, node.name, OPTION_NAME_SIZE);
    copy->name[OPTION_NAME_SIZE - 1] = 0;
    copy->hash = node.hash;
    copy->value = node.value;
    copy->previous = last;
    if (last)
        last->next = copy;
    else
        first = copy;
    last = copy;
    ++count;
}

void OptionStore::add(const char* name)
{
    if (find(name))
        return;
    OptionNode node = {};
    // Names are program literals; a longer one is cut so that it still fits.
    strncpy(node.name, name, OPTION_NAME_SIZE - 1);
    node.hash = option_name_hash(node.name);
    append(node);
}

int OptionStore::get(const char* name) const
{
    const OptionNode* node = find(name);
    return node ? node->value : OPTION_MISSING;
}

int& OptionStore::value_ref(const char* name)
{
    static int s_discard;
    add(name);
    OptionNode* node = find(name);
    if (!node) {
        // Out of memory: writes land nowhere rather than crash.
        s_discard = OPTION_MISSING;
        return s_discard;
    }
    return node->value;
}

void OptionStore::set(const char* name, int value)
{
    value_ref(name) = value;
}
