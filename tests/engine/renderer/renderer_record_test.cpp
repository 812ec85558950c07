// The renderer record, its options and the state switch's option writers,
// none of which needs a device.
#include "engine/renderer.h"
#include "engine/texture_manager.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RendererRecord, FreshRendererAnswersDefaultOptions)
{
    auto r = std::make_unique<Renderer>();
    static const struct { const char* name; int value; } DEFAULTS[] = {
        {"mm", 1}, {"LM", 1}, {"S1", 1}, {"MLE", 0}, {"RT", 20}, {"EM", 1}, {"VBL", 1}, {"Z", 1},
        {"Screen", 1}, {"Blend", 0}, {"RGB", 0}, {"C", 0}, {"HVP:e", 1}, {"HVP", 0}, {"HVP:mm", 0},
        {"Z:f", 0}, {"T32", 0}, {"Tmm", 0}, {"Tc", 0}, {"Td", 0}, {"Texture : max width", 256}, {"Bf", 0},
        {"Be", 0}, {"Ba", 0}, {"S2", 1}, {"S3", 0}, {"S4", 0}, {"Md", 1}, {"Me", 1}, {"LMB", 1}, {"2S", 0},
        {"Pixel Shaders 2.0", 0},
    };
    int i = 0;
    for (OptionNode* node = r->options.first; node; node = node->next, ++i) {
        ASSERT_LT(i, 32);
        EXPECT_STREQ(node->name, DEFAULTS[i].name);
        EXPECT_EQ(node->value, DEFAULTS[i].value) << DEFAULTS[i].name;
    }
    EXPECT_EQ(i, 32);
    EXPECT_EQ(r->options.get("Stencil : Replace at End"), OPTION_MISSING);
    EXPECT_EQ(r->options.get("never written"), OPTION_MISSING);
    EXPECT_EQ(r->options.count, 32);
}

TEST(RendererRecord, ConstructionFields)
{
    auto r = std::make_unique<Renderer>();
    EXPECT_EQ(r->width, 1024);
    EXPECT_EQ(r->height, 768);
    const int sizes[RENDERER_TARGET_SLOTS] = {128, 256, 256, 256, 256, 256, 256, 256, 256, 256};
    for (int i = 0; i < RENDERER_TARGET_SLOTS; ++i)
        EXPECT_EQ(r->target_sizes[i], sizes[i]);
    EXPECT_EQ(r->bound_texture_stage0, -555);
    EXPECT_EQ(r->bound_texture_stage1, -555);
    EXPECT_EQ(r->adapter, -1);
    EXPECT_EQ(r->device, nullptr);
    EXPECT_EQ(r->d3d, nullptr);
    EXPECT_EQ(r->current_target, 13);
    EXPECT_EQ(r->effect_texture_offset, 1);
    EXPECT_EQ(r->specular, 1);
    EXPECT_EQ(r->stage0_op, 4);
    EXPECT_EQ(r->stage1_op, 4);
    EXPECT_FLOAT_EQ(r->projection_distance, 768.0f);
    EXPECT_FLOAT_EQ(r->near_clip, 0.1f);
    EXPECT_FLOAT_EQ(r->far_clip, 3000.0f);
    EXPECT_FLOAT_EQ(r->aspect_factor, 1.0f);
    EXPECT_EQ(r->target_size_base, 256);
    EXPECT_EQ(r->targets_enabled, 0);
    EXPECT_EQ(r->batch_buffer, nullptr);
    ASSERT_NE(r->main_textures, nullptr);
    ASSERT_NE(r->lightmap_textures, nullptr);
    EXPECT_EQ(r->main_textures->renderer, r.get());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r->base_view.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

// (category, code, option, value after the call)
struct OptionWrite {
    unsigned category;
    int code;
    const char* option;
    int value;
};

TEST(RendererRecord, OptionWritersOfTheStateSwitch)
{
    static const OptionWrite WRITES[] = {
        {1, 263, "Z", 263},       {7, 8, "Tc", 1},         {7, 9, "Tc", 0},        {7, 11, "Td", 1},
        {7, 15, "Tmm", 1},        {7, 67, "T32", 1},       {7, 66, "T32", 0},      {8, 37, "Screen", 0},
        {8, 36, "Screen", 1},     {9, 19, "RT", 19},       {16, 50, "EM", 0},      {17, 53, "S2", 0},
        {18, 54, "Md", 2},        {19, 56, "Me", 0},       {19, 55, "Me", 1},      {22, 0, "HVP:e", 0},
        {23, 59, "Ba", 1},        {23, 70, "Bf", 2},       {23, 0x4C05, "Be", 3},  {23, 0xC00, "Be", 2},
        {23, 0x1C00, "Be", 0},    {24, 64, "S4", 2},       {24, 80, "S1", 0},      {28, 74, "VBL", 3},
        {28, 69, "VBL", 0},       {29, 71, "LMB", 1},      {29, 99, "LMB", 1},     {29, 72, "LMB", 0},
        {29, 99, "LMB", 0},       {30, 1, "Stencil : Replace at End", 1},          {33, 77, "MLE", 1},
        {35, 0, "LM", 1},         {35, 7, "LM", 7},        {35, 16, "LM", 1},      {36, 265, "mm", 0},
    };
    auto r = std::make_unique<Renderer>();
    for (const OptionWrite& w : WRITES) {
        r->set_state(w.category, w.code);
        EXPECT_EQ(r->options.get(w.option), w.value) << "category " << w.category << " code " << w.code;
    }
}

TEST(RendererRecord, FieldWritersOfTheStateSwitch)
{
    auto r = std::make_unique<Renderer>();
    r->set_state(8, 42);
    EXPECT_EQ(r->target_count, 5);
    EXPECT_EQ(r->targets_enabled, 1);
    r->set_state(8, 0);
    EXPECT_EQ(r->targets_enabled, 0);
    EXPECT_EQ(r->target_count, 5);
    r->set_state(8, 1);
    EXPECT_EQ(r->target_count, 1);
    r->set_state(20, 7);
    EXPECT_EQ(r->effect_texture_offset, 7);
    r->set_state(25, 300);
    r->set_state(26, 600);
    EXPECT_EQ(r->lightmap_id_base, 300);
    EXPECT_EQ(r->second_lightmap_id_base, 600);

    r->toggle = 1;
    EXPECT_EQ(r->set_state(7, 10), 0u);
    EXPECT_EQ(r->set_state(7, 10), 1u);

    r->set_state(27, 0);
    EXPECT_EQ(r->batch_buffer, nullptr);
    r->set_state(27, 1);
    ScreenVertex* buffer = r->batch_buffer;
    ASSERT_NE(buffer, nullptr);
    r->batch_count = 6;
    r->set_state(27, 1);
    EXPECT_EQ(r->batch_buffer, buffer);
    EXPECT_EQ(r->batch_count, 0);
    r->set_state(27, 0);
    EXPECT_EQ(r->batch_buffer, nullptr);
}

TEST(RendererRecord, OwnerTagIsCopied)
{
    auto r = std::make_unique<Renderer>();
    char* tag = strdup("scene");
    r->set_texture_owner(tag);
    free(tag);
    EXPECT_STREQ(r->main_textures->owner_tag, "scene");
    r->set_texture_owner(nullptr);
    EXPECT_EQ(r->main_textures->owner_tag, nullptr);
}
